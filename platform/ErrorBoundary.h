// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>

/// Shows an error that ended a handler: a message box with the error's text, titled with the
/// application title. The program goes on.
void ShowException(const QString& text);

/// An error's text in the user's language: its marked text translated, with its values put in.
QString ErrorText(const AppError& error);

/// Runs a step; an error raised inside ends it there and comes back as the text a box would
/// show, in the user's language. Empty when the step ran to its end.
template<typename Step> std::optional<QString> ErrorOf(Step&& step) noexcept
{
    try {
        step();
    } catch (const AppError& error) {
        return ErrorText(error);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return std::nullopt;
}

/// Marks a handler as running on this thread while it lives: RunHandler's, an alert's, the
/// close's. When the outermost one ends, the reports that waited for it are shown.
class HandlerScope
{
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

/// Shows a report that belongs to no handler (a save that failed on the saver's thread) as a
/// handler's error is shown: at once when no handler runs, else once the outermost has ended,
/// so that it never comes in the middle of a handler's steps or an alert. report gives the text
/// at that moment, or nothing when it no longer stands. GUI thread only.
void ShowWhenNoHandlerRuns(std::function<std::optional<QString>()> report);

/// Runs one event handler; an error raised inside ends it there and is shown by ShowException.
template<typename Handler> void RunHandler(Handler&& handler) noexcept
{
    const HandlerScope running;
    if (const std::optional<QString> error = ErrorOf(handler))
        ShowException(*error);
}

/// A slot for connect() that runs a member handler inside the error boundary.
template<typename Object> auto Guarded(Object* object, void (Object::*handler)())
{
    return [object, handler] {
        RunHandler([&] { (object->*handler)(); });
    };
}
