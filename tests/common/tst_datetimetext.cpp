#include "common/AppError.h"
#include "common/DateTimeText.h"

#include <QTest>

class TestDateTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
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
    QTest::newRow("en_US midnight: date alone") << QStringLiteral("en_US") << QDate(2026, 1, 5)
                                                << QTime(0, 0) << QStringLiteral("1/5/2026");
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << QDate(2026, 3, 29) << QTime(2, 30, 5)
                           << QStringLiteral("29.03.2026 02:30:05");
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

void TestDateTimeText::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* name : { "C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDateTimeText::roundTrip()
{
    // The test runs with TZ=Europe/Berlin: the moments below cross both of its 2026 changes.
    QFETCH(QString, locale);
    const QLocale qlocale(locale);
    QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    QList<QDateTime> moments;
    for (const QDateTime& change : { QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC),
             QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC) }) {
        for (qint64 offset = -3 * 3600; offset <= 3 * 3600; offset += 7 * 60 + 13)
            moments << change.addSecs(offset).toLocalTime();
    }
    moments << QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59))
            << QDateTime(QDate(1899, 12, 30), QTime(12, 0))
            << QDateTime(QDate(2026, 12, 20), QTime(0, 0))
            << QDateTime(QDate(2099, 1, 1), QTime(0, 0, 1));
    for (const QDateTime& moment : moments) {
        const TDateTime value = DateTimeFromQt(moment);
        const QString text = DateTimeToText(value, qlocale);
        TDateTime back = 0;
        try {
            back = TextToDateTime(text, qlocale);
        } catch (const AppError& error) {
            QFAIL(qPrintable(error.message()));
        }
        QVERIFY2(back == value, qPrintable(text));
        QCOMPARE(DateOf(back), moment.date());
        QCOMPARE(TimeOf(back), moment.time());
    }
    // A wall-clock time that does not exist in the local zone still reads back unchanged.
    const TDateTime inGap = EncodeDateTime(QDate(2026, 3, 29), QTime(2, 30));
    QCOMPARE(TextToDateTime(DateTimeToText(inGap, qlocale), qlocale), inGap);
}

void TestDateTimeText::rejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("word") << QStringLiteral("tomorrow");
    QTest::newRow("no such day") << QStringLiteral("2/30/2026");
    QTest::newRow("bad time") << QStringLiteral("12/20/2026 25:61:00 PM");
    QTest::newRow("trailing junk") << QStringLiteral("12/20/2026 9:58:48 PM x");
}

void TestDateTimeText::rejects()
{
    QFETCH(QString, text);
    try {
        TextToDateTime(text, QLocale(QStringLiteral("en_US")));
        QFAIL("accepted");
    } catch (const AppError& error) {
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid date and time").arg(text));
    }
}

void TestDateTimeText::valueArithmetic()
{
    QCOMPARE(EncodeDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0);
    QCOMPARE(EncodeDateTime(QDate(1899, 12, 31), QTime(6, 0)), 1.25);
    QCOMPARE(EncodeDateTime(QDate(2026, 12, 20), QTime(0, 0)), 46376.0);
    // A value rounded up to the next day carries into the date.
    QCOMPARE(DateOf(46376.9999999999), QDate(2026, 12, 21));
    QCOMPARE(TimeOf(46376.9999999999), QTime(0, 0));
}

QTEST_APPLESS_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
