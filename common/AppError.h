#pragma once

#include <QString>
#include <exception>

/// An error raised by a handler. It ends the handler and is shown to the user with its text by
/// the error boundary of the event that ran the handler.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    { }

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
