#pragma once

#include "common/TickSource.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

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

/// The locale's short date format, a two-digit year widened to four digits.
QString ShortDateFormat(const QLocale& locale);

/// The locale's long time format without its time-zone part.
QString LongTimeFormat(const QLocale& locale);

/// The short date, then, unless the time of day is 00:00:00, a blank and the long time.
QString DateTimeToText(TDateTime value, const QLocale& locale = QLocale::system());

/// Reads the text DateTimeToText writes: the date alone, or date and time, to whole seconds.
/// Raises AppError "'<text>' is not a valid date and time" on anything else.
TDateTime TextToDateTime(const QString& text, const QLocale& locale = QLocale::system());
