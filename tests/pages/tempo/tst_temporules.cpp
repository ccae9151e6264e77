// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Tempo page's rules without widgets: the tempo text, the tap counter on injected ticks, and
// the metronome on a threaded timer driven by a clock the test advances.
#include "components/ThdTimer.h"
#include "pages/tempo/TempoRules.h"
#include "tests/support/FakeTimerClock.h"

#include <QTest>
#include <chrono>
#include <limits>

using namespace std::chrono_literals;

namespace {

/// The tap counter's controls, faked. Every display write costs displayCostMs of tick time, so
/// a counter that read the tick after its display work would measure that cost too.
class FakeTapView final : public TapCounterView
{
public:
    explicit FakeTapView(std::uint32_t start) : tick(start) { }

    // The tick is kept unsigned and handed out as signed, so the script can push it past 2^31 or
    // 2^32 without a signed overflow.
    std::int32_t tickCount() const override { return static_cast<std::int32_t>(tick); }
    int multiplier() const override { return counts; }
    // Records the total and then lets time pass. A press that shows both a total and a tempo
    // therefore costs 14 ms.
    void showTotalCount(std::int32_t total) override
    {
        totals << total;
        tick += displayCostMs;
    }
    void showTempo(const std::string& text) override
    {
        tempos << QString::fromStdString(text);
        tick += displayCostMs;
    }

    std::uint32_t tick;
    // Read by the counter on each press. A script changes it with "xN" between presses.
    int counts = 1;
    std::uint32_t displayCostMs = 7;
    // Gets one entry for each total shown, while tempos gets one only for a press that shows a
    // tempo. The two lists can therefore differ in length.
    QList<int> totals;
    QStringList tempos;
};

/// The metronome's controls and its TGenTimer on a fake clock, built as the main window builds
/// it: disabled the moment it exists, so its worker waits before its first sleep.
class MetronomeRig final : public MetronomeView
{
public:
    // The handler keeps a pointer to this rig, so the rig must stay where it is while the timer
    // lives. Each tick runs MetronomeBeat, which comes back through the overrides below to read
    // the tempo, set the interval and beep.
    MetronomeRig()
    {
        timer.setEnabled(false);
        timer.setOnTimer([this](QObject*) { MetronomeBeat(*this); });
    }

    MetronomeCaption caption() const override { return m_caption; }
    void setCaption(MetronomeCaption caption) override { m_caption = caption; }
    void setTimerEnabled(bool enabled) override { timer.setEnabled(enabled); }
    // The longest interval the tests expect is 60000 ms, for a tempo of 1, which just fits 16
    // bits, whose limit is 65535.
    void setTimerInterval(std::uint16_t milliseconds) override { timer.setInterval(milliseconds); }
    // Hands out the number as it stands in the field, which may be 0 or otherwise outside the
    // range. Bringing it into range is left to the rules under test.
    int tempo() const override { return shown; }
    // Keeps two times for each beat: the one the timer says the tick was due at and the one the
    // clock shows as the handler runs. The due time arrives in nanoseconds and is turned into
    // whole milliseconds since the clock's origin.
    void beep() override
    {
        const auto tickTime = std::chrono::nanoseconds(timer.TickTimeNs());
        beepTimes << std::chrono::duration_cast<std::chrono::milliseconds>(
            FakeTimerClock::TimePoint(tickTime) - clock.origin())
                         .count();
        heardAt << clock.elapsedMs();
    }

    // Must be declared before the timer, which holds on to it. Members are destroyed in reverse
    // order, so the timer is gone before the clock it waits on.
    FakeTimerClock clock;
    TThreadedTimer timer { nullptr, clock };
    int shown = 60;
    /// The tick time each beep was placed at, and the fake time its handler ran, in ms.
    QList<long long> beepTimes;
    QList<long long> heardAt;

private:
    MetronomeCaption m_caption = MetronomeCaption::Start;
};

} // namespace

// The rules are called through the two fakes above or directly. Each scripted test makes its own
// fake, so no state passes from one row to the next.
class TestTempoRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tapTempoText_data();
    void tapTempoText();
    void tempoTextRounding_data();
    void tempoTextRounding();
    void tapTempoIsExtendedPrecision();
    void countLabel();
    void tapCounter_data();
    void tapCounter();
    void beatInterval_data();
    void beatInterval();
    void metronome_data();
    void metronome();
};

// The tempo is multiplier * 60000 / interval, shown with two decimals and filled with a space to
// at least five characters.
void TestTempoRules::tapTempoText_data()
{
    QTest::addColumn<int>("multiplier");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("text");
    QTest::newRow("1000 ms") << 1 << 1000 << QStringLiteral("60.00");
    QTest::newRow("497 ms") << 1 << 497 << QStringLiteral("120.72");
    QTest::newRow("700 ms") << 1 << 700 << QStringLiteral("85.71");
    QTest::newRow("8000 ms: one space") << 1 << 8000 << QStringLiteral(" 7.50");
    // 60000 / 19200 is exactly 3.125, which binary floating point holds without error, so this row
    // really tests a half. It goes up to 3.13 and not to the even 3.12.
    QTest::newRow("19200 ms: 3.125, the half goes up") << 1 << 19200 << QStringLiteral(" 3.13");
    QTest::newRow("60 ms") << 1 << 60 << QStringLiteral("1000.00");
    QTest::newRow("multiplier 2, 1000 ms") << 2 << 1000 << QStringLiteral("120.00");
    QTest::newRow("multiplier 4, 1000 ms") << 4 << 1000 << QStringLiteral("240.00");
    QTest::newRow("largest: multiplier 99, 1 ms") << 99 << 1 << QStringLiteral("5940000.00");
    // Tick differences are signed, so presses more than 2^31 ms apart give a negative interval.
    // The minus sign takes the place of the filling space.
    QTest::newRow("negative: over half the wrap apart") << 1 << -8000 << QStringLiteral("-7.50");
    QTest::newRow("negative half goes away from zero") << 1 << -19200 << QStringLiteral("-3.13");
    QTest::newRow("largest negative") << 99 << -1 << QStringLiteral("-5940000.00");
    // 60000 / 2147483647 is about 0.00003 and disappears in two decimals.
    QTest::newRow("longest interval rounds to zero")
        << 1 << std::numeric_limits<std::int32_t>::max() << QStringLiteral(" 0.00");
    // 5940000 / -2147483648 is about -0.003. The text has to lose the sign as well as the digits,
    // so that "-0.00" is never shown.
    QTest::newRow("most negative rounds to zero, no sign")
        << 99 << std::numeric_limits<std::int32_t>::min() << QStringLiteral(" 0.00");
}

void TestTempoRules::tapTempoText()
{
    QFETCH(int, multiplier);
    QFETCH(int, interval);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(TempoText(TapTempo(multiplier, interval))), text);
}

void TestTempoRules::tempoTextRounding_data()
{
    QTest::addColumn<long double>("tempo");
    QTest::addColumn<QString>("text");
    // The hundredths round up to 100 and must be carried over: 9.996 becomes 10.00, which fills
    // five characters and needs no space.
    QTest::newRow("carry into the whole part") << 9.996L << QStringLiteral("10.00");
    QTest::newRow("carry into a new digit") << 999.996L << QStringLiteral("1000.00");
    // 0.125 is held exactly in binary, so the rounding of a true half is tested. The next row lies
    // just under it and must go down.
    QTest::newRow("an exact half of a hundredth") << 0.125L << QStringLiteral(" 0.13");
    QTest::newRow("just below a half") << 0.12499999L << QStringLiteral(" 0.12");
    QTest::newRow("zero") << 0.0L << QStringLiteral(" 0.00");
    QTest::newRow("negative, 5 characters") << -7.5L << QStringLiteral("-7.50");
    // 1e20 is larger than any 64-bit integer, so the whole part must not be passed through one.
    QTest::newRow("very large, not cut") << 1e20L << QStringLiteral("100000000000000000000.00");
}

void TestTempoRules::tempoTextRounding()
{
    QFETCH(long double, tempo);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(TempoText(tempo)), text);
}

void TestTempoRules::tapTempoIsExtendedPrecision()
{
    // 60000 / 7 in double precision differs from the extended quotient in its last bits.
    QCOMPARE(TapTempo(1, 7), 60000.0L / 7.0L);
    // Holds only where long double is wider than double. With equal widths both quotients would be
    // the same number.
    QVERIFY(TapTempo(1, 7) != static_cast<long double>(60000.0 / 7.0));
}

// Only 1 takes the singular. 2 is the first plural and 99 the top of the page's multiplier range.
void TestTempoRules::countLabel()
{
    QCOMPARE(CountLabelCaption(1), CountCaption::Count);
    QCOMPARE(CountLabelCaption(2), CountCaption::Counts);
    QCOMPARE(CountLabelCaption(99), CountCaption::Counts);
}

// totals lists every total shown and tempos every tempo shown. A script with no tempo at some
// press has a shorter tempos list.
void TestTempoRules::tapCounter_data()
{
    QTest::addColumn<quint32>("startTick");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("totals");
    QTest::addColumn<QStringList>("tempos");
    // Script: "p" a press, "+N" N ms pass, "xN" multiplier N, "t" the metronome's tempo changes.
    QTest::newRow("500 ms apart") << 1000u << QStringLiteral("p +500 p +500 p")
                                  << QList<int> { 1, 2, 3 }
                                  << QStringList { QStringLiteral("120.00"),
                                         QStringLiteral("120.00") };
    // Every press adds the multiplier, the first one too, so the totals run 4, 8, 12. The tempo is
    // 4 * 60000 / 1000.
    QTest::newRow("multiplier 4, 1000 ms apart")
        << 1000u << QStringLiteral("x4 p +1000 p +1000 p") << QList<int> { 4, 8, 12 }
        << QStringList { QStringLiteral("240.00"), QStringLiteral("240.00") };
    // The press 250 ms after the change counts 3 but shows no tempo. The next one measures from
    // it: 60000 / 250 = 240.00.
    QTest::newRow("tempo change between presses")
        << 1000u << QStringLiteral("p +500 p t +250 p +250 p") << QList<int> { 1, 2, 3, 4 }
        << QStringList { QStringLiteral("120.00"), QStringLiteral("240.00") };
    // The first press adds 1 and the second adds 2, giving 3. The interval is valued with the new
    // multiplier: 2 * 60000 / 1000 = 120.00.
    QTest::newRow("multiplier read at the press that ends the interval")
        << 1000u << QStringLiteral("p x2 +1000 p") << QList<int> { 1, 3 }
        << QStringList { QStringLiteral("120.00") };
    // An interval of 0 has no tempo and would be a division by zero. The press still counts, and
    // the next interval starts at it.
    QTest::newRow("same tick: counts, no tempo, becomes the previous press")
        << 1000u << QStringLiteral("p +500 p p +1000 p") << QList<int> { 1, 2, 3, 4 }
        << QStringList { QStringLiteral("120.00"), QStringLiteral("60.00") };
    // The start lies 256 ms below 2^32, so the second press has tick 244, and the difference is
    // still 500.
    QTest::newRow("across the wrap of 2^32")
        << 0xFFFFFF00u << QStringLiteral("p +500 p") << QList<int> { 1, 2 }
        << QStringList { QStringLiteral("120.00") };
    // The start lies 256 ms below 2^31. Read as signed, the second tick is negative, yet the
    // interval must be 8000.
    QTest::newRow("across the sign change of the tick")
        << 0x7FFFFF00u << QStringLiteral("p +8000 p") << QList<int> { 1, 2 }
        << QStringList { QStringLiteral(" 7.50") };
    // Tick 0 is an ordinary time and cannot stand for "no press yet". The state must record that
    // separately.
    QTest::newRow("a press at tick 0 is a previous press")
        << 0u << QStringLiteral("p +700 p") << QList<int> { 1, 2 }
        << QStringList { QStringLiteral("85.71") };
}

void TestTempoRules::tapCounter()
{
    QFETCH(quint32, startTick);
    QFETCH(QString, script);
    QFETCH(QList<int>, totals);
    QFETCH(QStringList, tempos);
    FakeTapView view(startTick);
    TapCounterState state;
    for (const QString& step : script.split(QLatin1Char(' '))) {
        if (step == QLatin1String("p")) {
            // The display work of a press is not part of the next interval.
            const std::uint32_t pressedAt = view.tick;
            TapCounterBeat(view, state);
            // The stored tick must be the one from before the display writes, which by now have
            // moved view.tick on by 7 or 14 ms.
            QCOMPARE(state.BeatTick, static_cast<std::int32_t>(pressedAt));
            // Puts the tick back so that "+500" means 500 ms between presses. Otherwise the
            // interval after a press that wrote both displays would be 514.
            view.tick = pressedAt;
        } else if (step == QLatin1String("t")) {
            TapCounterTempoChanged(state);
        } else if (step.startsWith(QLatin1Char('+'))) {
            view.tick += step.mid(1).toUInt();
        } else if (step.startsWith(QLatin1Char('x'))) {
            view.counts = step.mid(1).toInt();
        } else {
            QFAIL("unknown step");
        }
    }
    // Whole lists are compared, so a display write too many fails the test as well as a wrong or
    // missing one.
    QCOMPARE(view.totals, totals);
    QCOMPARE(view.tempos, tempos);
}

void TestTempoRules::beatInterval_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("interval");
    QTest::newRow("60") << 60 << 1000;
    QTest::newRow("100") << 100 << 600;
    QTest::newRow("120") << 120 << 500;
    // 60000 / 7 is 8571.43, and the fraction is cut off.
    QTest::newRow("7: the remainder is dropped") << 7 << 8571;
    QTest::newRow("300") << 300 << 200;
    QTest::newRow("1") << 1 << 60000;
    // The number is brought into 1 to 300 before the division, so 0 acts as 1 and cannot divide by
    // zero.
    QTest::newRow("typed 0: the bottom end") << 0 << 60000;
    QTest::newRow("typed negative: the bottom end") << -40 << 60000;
    QTest::newRow("typed 301: the top end") << 301 << 200;
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << 60000;
    QTest::newRow("largest") << std::numeric_limits<int>::max() << 200;
}

void TestTempoRules::beatInterval()
{
    QFETCH(int, shown);
    QFETCH(int, interval);
    QCOMPARE(int(BeatIntervalMs(shown)), interval);
}

// beepTimes holds the times the beeps are placed at and heardAt the fake times their handlers ran.
// They are equal in each row, also where a beat was held back by a stop.
void TestTempoRules::metronome_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<long long>>("beepTimes");
    QTest::addColumn<QList<long long>>("heardAt");
    // Script of "T:word" steps at fake time T ms: "start"/"stop" (a click on the button),
    // "tempo=N" (the number the field shows), "beat" (the clock reaches T: one more beat).
    QTest::newRow("first beat 1000 ms after the first Start, whatever the tempo")
        << QStringLiteral("0:tempo=300 0:start 1000:beat 1200:beat 1400:beat")
        << QList<long long> { 1000, 1200, 1400 } << QList<long long> { 1000, 1200, 1400 };
    // The beat at 1000 has already set a wait of 1000 ms. The change at 1300 is first read by the
    // beat at 2000, and the waits after it are 500 ms.
    QTest::newRow("60 changed to 120 while running: the next beat still after 1000 ms")
        << QStringLiteral("0:start 1000:beat 1300:tempo=120 2000:beat 2500:beat 3000:beat")
        << QList<long long> { 1000, 2000, 2500, 3000 }
        << QList<long long> { 1000, 2000, 2500, 3000 };
    // Stop and start both fall inside the wait from 1000 to 2000, so its end does not move.
    QTest::newRow("Start again before the interrupted wait ends: at its end")
        << QStringLiteral("0:start 1000:beat 1400:stop 1700:start 2000:beat 3000:beat")
        << QList<long long> { 1000, 2000, 3000 } << QList<long long> { 1000, 2000, 3000 };
    // The wait ends at 2000 while the metronome is stopped. The beat comes with the start at 2300,
    // and the next wait is counted from there, to 3300.
    QTest::newRow("Start again after it: at once, placed when it was let go")
        << QStringLiteral("0:start 1000:beat 1400:stop 2300:start 2300:beat 3300:beat")
        << QList<long long> { 1000, 2300, 3300 } << QList<long long> { 1000, 2300, 3300 };
    QTest::newRow("a typed 0 keeps a beat a minute")
        << QStringLiteral("0:tempo=0 0:start 1000:beat 61000:beat")
        << QList<long long> { 1000, 61000 } << QList<long long> { 1000, 61000 };
    // The first wait is 1000 ms whatever the tempo. The next is 60000 / 7 cut to 8571, so the
    // second beat is at 9571.
    QTest::newRow("tempo 7: 8571 ms")
        << QStringLiteral("0:tempo=7 0:start 1000:beat 9571:beat")
        << QList<long long> { 1000, 9571 } << QList<long long> { 1000, 9571 };
}

void TestTempoRules::metronome()
{
    QFETCH(QString, script);
    QFETCH(QList<long long>, beepTimes);
    QFETCH(QList<long long>, heardAt);
    MetronomeRig rig;
    qsizetype beats = 0;
    for (const QString& step : script.split(QLatin1Char(' '))) {
        const long long at = step.section(QLatin1Char(':'), 0, 0).toLongLong();
        // "1300:tempo=120" splits into the time 1300 and the word "tempo=120".
        const QString word = step.section(QLatin1Char(':'), 1);
        // Times are absolute on the fake clock, so steps with the same time leave it where it is.
        // The clock is moved before the step is carried out.
        rig.clock.advanceToMs(at);
        if (word == QLatin1String("start") || word == QLatin1String("stop")) {
            // Start and stop are the same click, and the caption decides which one it is. Checking
            // it first makes sure the script and the rig agree.
            QCOMPARE(rig.caption(),
                word == QLatin1String("start") ? MetronomeCaption::Start : MetronomeCaption::Stop);
            MetronomeStartClick(rig);
            QCOMPARE(rig.timer.Enabled(), word == QLatin1String("start"));
        } else if (word.startsWith(QLatin1String("tempo="))) {
            rig.shown = word.section(QLatin1Char('='), 1).toInt();
        } else if (word == QLatin1String("beat")) {
            ++beats;
            // The tick comes from the timer's worker thread, so the event loop has to run until
            // the beat has been handled, for at most 5 s of real time.
            QTRY_COMPARE_WITH_TIMEOUT(rig.beepTimes.size(), beats, 5000);
            // Each beat must have set the next wait from the number shown at that moment,
            // including numbers that had to be brought into range.
            QCOMPARE(int(rig.timer.Interval()), int(BeatIntervalMs(rig.shown)));
        } else {
            QFAIL("unknown step");
        }
    }
    // No beat comes early: the next one waits for the clock.
    QTest::qWait(20);
    // The complete list is compared after the short wait, so an extra beat that slipped in at any
    // point fails here.
    QCOMPARE(rig.beepTimes, beepTimes);
    QCOMPARE(rig.heardAt, heardAt);
}

// The timer and the waiting macros need an event loop but no windows, so a plain core application
// is enough.
QTEST_GUILESS_MAIN(TestTempoRules)
#include "tst_temporules.moc"
