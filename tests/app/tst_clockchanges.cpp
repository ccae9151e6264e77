// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "common/DateTimeText.h"
#include "common/TimeText.h"
#include "platform/SpinEdit.h"
#include "tests/support/FormFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

// The program has three clocks, and a clock change moves some of them only:
// - the local wall clock ("now"), which the alarm check compares with the alarms' local
//   date-time values and the title shows; a daylight-saving change, a time set by hand or by
//   network time, and a change of zone all step it;
// - the tick count, which counts time since boot, the sleep included: the stopwatch and the
//   tap tempo read it;
// - the steady clock of the threaded timers, which stands still while the machine sleeps: the
//   countdown counts its ticks.
// Each row runs the whole window through one clock change on the fake clocks, with every mode
// running: an alarm set from the files, the stopwatch, a countdown, and two presses of "Beat"
// around the change.

namespace {

struct ClockStep
{
    enum class Kind {
        /// Seconds pass on every clock; the status ticker runs once a second.
        Pass,
        /// The wall clock alone steps by seconds (negative: back).
        StepWall,
        /// The machine sleeps for seconds: the wall clock and the tick count move on, the
        /// threaded timers' clock does not; on waking, the resume re-check runs.
        Sleep,
    };
    Kind kind;
    int seconds;
};

ClockStep pass(int seconds)
{
    return { ClockStep::Kind::Pass, seconds };
}
ClockStep stepWall(int seconds)
{
    return { ClockStep::Kind::StepWall, seconds };
}
ClockStep sleepFor(int seconds)
{
    return { ClockStep::Kind::Sleep, seconds };
}

bool isClockChange(const ClockStep& step)
{
    return step.kind != ClockStep::Kind::Pass;
}

TDateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return EncodeDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

void put(const QString& name, const QStringList& lines)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
}

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

/// "HH:mm" of a wall-clock value.
QString clockText(TDateTime value)
{
    return TimeOf(value).toString(QStringLiteral("HH:mm"));
}

} // namespace

using ClockSteps = QList<ClockStep>;
Q_DECLARE_METATYPE(ClockSteps)

class TestClockChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { m_fixture.tearDown(); }
    void clockChange_data();
    void clockChange();

private:
    FormFixture m_fixture;
};

void TestClockChanges::clockChange_data()
{
    QTest::addColumn<TDateTime>("start");
    // The alarm files: "time text|kind|message" each.
    QTest::addColumn<QStringList>("alarms");
    QTest::addColumn<ClockSteps>("steps");
    // Which rings, counted from 0, are snoozed; the others are acknowledged with "OK".
    QTest::addColumn<QList<int>>("snoozed");
    // Each ring as "minutes on the tick count since the start, wall clock HH:mm, message",
    // and "(resume)" where the resume re-check raised it rather than the status ticker.
    QTest::addColumn<QStringList>("rings");
    // The alarm times the store holds at the end.
    QTest::addColumn<QStringList>("timesAfter");
    // The seconds the stopwatch counted besides the sirens' own.
    QTest::addColumn<int>("stopwatchSeconds");
    // The tempo shown after a press of "Beat" on each side of the change.
    QTest::addColumn<QString>("tempo");

    // Berlin, 28 March 2027: the clock goes from 01:59:59 to 03:00:00. The alarm's 02:30 never
    // shows on the clock; it rings at the first tick after the jump, once, and its next day keeps
    // 02:30.
    QTest::newRow("spring forward")
        << at(2027, 3, 28, 1, 59, 50) << texts({ "28 Mar 2027 02:30:00|EvDay|daily" })
        << ClockSteps { pass(9), stepWall(3600), pass(5) } << QList<int> {}
        << texts({ "0 03:00 daily" }) << texts({ "29 Mar 2027 02:30:00" }) << 14
        << QStringLiteral("0");

    // Berlin, 31 October 2027: at 03:00 the clock goes back to 02:00 and shows 02:00 to 03:00
    // twice. Each alarm in that hour rings on its first pass: the daily one has moved on to the
    // next day and the one-date one is gone by the second.
    QTest::newRow("fall back, Berlin")
        << at(2027, 10, 31, 2, 29, 55)
        << texts({ "31 Oct 2027 02:30:00|EvDay|daily", "31 Oct 2027 02:45:00|Date|once" })
        << ClockSteps { pass(30 * 60), stepWall(-3600), pass(3600 + 60) } << QList<int> {}
        << texts({ "0 02:30 daily", "15 02:45 once" }) << texts({ "1 Nov 2027 02:30:00" })
        << 30 * 60 + 3600 + 60 << QStringLiteral("0");
    // New York, 7 November 2027: 01:00 to 02:00 shows twice.
    QTest::newRow("fall back, New York")
        << at(2027, 11, 7, 1, 29, 55)
        << texts({ "7 Nov 2027 01:30:00|EvDay|daily", "7 Nov 2027 01:45:00|Date|once" })
        << ClockSteps { pass(30 * 60), stepWall(-3600), pass(3600 + 60) } << QList<int> {}
        << texts({ "0 01:30 daily", "15 01:45 once" }) << texts({ "8 Nov 2027 01:30:00" })
        << 30 * 60 + 3600 + 60 << QStringLiteral("0");
    // A snooze is a one-date alarm at the wall-clock time five minutes on. Taken in the last
    // five minutes before the clock goes back, its time comes round only after the repeated
    // hour: it rings 65 minutes after the snooze. Taken anywhere else it rings after five.
    QTest::newRow("snooze in the repeated hour")
        << at(2027, 10, 31, 2, 54, 55) << texts({ "31 Oct 2027 02:55:00|Date|tea" })
        << ClockSteps { pass(5 * 60), stepWall(-3600), pass(3600 + 60) } << QList<int> { 0 }
        << texts({ "0 02:55 tea", "65 03:00 tea : Snooze" }) << QStringList() << 5 * 60 + 3600 + 60
        << QStringLiteral("0");

    // The clock set 3 hours ahead, as network time or a user may: the alarms of the gap ring one
    // by one, the earliest first, each at the tick after the one before was acknowledged. The
    // stopwatch and the countdown count on as if nothing had happened.
    QTest::newRow("stepped forward 3 hours")
        << at(2026, 12, 21, 8, 59, 55)
        << texts({ "21 Dec 2026 10:00:00|Date|second", "21 Dec 2026 09:30:00|EvDay|first",
               "21 Dec 2026 11:15:00|Date|third", "21 Dec 2026 13:00:00|Date|later" })
        << ClockSteps { pass(5), stepWall(3 * 3600), pass(5) } << QList<int> {}
        << texts({ "0 12:00 first", "0 12:00 second", "0 12:00 third" })
        << texts({ "22 Dec 2026 09:30:00", "21 Dec 2026 13:00:00" }) << 10 << QStringLiteral("0");
    // The clock set back an hour after two alarms rang: neither rings again, and the daily one
    // stays on its next day.
    QTest::newRow("stepped back 1 hour")
        << at(2026, 12, 21, 8, 59, 55)
        << texts({ "21 Dec 2026 09:00:00|EvDay|daily", "21 Dec 2026 09:10:00|Date|once" })
        << ClockSteps { pass(11 * 60), stepWall(-3600), pass(3600 + 60) } << QList<int> {}
        << texts({ "0 09:00 daily", "10 09:10 once" }) << texts({ "22 Dec 2026 09:00:00" })
        << 11 * 60 + 3600 + 60 << QStringLiteral("0");

    // Ten minutes of suspend: the alarm that fell due in the sleep rings on waking, from the
    // resume re-check rather than a second later; the stopwatch counts the sleep, the countdown
    // does not, and the presses of "Beat" on each side are one long interval: 60000 / 600000 ms.
    QTest::newRow("suspend of 10 minutes")
        << at(2026, 12, 21, 12, 0, 0) << texts({ "21 Dec 2026 12:05:00|Date|meeting" })
        << ClockSteps { pass(5), sleepFor(600), pass(5) } << QList<int> {}
        << texts({ "10 12:10 meeting (resume)" }) << QStringList() << 610
        << QStringLiteral(" 0.10");
}

void TestClockChanges::clockChange()
{
    QFETCH(TDateTime, start);
    QFETCH(QStringList, alarms);
    QFETCH(ClockSteps, steps);
    QFETCH(QList<int>, snoozed);
    QFETCH(QStringList, rings);
    QFETCH(QStringList, timesAfter);
    QFETCH(int, stopwatchSeconds);
    QFETCH(QString, tempo);

    m_fixture.setUp(start);
    QStringList times, kinds, messages;
    for (const QString& alarm : alarms) {
        const QStringList parts = alarm.split(QLatin1Char('|'));
        times << parts[0];
        kinds << parts[1];
        messages << parts[2];
    }
    put(QStringLiteral("ZVAlarmTimes.txt"), times);
    put(QStringLiteral("ZVAlarmSet.txt"), kinds);
    put(QStringLiteral("ZVAlarms.txt"), messages);
    TForm1& form = m_fixture.start();
    FakeEnvironment& fake = m_fixture.fake();
    AlarmPage& alarm = *form.alarmPage();
    StopwatchPage& stopwatch = *form.stopwatchPage();
    TimerPage& timer = *form.timerPage();
    TempoPage& tapTempo = *form.tempoPage();

    const std::int32_t firstTick = fake.ticks.tickCount();
    stopwatch.SWStartMouseDown();
    timer.SpinEdit3->setValue(10);
    timer.ButtonTimerStart->click();
    int countdown = 10;
    const auto countdownTicks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(fake.timerClock.asleep(), 5000);
            fake.timerClock.advance(1000ms);
            const QString shown = CountdownText(--countdown);
            QTRY_COMPARE_WITH_TIMEOUT(timer.Edit1->text(), shown, 5000);
        }
    };

    QStringList rang;
    std::int32_t sirenMs = 0;
    // Runs one alarm check, by the ticker or the resume, and answers a ring it raises at once.
    const auto check = [&](bool resume) {
        const bool ringing = alarm.ButtonSnooze->isEnabled();
        const TDateTime wall = fake.ticks.now();
        const std::int32_t before = fake.ticks.tickCount();
        if (resume)
            alarm.AlarmCheck();
        else
            form.TimerTitleTimer();
        if (ringing || !alarm.ButtonSnooze->isEnabled())
            return;
        const int minutes = (TickDiff(before, firstTick) - sirenMs) / 60000;
        sirenMs += TickDiff(fake.ticks.tickCount(), before);
        rang << QStringLiteral("%1 %2 %3%4")
                    .arg(minutes)
                    .arg(clockText(wall), alarm.lAlarm->text(),
                        resume ? QStringLiteral(" (resume)") : QString());
        const bool snooze = snoozed.contains(static_cast<int>(rang.size()) - 1);
        alarm.ButtonAlarmSetClick(snooze ? alarm.ButtonSnooze : alarm.ButtonAlarmSet);
    };

    countdownTicks(2);
    bool tapped = false;
    for (const ClockStep& step : steps) {
        if (isClockChange(step) && !tapped) {
            tapTempo.Button3MouseDown();
            tapped = true;
        }
        switch (step.kind) {
        case ClockStep::Kind::Pass:
            for (int s = 0; s < step.seconds; ++s) {
                fake.ticks.advance(1000);
                check(false);
            }
            break;
        case ClockStep::Kind::StepWall:
            fake.ticks.setNow(fake.ticks.now() + step.seconds / 86400.0);
            break;
        case ClockStep::Kind::Sleep:
            fake.ticks.advance(static_cast<std::uint32_t>(step.seconds) * 1000u);
            tapTempo.Button3MouseDown();
            check(true);
            break;
        }
        if (step.kind == ClockStep::Kind::StepWall)
            tapTempo.Button3MouseDown();
    }
    // The countdown counted its own ticks, before and after the change, and nothing else.
    countdownTicks(2);
    QCOMPARE(timer.Edit1->text(), QStringLiteral("00 : 00 : 06"));

    QCOMPARE(rang, rings);
    QCOMPARE(alarm.Store.AlarmTimes(), timesAfter);
    stopwatch.SWTimerTimer();
    const std::int32_t counted = TickDiff(fake.ticks.tickCount(), firstTick);
    QCOMPARE(stopwatch.CurrentTime->text(), MillisecondsToText(counted));
    QCOMPARE((counted - sirenMs) / 1000, stopwatchSeconds);
    QCOMPARE(tapTempo.Edit2->text(), tempo);
}

QTEST_MAIN(TestClockChanges)
#include "tst_clockchanges.moc"
