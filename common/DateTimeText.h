// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/TickSource.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

/// Date-time values and their text. A value is local wall-clock time without a zone, so turning
/// it into text and back never passes through a time-zone conversion (no DST gaps or folds).

/// The value of a local date and time of day.
TDateTime EncodeDateTime(const QDate& date, const QTime& time);

/// The value of a local QDateTime's wall-clock reading.
TDateTime DateTimeFromQt(const QDateTime& local);

/// The calendar date of a value (its whole-day part).
QDate DateOf(TDateTime value);

/// The time of day of a value, to the nearest millisecond.
QTime TimeOf(TDateTime value);

/// Where a value lies in time, in days since 30 December 1899: the value itself from that day
/// on. Before it a value holds its time of day as a subtracted fraction (-1.25 is 29 December
/// 1899, 06:00, later than -1.0, its midnight), so values are compared through this instead.
constexpr double TimelinePosition(TDateTime value)
{
    if (value >= 0)
        return value;
    const double days = static_cast<double>(static_cast<long long>(value)); // towards zero
    return days + (days - value);
}

/// The locale's short date format, a two-digit year widened to four digits.
QString ShortDateFormat(const QLocale& locale);

/// The locale's long time format without its time-zone part and the separators that set the
/// zone apart ("h:mm:ss AP, t" gives "h:mm:ss AP", "HH:mm:ss (t)" gives "HH:mm:ss").
QString LongTimeFormat(const QLocale& locale);

/// Writes and reads date-time text in one locale: the short date, then, unless the time of day
/// is 00:00:00, a blank and the long time. Reading is done by this class rather than by
/// QLocale, whose parser cannot read back some locales' own text (digits outside the Basic
/// Multilingual Plane, day-period words before the hour). Immutable once built; any thread.
class DateTimeTextCodec
{
public:
    explicit DateTimeTextCodec(const QLocale& locale = QLocale::system());

    QString toText(TDateTime value) const;

    /// The date alone, or date and time, to whole seconds. Raises AppError
    /// "'<text>' is not a valid date and time" on anything else (a long text cut, QuotedInError).
    TDateTime fromText(const QString& text) const;

    /// One element of a date or time format: a field or literal text.
    struct Token
    {
        enum Kind {
            Literal,
            Day,
            DayName,
            Month,
            MonthName,
            Year,
            Hour12,
            Hour24,
            Minute,
            Second,
            DayPeriod
        };
        Kind kind = Literal;
        /// Digits written at least (1 or 2, 4 for the year); for names, 0 short, 1 long.
        int width = 0;
        QString text;
    };

private:
    struct Fields;
    bool match(const std::vector<Token>& tokens, std::size_t index, const QString& text,
        qsizetype at, Fields& fields) const;
    qsizetype matchText(const QString& text, qsizetype at, const QString& expected) const;
    void appendNumber(QString& out, int value, int width) const;
    QString periodText(const Token& token, bool pm) const;

    QLocale m_locale;
    std::vector<Token> m_date;
    std::vector<Token> m_dateAndTime;
    char32_t m_zeroDigit = U'0';
    QStringList m_monthNames[2];
    QStringList m_dayNames[2];
};

/// The text as the parse error quotes it: whole up to 100 characters, else its first 100 and
/// an ellipsis ("…"); no date-time text is that long.
QString QuotedInError(const QString& text);

/// The name of the locale whose formats the system's date and time take (QLocale::system()
/// follows LC_ALL, then LC_TIME, then LANG for them), as QLocale(name) gives them back.
QString SystemTimeLocaleName();

/// The short date, then, unless the time of day is 00:00:00, a blank and the long time.
QString DateTimeToText(TDateTime value, const QLocale& locale = QLocale::system());

/// Reads the text DateTimeToText writes: the date alone, or date and time, to whole seconds.
/// Raises AppError "'<text>' is not a valid date and time" on anything else (a long text cut,
/// QuotedInError).
TDateTime TextToDateTime(const QString& text, const QLocale& locale = QLocale::system());
