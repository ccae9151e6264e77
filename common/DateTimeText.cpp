#include "common/DateTimeText.h"

#include "common/AppError.h"

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

/// Rewrites the unquoted runs of one pattern letter in a date or time format.
template<typename Rewrite> QString rewriteRuns(const QString& format, QChar letter, Rewrite rewrite)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && c == letter) {
            qsizetype end = i;
            while (end < format.size() && format.at(end) == letter)
                ++end;
            out += rewrite(end - i);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

TDateTime EncodeDateTime(const QDate& date, const QTime& time)
{
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

TDateTime DateTimeFromQt(const QDateTime& local)
{
    return EncodeDateTime(local.date(), local.time());
}

namespace {

/// Whole days and milliseconds of the day, the rounding of the time carried into the day.
std::pair<qint64, qint64> splitValue(TDateTime value)
{
    auto days = static_cast<qint64>(std::trunc(value));
    auto ms = static_cast<qint64>(std::llround(std::fabs(value - std::trunc(value)) * kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value >= 0 ? 1 : -1;
    }
    return { days, ms };
}

} // namespace

QDate DateOf(TDateTime value)
{
    return kEpoch.addDays(splitValue(value).first);
}

QTime TimeOf(TDateTime value)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(splitValue(value).second));
}

QString ShortDateFormat(const QLocale& locale)
{
    return rewriteRuns(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('y'),
        [](qsizetype length) { return QString(length == 2 ? 4 : length, QLatin1Char('y')); });
}

QString LongTimeFormat(const QLocale& locale)
{
    const QString withoutZone = rewriteRuns(locale.timeFormat(QLocale::LongFormat),
        QLatin1Char('t'), [](qsizetype) { return QString(); });
    return withoutZone.simplified();
}

QString DateTimeToText(TDateTime value, const QLocale& locale)
{
    const QDate date = DateOf(value);
    const QTime time = TimeOf(value);
    QString text = locale.toString(date, ShortDateFormat(locale));
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + locale.toString(time, LongTimeFormat(locale));
    return text;
}

TDateTime TextToDateTime(const QString& text, const QLocale& locale)
{
    const QString dateFormat = ShortDateFormat(locale);
    const QString timeFormat = LongTimeFormat(locale);
    const QString trimmed = text.trimmed();

    const QDate dateOnly = locale.toDate(trimmed, dateFormat);
    if (dateOnly.isValid())
        return EncodeDateTime(dateOnly, QTime(0, 0));

    // Date formats may hold blanks themselves ("d MMM yyyy"), so try every blank as the split.
    for (qsizetype i = trimmed.indexOf(QLatin1Char(' ')); i > 0;
         i = trimmed.indexOf(QLatin1Char(' '), i + 1)) {
        const QDate date = locale.toDate(trimmed.left(i), dateFormat);
        if (!date.isValid())
            continue;
        const QTime time = locale.toTime(trimmed.mid(i + 1).trimmed(), timeFormat);
        if (time.isValid())
            return EncodeDateTime(date, QTime(time.hour(), time.minute(), time.second()));
    }
    throw AppError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}
