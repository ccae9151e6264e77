#pragma once

#include "common/AppError.h"

#include <QString>
#include <exception>
#include <functional>

/// Shows an error that ended a handler: a message box with the error's text, titled with the
/// application title. The program goes on.
void ShowException(const QString& text);

/// Runs one event handler; an error raised inside ends it there and is shown by ShowException.
template<typename Handler> void RunHandler(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const AppError& error) {
        ShowException(error.message());
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    }
}

/// A slot for connect() that runs a member handler inside the error boundary.
template<typename Object> auto Guarded(Object* object, void (Object::*handler)())
{
    return [object, handler] {
        RunHandler([&] { (object->*handler)(); });
    };
}
