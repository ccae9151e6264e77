// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/DateTimeText.h"

#include "common/AppError.h"

#include <cmath>

namespace {

// 30 December 1899. Constant-initialised, so that date-time values computed while other files'
// statics are initialised are right.
constexpr QDate kEpoch = QDate::fromJulianDay(2415019);
// EncodeDateTime divides by this and splitValue multiplies by it, so both directions share one
// scale.
constexpr qint64 kMsPerDay = 86400000;

/// Rewrites the unquoted runs of one pattern letter in a date or time format.
template<typename Rewrite> QString rewriteRuns(const QString& format, QChar letter, Rewrite rewrite)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled quote flips the flag twice and leaves it as it was, so an escaped quote
            // needs no case of its own here.
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && c == letter) {
            qsizetype end = i;
            while (end < format.size() && format.at(end) == letter)
                ++end;
            // The rewrite sees the length of the whole run, so "yy" and "yyyy" can be told apart,
            // which letter by letter they could not.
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
    // Counts calendar days from the epoch, negative before it. Both operands are plain dates, so
    // no clock change can make a day longer or shorter.
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
    // Before the epoch the time of day is subtracted, so that truncating towards zero still yields
    // the day: 29 December 1899, 06:00 is day -1 and fraction 0.25, giving -1.25. The epoch day
    // itself counts as non-negative, so its 06:00 is 0.25.
    return days >= 0 ? days + fraction : days - fraction;
}

TDateTime DateTimeFromQt(const QDateTime& local)
{
    // Takes the date and time as the QDateTime displays them; its zone or offset is dropped
    // without conversion.
    return EncodeDateTime(local.date(), local.time());
}

namespace {

/// Whole days and milliseconds of the day, the rounding of the time carried into the day.
std::pair<qint64, qint64> splitValue(TDateTime value)
{
    auto days = static_cast<qint64>(std::trunc(value));
    // The fraction counts forward from midnight on either side of the epoch, hence fabs: -1.25
    // gives 0.25 * 86400000 = 21600000 ms, 06:00. Most times have no exact binary fraction, so the
    // product is rounded; cutting it off could lose a millisecond.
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
    // Only a run of exactly two is widened: "dd.MM.yy" becomes "dd.MM.yyyy", while runs of other
    // lengths keep theirs. The codec reads years as four digits, so its formats must come through
    // here.
    return rewriteRuns(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('y'),
        [](qsizetype length) { return QString(length == 2 ? 4 : length, QLatin1Char('y')); });
}

QString LongTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        // A quoted "t" is literal text, not the zone, and stays.
        if (quoted || c != QLatin1Char('t'))
            continue;
        qsizetype begin = i;
        qsizetype end = i;
        while (end < format.size() && format.at(end) == QLatin1Char('t'))
            ++end;
        // The brackets that enclose the zone alone go with it: "(t)", "[t]".
        if (begin > 0 && end < format.size()) {
            // Both brackets must be of one kind and touch the run. In "(t) HH:mm" begin moves to 0
            // here, so the blank behind the bracket is then removed as for a zone in front.
            const QChar open = format.at(begin - 1);
            const QChar close = format.at(end);
            if ((open == QLatin1Char('(') && close == QLatin1Char(')'))
                || (open == QLatin1Char('[') && close == QLatin1Char(']'))) {
                --begin;
                ++end;
            }
        }
        // So does the separator that sets it apart: the blanks before it and a comma before
        // those, or, for a zone in front, the blanks after it. Other punctuation before the
        // blanks belongs to the field before (the abbreviation dot of "'ch'. t").
        if (begin > 0) {
            while (begin > 0 && format.at(begin - 1).isSpace())
                --begin;
            if (begin > 0 && format.at(begin - 1) == QLatin1Char(','))
                --begin;
        } else {
            while (end < format.size() && format.at(end).isSpace())
                ++end;
        }
        format.remove(begin, end - begin);
        // The text has shifted left, so the scan resumes at begin, which the loop's ++i reaches
        // from begin - 1; for a zone in front that is -1, then 0. No quote was removed, so the
        // quoted flag still holds.
        i = begin - 1;
    }
    return format.trimmed();
}

namespace {

using Token = DateTimeTextCodec::Token;

qsizetype runLength(const QString& format, qsizetype at)
{
    // Expects at to be a valid index; the result is then at least 1, which keeps tokenize's loop
    // moving.
    qsizetype end = at;
    while (end < format.size() && format.at(end) == format.at(at))
        ++end;
    return end - at;
}

/// The text of a quoted run starting at the quote at, as QLocale reads it ("''" is a quote);
/// moves at past the run.
QString readQuoted(const QString& format, qsizetype& at)
{
    ++at;
    if (at < format.size() && format.at(at) == QLatin1Char('\'')) {
        ++at;
        return QStringLiteral("'");
    }
    // Within the run a doubled quote stands for one quote, so 'o''clock' gives o'clock. A run with
    // no closing quote takes everything to the end of the format.
    QString text;
    while (at < format.size()) {
        if (format.at(at) == QLatin1Char('\'')) {
            if (at + 1 < format.size() && format.at(at + 1) == QLatin1Char('\'')) {
                text += QLatin1Char('\'');
                at += 2;
                continue;
            }
            ++at;
            break;
        }
        text += format.at(at++);
    }
    return text;
}

void appendLiteral(std::vector<Token>& tokens, const QString& text)
{
    // Neighbouring literals are merged, so quoted text, punctuation and the blank between date and
    // time end up as one token that match compares in one step.
    if (!tokens.empty() && tokens.back().kind == Token::Literal)
        tokens.back().text += text;
    else
        tokens.push_back({ Token::Literal, 0, text });
}

bool hasDayPeriod(const QString& format)
{
    // The whole format has to be searched before tokenizing, since the day period may come after
    // the hour and still decides whether "h" means a 12-hour clock.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return true;
    }
    return false;
}

/// The fields and literals of a date format (time letters are literal text in it) or of a time
/// format (date letters are literal), with QLocale's meaning and repeat limits for each letter.
std::vector<Token> tokenize(const QString& format, bool isDate)
{
    std::vector<Token> tokens;
    const bool twelveHour = !isDate && hasDayPeriod(format);
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            appendLiteral(tokens, readQuoted(format, i));
            continue;
        }
        const int run = static_cast<int>(runLength(format, i));
        int used = 0;
        const char16_t letter = c.unicode();
        if (isDate && letter == u'd') {
            // A longer run is split: "ddddd" is read as "dddd" and then "d". Lengths 1 and 2 are
            // digit counts; 3 and 4 become 0 and 1, the index of the short or long name list.
            used = std::min(run, 4);
            tokens.push_back(used <= 2 ? Token { Token::Day, used, {} }
                                       : Token { Token::DayName, used - 3, {} });
        } else if (isDate && letter == u'M') {
            used = std::min(run, 4);
            tokens.push_back(used <= 2 ? Token { Token::Month, used, {} }
                                       : Token { Token::MonthName, used - 3, {} });
        } else if (isDate && letter == u'y' && run >= 2) {
            // The token asks for four digits whatever the run's length. A lone "y" doesn't get
            // here and is kept as literal text.
            used = std::min(run, 4);
            tokens.push_back({ Token::Year, 4, {} });
        } else if (!isDate && (letter == u'h' || letter == u'H')) {
            used = std::min(run, 2);
            // "H" is a 24-hour field even beside a day period; only "h" changes meaning with it.
            tokens.push_back(
                { letter == u'h' && twelveHour ? Token::Hour12 : Token::Hour24, used, {} });
        } else if (!isDate && letter == u'm') {
            used = std::min(run, 2);
            tokens.push_back({ Token::Minute, used, {} });
        } else if (!isDate && letter == u's') {
            used = std::min(run, 2);
            tokens.push_back({ Token::Second, used, {} });
        } else if (!isDate && (letter == u'a' || letter == u'A')) {
            const bool pair = i + 1 < format.size()
                && (format.at(i + 1) == QLatin1Char('p') || format.at(i + 1) == QLatin1Char('P'));
            used = pair ? 2 : 1;
            const QChar next = pair ? format.at(i + 1) : QChar();
            // Upper case for "A" and "AP", lower case for "a" and "ap", the locale's own for
            // the mixed "Ap" and "aP".
            int casing = 2;
            if (letter == u'A' && (!pair || next == QLatin1Char('P')))
                casing = 0;
            else if (letter == u'a' && (!pair || next == QLatin1Char('p')))
                casing = 1;
            // For a day period, width holds the casing instead of a digit count: 0 upper, 1 lower,
            // 2 as the locale writes it. periodText decodes it.
            tokens.push_back({ Token::DayPeriod, casing, {} });
        } else {
            used = run;
            appendLiteral(tokens, QString(run, c));
        }
        i += used;
    }
    return tokens;
}

char32_t codePointAt(const QString& text, qsizetype at, qsizetype* length)
{
    const QChar c = text.at(at);
    // Digits outside the Basic Multilingual Plane take two QChars, so callers advance by the
    // returned length. An unpaired surrogate is returned as it is, with length 1, so the scan
    // still advances.
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    }
    *length = 1;
    return c.unicode();
}

} // namespace

// What one attempt at matching has read so far. Month and day start at -1, which QDate::isValid
// rejects, while the time starts at 00:00:00, so a text with a date alone means midnight. pm is -1
// until a day period is read, then 0 or 1; twelveHour records that the hour still needs
// converting.
struct DateTimeTextCodec::Fields
{
    int year = -1;
    int month = -1;
    int day = -1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool twelveHour = false;
    int pm = -1;
};

DateTimeTextCodec::DateTimeTextCodec(const QLocale& locale)
    : m_locale(locale), m_date(tokenize(ShortDateFormat(locale), true))
{
    // The zero digit is a string because it may be a surrogate pair; only its code point is kept,
    // and the default U'0' stays if the locale gives none.
    const QString zero = locale.zeroDigit();
    qsizetype length = 0;
    if (!zero.isEmpty())
        m_zeroDigit = codePointAt(zero, 0, &length);
    for (const Token& token : m_date) {
        // Names are fetched only in the lengths the format uses. The isEmpty test keeps a format
        // that repeats a name field from appending a second set, which would make match assign
        // month numbers above 12.
        if (token.kind == Token::MonthName && m_monthNames[token.width].isEmpty()) {
            for (int month = 1; month <= 12; ++month)
                m_monthNames[token.width] << locale.monthName(
                    month, token.width ? QLocale::LongFormat : QLocale::ShortFormat);
        }
        if (token.kind == Token::DayName && m_dayNames[token.width].isEmpty()) {
            for (int day = 1; day <= 7; ++day)
                m_dayNames[token.width] << locale.dayName(
                    day, token.width ? QLocale::LongFormat : QLocale::ShortFormat);
        }
    }
    // The date part is copied, so both lists share its tokens. Names need no second pass, because
    // a time format produces no name tokens.
    m_dateAndTime = m_date;
    appendLiteral(m_dateAndTime, QStringLiteral(" "));
    for (const Token& token : tokenize(LongTimeFormat(locale), false)) {
        if (token.kind == Token::Literal)
            appendLiteral(m_dateAndTime, token.text);
        else
            m_dateAndTime.push_back(token);
    }
}

void DateTimeTextCodec::appendNumber(QString& out, int value, int width) const
{
    if (value < 0) {
        out += m_locale.negativeSign();
        value = -value;
    }
    // Padding is done on ASCII digits, where each digit is one QChar; in native digits a surrogate
    // pair would count as two. The width is a minimum, so longer numbers aren't cut.
    QString decimal = QString::number(value).rightJustified(width, QLatin1Char('0'));
    for (const QChar digit : decimal) {
        // Relies on a script's ten digits having consecutive code points: with zero at U+0660, the
        // value 7 at width 2 becomes "07", then U+0660 U+0667.
        const char32_t native = m_zeroDigit + static_cast<char32_t>(digit.unicode() - u'0');
        out += QString::fromUcs4(&native, 1);
    }
}

QString DateTimeTextCodec::periodText(const Token& token, bool pm) const
{
    // Writing and reading both get the period through here, so match looks for the same words that
    // toText puts out.
    const QString text = pm ? m_locale.pmText() : m_locale.amText();
    if (token.width == 0)
        return text.toUpper();
    if (token.width == 1)
        return text.toLower();
    return text;
}

QString DateTimeTextCodec::toText(TDateTime value) const
{
    const QDate date = DateOf(value);
    const QTime time = TimeOf(value);
    // Milliseconds don't count: a value 400 ms after midnight is written as a date alone, and
    // later times lose their milliseconds too.
    const bool withTime = time.hour() != 0 || time.minute() != 0 || time.second() != 0;
    QString text;
    for (const Token& token : withTime ? m_dateAndTime : m_date) {
        switch (token.kind) {
        case Token::Literal:
            text += token.text;
            break;
        case Token::Day:
            appendNumber(text, date.day(), token.width);
            break;
        case Token::DayName:
            // Days run from 1 for Monday to 7, the list from 0. value() gives an empty string for
            // an index outside the list, so an invalid date doesn't read out of bounds.
            text += m_dayNames[token.width].value(date.dayOfWeek() - 1);
            break;
        case Token::Month:
            appendNumber(text, date.month(), token.width);
            break;
        case Token::MonthName:
            text += m_monthNames[token.width].value(date.month() - 1);
            break;
        case Token::Year:
            appendNumber(text, date.year(), token.width);
            break;
        case Token::Hour12: {
            // Hours 0 and 12 both show as 12, and 13 shows as 1; the day period tells the halves
            // of the day apart.
            const int hour = time.hour() % 12;
            appendNumber(text, hour == 0 ? 12 : hour, token.width);
            break;
        }
        case Token::Hour24:
            appendNumber(text, time.hour(), token.width);
            break;
        case Token::Minute:
            appendNumber(text, time.minute(), token.width);
            break;
        case Token::Second:
            appendNumber(text, time.second(), token.width);
            break;
        case Token::DayPeriod:
            text += periodText(token, time.hour() >= 12);
            break;
        }
    }
    return text;
}

qsizetype DateTimeTextCodec::matchText(
    const QString& text, qsizetype at, const QString& expected) const
{
    // Returns the position after the match, or -1 for none. An empty expected text matches without
    // advancing, which suits an empty literal; callers reading names or day periods ask for next >
    // at and so refuse it.
    if (expected.isEmpty() || text.size() - at < expected.size())
        return expected.isEmpty() ? at : -1;
    if (QStringView(text).mid(at, expected.size()).compare(expected, Qt::CaseInsensitive) != 0)
        return -1;
    return at + expected.size();
}

bool DateTimeTextCodec::match(const std::vector<Token>& tokens, std::size_t index,
    const QString& text, qsizetype at, Fields& fields) const
{
    // All tokens are used up, so the text must be too. The checks on the whole value come only
    // here, so an impossible date or time makes match go back and try another division of the
    // text.
    if (index == tokens.size()) {
        if (at != text.size())
            return false;
        if (!QDate::isValid(fields.year, fields.month, fields.day))
            return false;
        if (fields.twelveHour) {
            if (fields.hour < 1 || fields.hour > 12 || fields.pm < 0)
                return false;
            // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
            fields.hour = fields.hour % 12 + (fields.pm ? 12 : 0);
        }
        return fields.hour <= 23 && fields.minute <= 59 && fields.second <= 59;
    }
    const Token& token = tokens[index];
    // Each attempt works on its own copy, so a failed branch leaves nothing behind in fields. On
    // success the copy, with the hour already converted at the end of the recursion, is handed
    // back up level by level.
    const auto tryRest = [&](qsizetype next, auto assign) {
        Fields candidate = fields;
        assign(candidate);
        if (!match(tokens, index + 1, text, next, candidate))
            return false;
        fields = candidate;
        return true;
    };
    switch (token.kind) {
    case Token::Literal: {
        const qsizetype next = matchText(text, at, token.text);
        return next >= 0 && tryRest(next, [](Fields&) {});
    }
    case Token::DayName:
    case Token::MonthName: {
        const QStringList& names
            = token.kind == Token::DayName ? m_dayNames[token.width] : m_monthNames[token.width];
        for (int i = 0; i < names.size(); ++i) {
            const qsizetype next = matchText(text, at, names.at(i));
            // A name that is the beginning of another may match first; if the rest then fails, the
            // loop goes on to the other names. A weekday name has to be present but sets no field
            // and is not compared with the date.
            if (next > at && tryRest(next, [&](Fields& f) {
                    if (token.kind == Token::MonthName)
                        f.month = i + 1;
                }))
                return true;
        }
        return false;
    }
    case Token::DayPeriod:
        for (const bool pm : { false, true }) {
            // Both words are tried in turn, so if the two are equal the text is read as the first
            // half of the day.
            const qsizetype next = matchText(text, at, periodText(token, pm));
            if (next > at && tryRest(next, [&](Fields& f) { f.pm = pm ? 1 : 0; }))
                return true;
        }
        return false;
    default:
        break;
    }

    // A number in the locale's digits (or ASCII ones): as many digits as the field can have,
    // then fewer, so that the fields after it get their chance.
    const int maxDigits = token.kind == Token::Year ? 4 : 2;
    // A year takes exactly four digits, so a shorter one is refused rather than assigned to a
    // century; other numbers may leave out their leading zero.
    const int minDigits = token.kind == Token::Year ? 4 : 1;
    std::vector<std::pair<qsizetype, int>> prefixes; // end position, value
    int value = 0;
    qsizetype pos = at;
    for (int digits = 0; digits < maxDigits && pos < text.size(); ++digits) {
        qsizetype length = 0;
        const char32_t cp = codePointAt(text, pos, &length);
        int digit = -1;
        // The choice is made digit by digit, so native and ASCII digits may be mixed within one
        // number.
        if (cp >= m_zeroDigit && cp <= m_zeroDigit + 9)
            digit = static_cast<int>(cp - m_zeroDigit);
        else if (cp >= U'0' && cp <= U'9')
            digit = static_cast<int>(cp - U'0');
        if (digit < 0)
            break;
        value = value * 10 + digit;
        pos += length;
        if (digits + 1 >= minDigits)
            prefixes.emplace_back(pos, value);
    }
    // Longest first. With day, month and year side by side, "1122024" is tried as day 11, month
    // 22, which leaves "024", too short for a year; then month 2 leaves "2024", giving 11 February
    // 2024.
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
        const int number = it->second;
        if (tryRest(it->first, [&](Fields& f) {
                switch (token.kind) {
                case Token::Day:
                    f.day = number;
                    break;
                case Token::Month:
                    f.month = number;
                    break;
                case Token::Year:
                    f.year = number;
                    break;
                case Token::Hour12:
                    // The hour is stored as read; it can only be converted once the day period is
                    // known, and that may come later in the text.
                    f.hour = number;
                    f.twelveHour = true;
                    break;
                case Token::Hour24:
                    f.hour = number;
                    break;
                case Token::Minute:
                    f.minute = number;
                    break;
                case Token::Second:
                    f.second = number;
                    break;
                default:
                    break;
                }
            }))
            return true;
    }
    return false;
}

TDateTime DateTimeTextCodec::fromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    for (const std::vector<Token>* tokens : { &m_date, &m_dateAndTime }) {
        // Each format starts from fresh fields. Because match must use up the whole text, the date
        // format fails on a text with a time after it, and the second format gets its turn.
        Fields fields;
        if (match(*tokens, 0, trimmed, 0, fields))
            return EncodeDateTime(QDate(fields.year, fields.month, fields.day),
                QTime(fields.hour, fields.minute, fields.second));
    }
    // Quotes the text as the caller passed it, before trimming.
    throw AppError(QT_TRANSLATE_NOOP("AppError", "'%1' is not a valid date and time"),
        { QuotedInError(text) });
}

QString QuotedInError(const QString& text)
{
    // A damaged file's line can be a megabyte long; a message box with all of it takes many
    // seconds to lay out and shows no more than a line of it.
    constexpr qsizetype kQuoted = 100;
    if (text.size() <= kQuoted)
        return text;
    // If the hundredth QChar is the first half of a surrogate pair, the cut moves one back to 99,
    // so that no half character comes before the ellipsis.
    const qsizetype cut = text.at(kQuoted - 1).isHighSurrogate() ? kQuoted - 1 : kQuoted;
    return text.left(cut) + QChar(0x2026);
}

QString DateTimeToText(TDateTime value, const QLocale& locale)
{
    // Building the codec fetches and splits the locale's formats on every call; code that converts
    // many values can keep one DateTimeTextCodec instead.
    return DateTimeTextCodec(locale).toText(value);
}

TDateTime TextToDateTime(const QString& text, const QLocale& locale)
{
    return DateTimeTextCodec(locale).fromText(text);
}

QString SystemTimeLocaleName()
{
    for (const char* variable : { "LC_ALL", "LC_TIME", "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        // The first variable that isn't empty decides, even if a later one is set as well; an
        // empty one counts as unset. Going through QLocale reduces "de_DE.UTF-8" to "de_DE".
        if (!value.isEmpty())
            return QLocale(value).name();
    }
    return QLocale::c().name();
}
