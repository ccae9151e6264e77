// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>

/// An error raised by a handler. It ends the handler and is shown to the user with its text by
/// the error boundary of the event that ran the handler.
///
/// The program's own errors are made from an English text marked for translation in the
/// "AppError" context (QT_TRANSLATE_NOOP("AppError", "Cannot open file %1")) and the values for
/// its %1 and %2: message() is the English text, and the error boundary shows the text in the
/// user's language. This layer translates nothing itself.
class AppError : public std::exception
{
public:
    /// An error whose text is given whole; it is shown as it stands.
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    { }

    /// An error whose text is sourceText, a literal marked with QT_TRANSLATE_NOOP in the
    /// "AppError" context, with %1 (and %2) replaced by arguments.
    AppError(const char* sourceText, QStringList arguments)
        : m_sourceText(sourceText),
          m_arguments(std::move(arguments)),
          m_message(Fill(QString::fromUtf8(sourceText), m_arguments)),
          m_utf8(m_message.toUtf8())
    { }

    /// The translation context of the marked texts.
    static constexpr const char* Context = "AppError";

    /// Adds a second line that says why, a marked text with its values as above: "Cannot create
    /// file %1" says what failed, "%1 is a folder." what stands in the way.
    AppError& because(const char* reasonText, QStringList arguments)
    {
        m_reasonText = reasonText;
        m_reasonArguments = std::move(arguments);
        m_message += QLatin1Char('\n') + Fill(QString::fromUtf8(reasonText), m_reasonArguments);
        m_utf8 = m_message.toUtf8();
        return *this;
    }

    /// The text in English, with the line that says why when there is one.
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    /// The marked English text before its values are put in; null for a text given whole.
    const char* sourceText() const noexcept { return m_sourceText; }
    const QStringList& arguments() const noexcept { return m_arguments; }
    /// The marked English text of the line that says why; null when there is none.
    const char* reasonText() const noexcept { return m_reasonText; }
    const QStringList& reasonArguments() const noexcept { return m_reasonArguments; }

    /// pattern with %1 and %2 replaced by the first two arguments, in one pass: a value that
    /// holds "%2" itself is not replaced again.
    static QString Fill(const QString& pattern, const QStringList& arguments)
    {
        switch (arguments.size()) {
        case 0:
            return pattern;
        case 1:
            return pattern.arg(arguments[0]);
        default:
            return pattern.arg(arguments[0], arguments[1]);
        }
    }

private:
    const char* m_sourceText = nullptr;
    QStringList m_arguments;
    const char* m_reasonText = nullptr;
    QStringList m_reasonArguments;
    QString m_message;
    QByteArray m_utf8;
};
