// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TickSource.h"
#include "common/TimeText.h"

#include <QTest>
#include <limits>

// Checks the time-formatting functions and the tick subtraction against tables of exact expected
// results. Each _data slot fills rows that Qt Test feeds one by one to the slot of the same name,
// so a new case needs only a new row. The slots share no state and run in any order. The rows sit
// on the edges: zero, carries, more than two digits, negative values and 32-bit wrap.
class TestTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoDigits_data();
    void twoDigits();
    void countdownText_data();
    void countdownText();
    void millisecondsToText_data();
    void millisecondsToText();
    void tickDiff_data();
    void tickDiff();
};

void TestTimeText::twoDigits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("00");
    QTest::newRow("nine") << 9 << QStringLiteral("09");
    QTest::newRow("ten") << 10 << QStringLiteral("10");
    // Two digits are a minimum width, so 100 keeps all three, and -5 already fills both places
    // with its sign and gets no zero.
    QTest::newRow("hundred") << 100 << QStringLiteral("100");
    QTest::newRow("minus five") << -5 << QStringLiteral("-5");
}

void TestTimeText::twoDigits()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(TwoDigits(value), text);
}

void TestTimeText::countdownText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("00 : 00 : 00");
    QTest::newRow("4:59") << 299 << QStringLiteral("00 : 04 : 59");
    QTest::newRow("5 minutes") << 300 << QStringLiteral("00 : 05 : 00");
    QTest::newRow("largest period") << 86399 << QStringLiteral("23 : 59 : 59");
    // Hours do not roll over into days: 360000 / 3600 = 100.
    QTest::newRow("100 hours") << 360000 << QStringLiteral("100 : 00 : 00");
}

void TestTimeText::countdownText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(CountdownText(seconds), text);
}

void TestTimeText::millisecondsToText_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("00:00:00:00");
    QTest::newRow("hundredths truncate") << 1999 << QStringLiteral("00:00:01:99");
    // 65429 ms is 1 min, 5 s and 429 ms; 429 / 10 drops the 9 and leaves 42.
    QTest::newRow("1:05.42") << 65429 << QStringLiteral("00:01:05:42");
    QTest::newRow("99 hours") << 99 * 3600000 << QStringLiteral("99:00:00:00");
    QTest::newRow("100 hours") << 100 * 3600000 << QStringLiteral("100:00:00:00");
    // 596 h take 2145600000 ms and 31 min take 1860000, which leaves 23647 ms: 23 s and 64
    // hundredths.
    QTest::newRow("2^31-1") << std::numeric_limits<std::int32_t>::max()
                            << QStringLiteral("596:31:23:64");
    // Integer division in C++ truncates toward zero, so both the seconds and the remainder carry
    // the sign: -1 s and -500 ms.
    QTest::newRow("negative truncates toward zero") << -1500 << QStringLiteral("00:00:-1:-50");
}

void TestTimeText::millisecondsToText()
{
    QFETCH(int, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(MillisecondsToText(milliseconds), text);
}

void TestTimeText::tickDiff_data()
{
    QTest::addColumn<quint32>("later");
    QTest::addColumn<quint32>("earlier");
    QTest::addColumn<int>("difference");
    QTest::newRow("plain") << 5000u << 3000u << 2000;
    // 0xFFFFFE0C is 500 ticks before the wrap and 500 is the same distance after it, hence 1000.
    QTest::newRow("wraps 2^32") << 500u << 0xFFFFFE0Cu << 1000;
    QTest::newRow("earlier is later") << 3000u << 5000u << -2000;
    QTest::newRow("signed edge") << 0x80000000u << 1u << std::numeric_limits<std::int32_t>::max();
}

void TestTimeText::tickDiff()
{
    QFETCH(quint32, later);
    QFETCH(quint32, earlier);
    QFETCH(int, difference);
    QCOMPARE(
        TickDiff(static_cast<std::int32_t>(later), static_cast<std::int32_t>(earlier)), difference);
}

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
