// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TimeText.h"
#include "pages/stopwatch/StopwatchRules.h"

#include <QTest>

namespace {

/// Runs a script such as "start 0, lap 4000, stop 6500" (milliseconds after a base tick) and
/// gives the texts the last stop froze.
struct ScriptResult
{
    // Stays empty when the script has no stop. A later stop overwrites it, so only the final
    // freeze is compared.
    QString frozenElapsed;
    QString frozenLap;
    LapReading lastLap;
};

// Every call starts from a fresh state, so rows cannot affect each other. Offsets count from
// baseTick and not from the previous step, and one script may hold several stops and laps.
ScriptResult runScript(const QString& script, std::uint32_t baseTick)
{
    StopwatchState state;
    ScriptResult result;
    for (const QString& step : script.split(QLatin1Char(','))) {
        // Splitting at the commas leaves a space in front of the second and later steps. Without
        // the trim, " lap 4000" would split into an empty word, "lap" and "4000", and the number
        // would not be at index 1.
        const QStringList parts = step.trimmed().split(QLatin1Char(' '));
        // The sum is made in unsigned 32-bit arithmetic, so it may pass 2^32 and start again at
        // zero, as a tick count does. With base 0xFFFFF000, offset 0 becomes -4096 and offset 9000
        // becomes 4904, still 9000 apart.
        const auto now = static_cast<std::int32_t>(baseTick + parts.at(1).toUInt());
        if (parts.at(0) == QStringLiteral("start")) {
            StopwatchStart(state, now);
        } else if (parts.at(0) == QStringLiteral("stop")) {
            const StopwatchReading frozen = StopwatchStop(state, now);
            result.frozenElapsed = MillisecondsToText(frozen.elapsed);
            result.frozenLap = MillisecondsToText(frozen.lap);
        } else if (parts.at(0) == QStringLiteral("lap")) {
            result.lastLap = StopwatchLap(state, now);
        } else {
            // QFAIL returns without a value and cannot be used in a function that returns one, so
            // a misspelt step ends the whole program.
            qFatal("unknown step");
        }
    }
    return result;
}

} // namespace

class TestStopwatchRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stops_data();
    void stops();
    void laps_data();
    void laps();
    void refreshAcrossWrap();
    void resetClearsEverything();
    void lapLogTable();
};

void TestStopwatchRules::stops_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<quint32>("baseTick");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("lap");
    // The last 9 ms are cut off, not rounded: 1999 ms reads 01:99 and not 02:00.
    QTest::newRow("stop after 1999 ms")
        << QStringLiteral("start 0, stop 1999") << 1000u << QStringLiteral("00:00:01:99")
        << QStringLiteral("00:00:01:99");
    // Two runs of 5000 and 3000 ms add up to 8000. The 60000 ms between the stop and the second
    // start are left out.
    QTest::newRow("pause not counted")
        << QStringLiteral("start 0, stop 5000, start 65000, stop 68000") << 1000u
        << QStringLiteral("00:00:08:00") << QStringLiteral("00:00:08:00");
    // The lap part is measured from the last lap press: 6500 - 4000 = 2500 ms.
    QTest::newRow("lap then stop")
        << QStringLiteral("start 0, lap 4000, stop 6500") << 1000u << QStringLiteral("00:00:06:50")
        << QStringLiteral("00:00:02:50");
    // The open lap had 2500 ms at the stop and gains 1000 after the resume, so it reads 3500,
    // while the total goes from 6500 to 7500.
    QTest::newRow("lap continues after resume")
        << QStringLiteral("start 0, lap 4000, stop 6500, start 10000, stop 11000") << 1000u
        << QStringLiteral("00:00:07:50") << QStringLiteral("00:00:03:50");
    // The base lies 4096 ms below 2^32, so the wrap falls between the lap at 3000 and the stop at
    // 9000.
    QTest::newRow("wraps 2^32 while running")
        << QStringLiteral("start 0, lap 3000, stop 9000") << 0xFFFFF000u
        << QStringLiteral("00:00:09:00") << QStringLiteral("00:00:06:00");
    // 360000000 ms still fits a signed 32-bit count, and the hours grow to three digits instead of
    // wrapping at 24 or 100.
    QTest::newRow("100 hours") << QStringLiteral("start 0, stop 360000000") << 0xFFFFFF00u
                               << QStringLiteral("100:00:00:00") << QStringLiteral("100:00:00:00");
}

void TestStopwatchRules::stops()
{
    QFETCH(QString, script);
    QFETCH(quint32, baseTick);
    QFETCH(QString, elapsed);
    QFETCH(QString, lap);
    const ScriptResult result = runScript(script, baseTick);
    QCOMPARE(result.frozenElapsed, elapsed);
    QCOMPARE(result.frozenLap, lap);
}

void TestStopwatchRules::laps_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("average");
    QTest::newRow("first lap") << QStringLiteral("start 0, lap 10000") << 1
                               << QStringLiteral("00:00:10:00") << QStringLiteral("00:00:10:00")
                               << QStringLiteral("00:00:10:00");
    // Three laps in 2000 ms average 666.67 ms. This is cut to 666 and then shown as 66 hundredths.
    QTest::newRow("average truncates")
        << QStringLiteral("start 0, lap 1000, lap 1500, lap 2000") << 3
        << QStringLiteral("00:00:02:00") << QStringLiteral("00:00:00:50")
        << QStringLiteral("00:00:00:66");
    // The second lap spans the pause: 500 ms before the stop and 700 after the start make 1200.
    // The total is 2200 and the average of two laps is 1100.
    QTest::newRow("laps survive stop and start")
        << QStringLiteral("start 0, lap 1000, stop 1500, start 9000, lap 9700") << 2
        << QStringLiteral("00:00:02:20") << QStringLiteral("00:00:01:20")
        << QStringLiteral("00:00:01:10");
}

void TestStopwatchRules::laps()
{
    QFETCH(QString, script);
    QFETCH(int, count);
    QFETCH(QString, total);
    QFETCH(QString, last);
    QFETCH(QString, average);
    // This base is 1024 ms below 2^32, so each script in the table runs across the wrap without a
    // row of its own for it.
    const LapReading lap = runScript(script, 0xFFFFFC00u).lastLap;
    QCOMPARE(lap.count, count);
    QCOMPARE(MillisecondsToText(lap.total), total);
    QCOMPARE(MillisecondsToText(lap.last), last);
    QCOMPARE(MillisecondsToText(lap.average), average);
}

void TestStopwatchRules::refreshAcrossWrap()
{
    StopwatchState state;
    // The tick starts at -201 when read as signed. The third reading is at -31 and the fourth at
    // 54, so the wrap happens in the middle of the loop.
    std::uint32_t tick = 0xFFFFFFFFu - 200;
    StopwatchStart(state, static_cast<std::int32_t>(tick));
    // Lies below the first reading, which is 0, so the strict comparison also holds on the first
    // pass.
    std::int32_t previous = -1;
    for (int i = 0; i < 10; ++i, tick += 85) {
        const StopwatchReading live = StopwatchRefresh(state, static_cast<std::int32_t>(tick));
        QCOMPARE(live.elapsed, i * 85);
        QVERIFY(live.elapsed > previous);
        QCOMPARE(state.NowTick, static_cast<std::int32_t>(tick));
        previous = live.elapsed;
    }
}

// The state goes through start, lap, refresh and stop first, so the zeros checked below come from
// the reset and not from a new object.
void TestStopwatchRules::resetClearsEverything()
{
    StopwatchState state;
    StopwatchStart(state, 100);
    StopwatchLap(state, 600);
    StopwatchRefresh(state, 700);
    StopwatchStop(state, 800);
    StopwatchReset(state);
    QCOMPARE(state.StartTick, 0);
    QCOMPARE(state.StoppedElapsed, 0);
    QCOMPARE(state.NowTick, 0);
    QCOMPARE(state.LapTotal, 0);
    QCOMPARE(state.PrevLapTotal, 0);
    QCOMPARE(state.LapCount, 0);
    StopwatchStart(state, 5000);
    // A leftover of the earlier 700 ms run would make this 950 instead of 250.
    QCOMPARE(StopwatchStop(state, 5250).elapsed, 250);
}

void TestStopwatchRules::lapLogTable()
{
    LapLogTable table;
    QCOMPARE(table.rowCount(), 8);
    table.setCell(0, 0, QStringLiteral("Lap"));
    // The second index is the row, so row 9 needs a count of 10 before it can be written.
    table.setRowCount(10);
    table.setCell(3, 9, QStringLiteral("00:00:01:00"));
    QCOMPARE(table.cell(3, 9), QStringLiteral("00:00:01:00"));
    table.clearLaps();
    QCOMPARE(table.rowCount(), 8);
    QCOMPARE(table.cell(0, 0), QStringLiteral("Lap"));
    // Growing the table again shows that the text of the dropped row is gone and does not come
    // back with the row.
    table.setRowCount(10);
    QVERIFY(table.cell(3, 9).isEmpty());
}

// The rules and the table need no application object, so none is created.
QTEST_APPLESS_MAIN(TestStopwatchRules)
#include "tst_stopwatchrules.moc"
