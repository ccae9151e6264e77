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

/// Runs one event handler; an error raised inside ends it there and is shown by ShowException.
template<typename Handler> void RunHandler(Handler&& handler) noexcept
{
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
