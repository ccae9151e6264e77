// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppError.h"
#include "common/DateTimeText.h"

#include <QTest>

// Compares date and time text for a locale with fixed examples, with what QLocale writes, and with
// the value read back. A slot whose name ends in _data fills a table, and Qt Test then runs the
// slot of the same name without the suffix once per row, where QFETCH picks up the columns by
// name. The values count days from 30 December 1899, with the time of day as the fraction, and
// carry no time zone. The round trip picks moments around the clock changes of one zone, so it
// checks the local zone before it builds them.
class TestDateTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void zonePartRemoved_data();
    void zonePartRemoved();
    void roundTrip_data();
    void roundTrip();
    void rejects_data();
    void rejects();
    void valueArithmetic();
};

void TestDateTimeText::text_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US evening") << QStringLiteral("en_US") << QDate(2026, 12, 20)
                                   << QTime(21, 58, 48) << QStringLiteral("12/20/2026 9:58:48 PM");
    // Exact midnight leaves the time out of the text. The en_GB row below, one second later, shows
    // that 00:00:01 is still written.
    QTest::newRow("en_US midnight: date alone") << QStringLiteral("en_US") << QDate(2026, 1, 5)
                                                << QTime(0, 0) << QStringLiteral("1/5/2026");
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << QDate(2026, 3, 29) << QTime(2, 30, 5)
                           << QStringLiteral("29.03.2026 02:30:05");
    QTest::newRow("sq_AL: no comma left of the zone")
        << QStringLiteral("sq_AL") << QDate(2026, 12, 20) << QTime(21, 58, 48)
        << QStringLiteral("20.12.2026 9:58:48 E PASDITES");
    QTest::newRow("as_IN: native digits, day period first")
        << QStringLiteral("as_IN") << QDate(2026, 12, 20) << QTime(21, 58, 48)
        << QStringLiteral("২০-১২-২০২৬ অপৰাহ্ন ৯.৫৮.৪৮");
    QTest::newRow("en_GB one second past midnight")
        << QStringLiteral("en_GB") << QDate(1999, 12, 31) << QTime(0, 0, 1)
        << QStringLiteral("31/12/1999 00:00:01");
}

void TestDateTimeText::text()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(DateTimeToText(EncodeDateTime(date, time), QLocale(locale)), text);
}

void TestDateTimeText::zonePartRemoved_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::newRow("en_US: the blank before")
        << QStringLiteral("en_US") << QStringLiteral("h:mm:ss AP");
    QTest::newRow("sq_AL: comma and blank")
        << QStringLiteral("sq_AL") << QStringLiteral("h:mm:ss AP");
    QTest::newRow("eu_ES: parentheses") << QStringLiteral("eu_ES") << QStringLiteral("HH:mm:ss");
    QTest::newRow("zh_TW: brackets") << QStringLiteral("zh_TW") << QStringLiteral("Bh:mm:ss");
    QTest::newRow("my_MM: zone in front") << QStringLiteral("my_MM") << QStringLiteral("HH:mm:ss");
    // The dot here closes the quoted hour word and is not a separator before the zone, so removing
    // trailing punctuation without looking at what it follows would damage the format.
    QTest::newRow("bg_BG: the dot of the hour word stays")
        << QStringLiteral("bg_BG") << QStringLiteral("H:mm:ss 'ч'.");
    QTest::newRow("nds_DE: quoted word in front")
        << QStringLiteral("nds_DE") << QStringLiteral("'Klock' H.mm:ss");
}

void TestDateTimeText::zonePartRemoved()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QCOMPARE(LongTimeFormat(QLocale(locale)), format);
}

void TestDateTimeText::roundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    for (const QLocale& locale :
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        QTest::newRow(qPrintable(locale.name())) << locale;
}

void TestDateTimeText::roundTrip()
{
    // Every locale reads back its own text, which is the text QLocale writes in the same forms.
    // The test runs with TZ=Europe/Berlin: the moments below cross both of its 2026 changes.
    QFETCH(QLocale, locale);
    const DateTimeTextCodec codec(locale);
    // Stops the row unless noon on 1 July is 7200 seconds ahead of UTC, as in Berlin. In a zone
    // without these clock changes the moments below would pass without testing them.
    QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    QList<QDateTime> moments;
    for (const QDateTime& change : { QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC),
             QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC) }) {
        // The step is 2833 seconds, so minutes and seconds vary and each change gets eight
        // moments, four on either side. In October, offset -2301 is 02:21:39 local time and offset
        // 532 is 02:08:52, both in the hour the clock shows twice.
        for (qint64 offset = -3 * 3600; offset <= 3 * 3600; offset += 47 * 60 + 13)
            moments << change.addSecs(offset).toLocalTime();
    }
    // These hours lie around midnight and noon, where a 12-hour clock changes its day period or
    // writes 12 for the hour.
    for (int hour : { 0, 11, 12, 13, 23 })
        moments << QDateTime(QDate(2026, 12, 20), QTime(hour, 7, 9));
    // The edges of the value: a leap day, day zero of the count, a midnight that drops the time,
    // and one second past midnight that must keep it.
    moments << QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59))
            << QDateTime(QDate(1899, 12, 30), QTime(12, 0))
            << QDateTime(QDate(2026, 12, 20), QTime(0, 0))
            << QDateTime(QDate(2099, 1, 1), QTime(0, 0, 1));
    for (const QDateTime& moment : moments) {
        const TDateTime value = DateTimeFromQt(moment);
        const QString text = codec.toText(value);
        // The expected text is built here from QLocale and the two formats, which holds the codec
        // to one blank between date and time.
        QString written = locale.toString(moment.date(), ShortDateFormat(locale));
        if (moment.time() != QTime(0, 0))
            written += QLatin1Char(' ') + locale.toString(moment.time(), LongTimeFormat(locale));
        QCOMPARE(text, written);
        TDateTime back = 0;
        try {
            back = codec.fromText(text);
        } catch (const AppError& error) {
            QFAIL(qPrintable(error.message()));
        }
        // QCOMPARE lets floating-point values differ slightly, so == is used to demand exactly the
        // same value.
        QVERIFY2(back == value, qPrintable(text));
        QCOMPARE(DateOf(back), moment.date());
        QCOMPARE(TimeOf(back), moment.time());
    }
    // A wall-clock time that does not exist in the local zone still reads back unchanged.
    const TDateTime inGap = EncodeDateTime(QDate(2026, 3, 29), QTime(2, 30));
    QCOMPARE(codec.fromText(codec.toText(inGap)), inGap);
}

void TestDateTimeText::rejects_data()
{
    QTest::addColumn<QString>("text");
    // How the message quotes the text.
    QTest::addColumn<QString>("quoted");
    // For texts quoted in full: one string fills both columns.
    const auto row = [](const char* name, const QString& text) {
        QTest::newRow(name) << text << text;
    };
    row("empty", QString());
    row("word", QStringLiteral("tomorrow"));
    row("no such day", QStringLiteral("2/30/2026"));
    row("bad time", QStringLiteral("12/20/2026 25:61:00 PM"));
    row("trailing junk", QStringLiteral("12/20/2026 9:58:48 PM x"));
    row("time alone", QStringLiteral("9:58:48 PM"));
    row("no day period", QStringLiteral("12/20/2026 9:58:48"));
    row("hour 0 on the 12-hour clock", QStringLiteral("12/20/2026 0:58:48 AM"));
    row("seconds missing", QStringLiteral("12/20/2026 9:58 PM"));
    // Exactly at the limit, so nothing is cut and no ellipsis is added.
    row("100 characters: quoted whole", QString(100, QLatin1Char('x')));
    QTest::newRow("a megabyte: its first 100 characters")
        << QString(1 << 20, QLatin1Char('x')) << QString(100, QLatin1Char('x')) + QChar(0x2026);
    // 99 letters and a surrogate pair make 101 code units, so a cut after 100 would split the
    // pair. The quote therefore stops at 99.
    QTest::newRow("a pair of surrogates at the cut stays whole") << QString(99, QLatin1Char('x'))
            + QStringLiteral("😀yz") << QString(99, QLatin1Char('x')) + QChar(0x2026);
}

void TestDateTimeText::rejects()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    try {
        TextToDateTime(text, QLocale(QStringLiteral("en_US")));
        QFAIL("accepted");
    } catch (const AppError& error) {
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid date and time").arg(quoted));
    }
}

void TestDateTimeText::valueArithmetic()
{
    QCOMPARE(EncodeDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0);
    // One day after day zero, and 6 of 24 hours are 0.25.
    QCOMPARE(EncodeDateTime(QDate(1899, 12, 31), QTime(6, 0)), 1.25);
    QCOMPARE(EncodeDateTime(QDate(2026, 12, 20), QTime(0, 0)), 46376.0);
    // A value rounded up to the next day carries into the date.
    QCOMPARE(DateOf(46376.9999999999), QDate(2026, 12, 21));
    // The value is about 9 microseconds short of midnight. TimeOf must round the same way as
    // DateOf, or the pair would name a moment a whole day off.
    QCOMPARE(TimeOf(46376.9999999999), QTime(0, 0));
}

QTEST_APPLESS_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
