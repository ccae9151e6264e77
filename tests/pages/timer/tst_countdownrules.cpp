// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TimeText.h"
#include "pages/timer/CountdownRules.h"

#include <QStringList>
#include <QTest>
#include <functional>

namespace {

/// The page's controls reduced to their values; records what the rules show.
class FakeView final : public CountdownView
{
public:
    TimerFields fieldValues;
    RepeatMode mode = RepeatMode::RunOnce;
    int count = 1;
    bool alarm = true;
    // Stands in for the one-second timer: the rules switch it through `setRunning()`, and the tick
    // loops read it to know when a run has ended.
    bool timerEnabled = false;
    StartCaption shownCaption = StartCaption::Start;
    bool startEnabled = false;
    bool timesUpShown = false;
    bool timerPageInFront = false;
    int alerts = 0;
    // Keeps each shown text in order, so a test can check the whole sequence as well as the last
    // value.
    QStringList displays;
    // Lets a test call back into the rules while an alert is still in progress. Left empty by
    // default, so `alert()` tests it first: calling an empty `std::function` throws.
    std::function<void()> duringAlert;

    TimerFields fields() const override { return fieldValues; }
    RepeatMode repeatMode() const override { return mode; }
    int runCount() const override { return count; }
    // Writing the count also moves the mode, as a side effect the rules have to live with: a write
    // made under `Repeat` would turn the run into a counted one.
    void setRunCount(int value) override
    {
        count = value;
        // The run-count field's change handler checks "Run", which is checked already.
        mode = RepeatMode::RunXTimes;
    }
    bool showAlarm() const override { return alarm; }
    bool running() const override { return timerEnabled; }
    void setRunning(bool value) override { timerEnabled = value; }
    StartCaption caption() const override { return shownCaption; }
    void setCaption(StartCaption value) override { shownCaption = value; }
    void setStartEnabled(bool value) override { startEnabled = value; }
    void showCountdown(std::int32_t seconds) override { displays << CountdownText(seconds); }
    void showTimesUp(bool shown) override { timesUpShown = shown; }
    void alert() override
    {
        ++alerts;
        if (duringAlert)
            duringAlert();
    }
    void showTimerPage() override { timerPageInFront = true; }
};

/// A countdown driven by a test: ticks come only when the test delivers them, and only while
/// the one-second timer is enabled, as the real timer delivers them.
struct Countdown
{
    FakeView view;
    // Seconds left, kept between calls and handed by reference to start, reset and tick.
    // `setFields()` does not pass it on, so editing the fields leaves a stopped countdown's
    // remainder alone.
    std::int32_t remaining = 0;

    // Goes straight to the rules without looking at `startEnabled`, so a script can press Start
    // even where the page would have the button disabled.
    void start() { CountdownStartClick(view, remaining); }
    void reset() { CountdownReset(view, remaining); }
    // `n` is an upper limit. The timer is checked again before each tick, so asking for 10 on a
    // five-second single run delivers 5.
    void ticks(int n)
    {
        for (int i = 0; i < n && view.timerEnabled; ++i)
            CountdownTick(view, remaining);
    }
    // Sets all three values before the one change notification, so the rules never see a
    // half-edited period.
    void setFields(int h, int m, int s)
    {
        view.fieldValues = { h, m, s };
        CountdownFieldsChanged(view);
    }
};

// Captions are compared as text so that a failed comparison prints readable words.
QString captionText(StartCaption caption)
{
    switch (caption) {
    case StartCaption::Start:
        return QStringLiteral("Start");
    case StartCaption::Stop:
        return QStringLiteral("Stop");
    case StartCaption::OK:
        return QStringLiteral("OK");
    }
    // Reached only by a value outside the enumerators. With no `default` label, compilers can warn
    // when a new caption is not handled above.
    return {};
}

} // namespace

// Qt Test runs each private slot as a test and pairs `scripts_data` with `scripts` by name. Every
// test builds its own `Countdown`, so no state carries over and the order does not matter.
class TestCountdownRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scripts_data();
    void scripts();
    void fiveSecondsOnceWithAlarm();
    void repeatRunsOnBehindTimesUp();
    void runThreeTimes();
    void enablingRuleIgnoresCaption();
    void largestPeriod();
    void clickDuringSirenActsOnShownCaption();
    void zeroPeriodEndsTheRun();
};

void TestCountdownRules::scripts_data()
{
    // Script steps: "fields H M S", "start", "tick N", "reset". Ticks only arrive while running.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("lastDisplay");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("remaining");
    // Start shows 5 and two ticks bring it to 3. The next start acts as Stop, the one after
    // resumes with 3, and the last tick gives 2.
    QTest::newRow("stop at 3 then start: next tick shows 2")
        << QStringLiteral("fields 0 0 5, start, tick 2, start, start, tick 1")
        << QStringLiteral("00 : 00 : 02") << QStringLiteral("Stop") << true << 2;
    // The fields now say one minute, but resuming uses the 3 seconds left over.
    QTest::newRow("stop, change fields, start resumes from 3")
        << QStringLiteral("fields 0 0 5, start, tick 2, start, fields 0 1 0, start")
        << QStringLiteral("00 : 00 : 03") << QStringLiteral("Stop") << true << 3;
    QTest::newRow("reset while running goes on from the full period")
        << QStringLiteral("fields 0 1 0, start, tick 5, reset") << QStringLiteral("00 : 01 : 00")
        << QStringLiteral("Stop") << true << 60;
    QTest::newRow("reset while idle, then start: no reload")
        << QStringLiteral("fields 0 2 0, reset, start, tick 1") << QStringLiteral("00 : 01 : 59")
        << QStringLiteral("Stop") << true << 119;
    // 9 less two ticks is 7. The zero period must not replace it, and the countdown stays stopped.
    QTest::newRow("reset with zero fields only redisplays")
        << QStringLiteral("fields 0 0 9, start, tick 2, start, fields 0 0 0, reset")
        << QStringLiteral("00 : 00 : 07") << QStringLiteral("Start") << false << 7;
    // An empty `lastDisplay` means that nothing was ever shown.
    QTest::newRow("start with zero fields does nothing")
        << QStringLiteral("fields 0 0 0, start") << QString() << QStringLiteral("Start") << false
        << 0;
}

void TestCountdownRules::scripts()
{
    QFETCH(QString, script);
    QFETCH(QString, lastDisplay);
    QFETCH(QString, caption);
    QFETCH(bool, running);
    QFETCH(int, remaining);
    Countdown countdown;
    countdown.view.alarm = false;
    // Steps are split at exactly a comma and one space, words at one space. A mistyped number is
    // not reported: `toInt()` turns it into 0.
    for (const QString& step : script.split(QStringLiteral(", "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.at(0) == QStringLiteral("fields"))
            countdown.setFields(words.at(1).toInt(), words.at(2).toInt(), words.at(3).toInt());
        else if (words.at(0) == QStringLiteral("start"))
            countdown.start();
        else if (words.at(0) == QStringLiteral("tick"))
            countdown.ticks(words.at(1).toInt());
        else if (words.at(0) == QStringLiteral("reset"))
            countdown.reset();
        else
            QFAIL("unknown step");
    }
    // `last()` must not be called on an empty list, which is what a start that does nothing leaves
    // behind.
    QCOMPARE(countdown.view.displays.isEmpty() ? QString() : countdown.view.displays.last(),
        lastDisplay);
    QCOMPARE(captionText(countdown.view.shownCaption), caption);
    QCOMPARE(countdown.view.timerEnabled, running);
    QCOMPARE(countdown.remaining, remaining);
}

void TestCountdownRules::fiveSecondsOnceWithAlarm()
{
    for (const bool alarm : { true, false }) {
        Countdown countdown;
        countdown.view.alarm = alarm;
        countdown.setFields(0, 0, 5);
        QVERIFY(countdown.view.startEnabled);
        countdown.start();
        countdown.ticks(10);
        // Six texts for five ticks: start shows the full period itself, then each tick adds one.
        QCOMPARE(countdown.view.displays,
            (QStringList { QStringLiteral("00 : 00 : 05"), QStringLiteral("00 : 00 : 04"),
                QStringLiteral("00 : 00 : 03"), QStringLiteral("00 : 00 : 02"),
                QStringLiteral("00 : 00 : 01"), QStringLiteral("00 : 00 : 00") }));
        QVERIFY(!countdown.view.timerEnabled);
        QCOMPARE(countdown.remaining, 0);
        QCOMPARE(countdown.view.alerts, alarm ? 1 : 0);
        QCOMPARE(countdown.view.timesUpShown, alarm);
        QCOMPARE(countdown.view.timerPageInFront, alarm);
        QCOMPARE(captionText(countdown.view.shownCaption),
            alarm ? QStringLiteral("OK") : QStringLiteral("Start"));
        if (alarm) {
            // OK on a stopped countdown: idle again.
            countdown.start();
            QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("Start"));
            QVERIFY(!countdown.view.timesUpShown);
            QVERIFY(!countdown.view.timerEnabled);
        }
    }
}

void TestCountdownRules::repeatRunsOnBehindTimesUp()
{
    Countdown countdown;
    countdown.view.mode = RepeatMode::Repeat;
    countdown.setFields(0, 0, 10);
    countdown.start();
    countdown.ticks(10);
    QCOMPARE(countdown.view.displays.last(), QStringLiteral("00 : 00 : 00"));
    QVERIFY(countdown.view.timerEnabled);
    // The tick that shows zero also reloads the period, so the remainder is already 10 while the
    // display still reads zero.
    QCOMPARE(countdown.remaining, 10);
    QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("OK"));
    countdown.ticks(1);
    // The next period starts from the full period minus one second, never shows 10 again.
    QCOMPARE(countdown.view.displays.last(), QStringLiteral("00 : 00 : 09"));
    countdown.ticks(9);
    // 10 + 1 + 9 ticks make two full periods, hence two alerts, with the first Time's Up never
    // dismissed in between.
    QCOMPARE(countdown.view.alerts, 2);
    QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("OK"));
    // Here the click only puts Time's Up away; the countdown behind it keeps running, so the
    // caption returns to "Stop".
    countdown.start();
    QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("Stop"));
    QVERIFY(countdown.view.timerEnabled);
    QVERIFY(!countdown.view.timesUpShown);
}

void TestCountdownRules::runThreeTimes()
{
    for (const RepeatMode mode : { RepeatMode::RunXTimes, RepeatMode::None }) {
        Countdown countdown;
        countdown.view.alarm = false;
        countdown.view.mode = mode;
        countdown.view.count = 3;
        countdown.setFields(0, 0, 2);
        countdown.start();
        QList<int> counts;
        // The limit of 20 is what ends the loop for `None`, which never stops by itself.
        for (int tick = 0; tick < 20 && countdown.view.timerEnabled; ++tick) {
            // A period lasts two ticks, so even ticks open one. The counted run is sampled at
            // ticks 0, 2 and 4, giving 3, 2, 1, and the field stays at 1 afterwards.
            if (tick % 2 == 0)
                counts << countdown.view.count;
            countdown.ticks(1);
        }
        if (mode == RepeatMode::RunXTimes) {
            QCOMPARE(counts, (QList<int> { 3, 2, 1 }));
            QCOMPARE(countdown.view.count, 1);
            QVERIFY(!countdown.view.timerEnabled);
            QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("Start"));
        } else {
            // No switch checked runs on like "Repeat continuously", the count untouched.
            QVERIFY(countdown.view.timerEnabled);
            QCOMPARE(countdown.view.count, 3);
        }
    }
}

void TestCountdownRules::enablingRuleIgnoresCaption()
{
    Countdown countdown;
    countdown.setFields(0, 0, 30);
    countdown.start();
    countdown.setFields(0, 0, 0);
    QVERIFY(!countdown.view.startEnabled);
    QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("Stop"));
    countdown.setFields(1, 0, 0);
    QVERIFY(countdown.view.startEnabled);
}

void TestCountdownRules::largestPeriod()
{
    Countdown countdown;
    countdown.view.alarm = false;
    countdown.setFields(23, 59, 59);
    countdown.start();
    QCOMPARE(countdown.view.displays.first(), QStringLiteral("23 : 59 : 59"));
    int ticks = 0;
    while (countdown.view.timerEnabled) {
        countdown.ticks(1);
        ++ticks;
    }
    // 23 × 3600 + 59 × 60 + 59 = 86399, one tick per second with none lost or added.
    QCOMPARE(ticks, 86399);
    QCOMPARE(countdown.view.displays.last(), QStringLiteral("00 : 00 : 00"));
}

void TestCountdownRules::clickDuringSirenActsOnShownCaption()
{
    Countdown countdown;
    countdown.setFields(0, 0, 3);
    countdown.start();
    // The stop rule has set "Start" before the siren: a click then starts a new countdown.
    countdown.view.duringAlert = [&] {
        // A failure here leaves only the lambda, skipping the start below, but still marks the
        // test as failed.
        QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("Start"));
        countdown.start();
    };
    countdown.ticks(3);
    QVERIFY(countdown.view.timerEnabled);
    // The new countdown's remainder must survive the rest of the tick that raised the alert.
    QCOMPARE(countdown.remaining, 3);
    // The alert still finishes with the Time's Up display.
    QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("OK"));
    QVERIFY(countdown.view.timesUpShown);
}

void TestCountdownRules::zeroPeriodEndsTheRun()
{
    for (const RepeatMode mode : { RepeatMode::Repeat, RepeatMode::RunXTimes }) {
        Countdown countdown;
        countdown.view.alarm = false;
        countdown.view.mode = mode;
        countdown.view.count = 5;
        countdown.setFields(0, 0, 2);
        countdown.start();
        // Zeroed after the start, so the first period still has its 2 seconds. The run then ends
        // although the mode or the count of 5 would allow more.
        countdown.setFields(0, 0, 0);
        countdown.ticks(10);
        QVERIFY(!countdown.view.timerEnabled);
        QCOMPARE(countdown.remaining, 0);
        QCOMPARE(countdown.view.displays.last(), QStringLiteral("00 : 00 : 00"));
        QCOMPARE(captionText(countdown.view.shownCaption), QStringLiteral("Start"));
    }
}

// No application object is created: ticks are delivered by direct calls, so nothing here needs an
// event loop.
QTEST_APPLESS_MAIN(TestCountdownRules)
#include "tst_countdownrules.moc"
