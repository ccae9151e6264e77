// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of the threaded timer, driven by a clock the test advances: every time below is fake
// time in milliseconds since the timer was created.
#include "components/ThdTimer.h"
#include "components/ThdTimerThread.h"
#include "tests/support/FakeTimerClock.h"

#include <QCoreApplication>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <linux/capability.h>
#include <memory>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

/// Records every delivery, handler or not, at the fake time it happens.
class RecordingTimer final : public TThreadedTimer
{
public:
    // The clock goes to the base class, which runs on it, and is kept here to stamp the
    // deliveries. It must outlive the timer.
    explicit RecordingTimer(FakeTimerClock& clock) : TThreadedTimer(nullptr, clock), m_clock(clock)
    { }

    QList<long long> deliveries;

protected:
    void Timer() override
    {
        // Recorded before the base class runs the handler, because a handler may advance the clock
        // or destroy this timer; after the call m_clock might no longer exist.
        deliveries.append(m_clock.elapsedMs());
        TThreadedTimer::Timer();
    }

private:
    FakeTimerClock& m_clock;
};

// Gives the tests the worker behind a timer, whose phase, pause count and thread id the timer's
// own properties do not show.
const TTimerThread& worker(const TThreadedTimer& timer)
{
    return TTimerThread::of(timer);
}

/// Whether the worker stands where only the test can move it on: asleep having seen the latest
/// time, held by a pause, or waiting for the GUI thread to begin a sleep.
bool settledNow(const TThreadedTimer& timer, const FakeTimerClock& clock)
{
    const TTimerThread& w = worker(timer);
    switch (w.phase()) {
    case WorkerPhase::Starting:
    case WorkerPhase::Resting:
        return true;
    case WorkerPhase::Sleeping:
        // The phase alone is not enough: the worker must also be asleep on the fake clock, or a
        // following advance could come before it has taken up its sleep.
        return clock.asleep();
    case WorkerPhase::Holding:
        // In this phase and in HandingOver the worker stands still only while a pause holds it;
        // otherwise it is about to move on and the caller has to keep polling.
        return w.Suspended();
    case WorkerPhase::HandingOver:
        return w.tickHeld();
    // A delivery in progress always ends by itself, so it never counts as settled.
    case WorkerPhase::Delivering:
        break;
    }
    return false;
}

// Polls a condition the worker thread brings about, for at most 10 s of real time. With
// processEvents false the GUI thread delivers nothing meanwhile, so a tick handed over stays in
// the queue. The condition is tested before the time limit, so a late success still counts.
template<typename Predicate> bool waitFor(Predicate ready, bool processEvents)
{
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        if (processEvents)
            QCoreApplication::processEvents();
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(20us);
    }
}

/// A timer on a fake clock, run by a script of words, each applied at the current fake time:
///   @T        advance to T, stopping at every end of a sleep on the way; @T! advances without
///             letting the GUI thread run, so the tick of a sleep ending at T stays queued
///   late=N    advance by N without letting the GUI thread run (a tick already queued is
///             delivered that much late)
///   on off interval=N priority=P handler nohandler   write that property
///   handler-takes=N handler-stops-at=K handler-sets-interval=N handler-rewrites
///   handler-destroys   assign a handler that also does that (K: on its K-th call)
/// The handler records the fake time of every call in `events`, and the timer's TickTimeNs for it
/// in `tickTimes`.
struct Rig
{
    // Declared before the timer, and so destroyed after it: the timer refers to this clock until
    // its end.
    FakeTimerClock clock;
    std::unique_ptr<RecordingTimer> timer = std::make_unique<RecordingTimer>(clock);
    QList<long long> events;
    QList<long long> tickTimes;
    bool wrongSender = false;
    int takesMs = 0;
    int stopsAtCall = 0;
    int setsInterval = 0;
    bool rewrites = false;
    bool destroys = false;
    // Kept as a member so that scripts can write the very same handler again. It captures this, so
    // the Rig must stay where it was built.
    TNotifyEvent handler = [this](QObject* sender) {
        onTimer(sender);
    };

    // Runs inside the timer's delivery. The fake time and the due time are noted first, because
    // the steps after them may move the clock, change the timer or delete it.
    void onTimer(QObject* sender)
    {
        events.append(clock.elapsedMs());
        // TickTimeNs counts nanoseconds on the steady_clock time line, so the clock's origin is
        // subtracted to get milliseconds since creation, comparable with `events`.
        const auto due
            = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(timer->TickTimeNs()));
        tickTimes.append(
            std::chrono::duration_cast<std::chrono::milliseconds>(due - clock.origin()).count());
        if (sender != timer.get())
            wrongSender = true;
        // Advancing the clock here stands for a handler that works this long: the GUI thread stays
        // busy while fake time passes.
        if (takesMs)
            clock.advance(std::chrono::milliseconds(takesMs));
        // The call was appended above, so the size is the number of this call, counted from 1; the
        // default of 0 never matches.
        if (stopsAtCall == events.size())
            timer->setEnabled(false);
        if (setsInterval)
            timer->setInterval(static_cast<std::uint16_t>(setsInterval));
        if (rewrites)
            timer->setOnTimer(handler);
        // Has to stay the last step, since the other ones use the timer. The fields of Rig remain
        // valid, as the Rig is not part of what is deleted.
        if (destroys)
            timer.reset();
    }

    // Runs events until the worker can go no further without the test. A timer destroyed by its
    // handler counts as settled, or the wait would run into its limit.
    bool settle()
    {
        return waitFor([this] { return !timer || settledNow(*timer, clock); }, true);
    }

    // Moves the fake time to a target in stages, so that each tick on the way is delivered at its
    // own time. With an interval of 1000, @2500 stops at 1000 and 2000 and then goes to 2500; one
    // jump would deliver the first tick at 2500.
    bool advanceTo(long long to, bool queueLastTick)
    {
        for (;;) {
            if (!settle())
                return false;
            if (!timer)
                break;
            const auto end = clock.pendingDeadlineMs();
            // No sleep ends on the way any more: there is none, it ends after the target, or the
            // worker is not in a sleep that could lead to a tick.
            if (!end || *end > to || worker(*timer).phase() != WorkerPhase::Sleeping)
                break;
            // The last advance is left to the code below the loop, because another round would
            // settle and so deliver the tick that has to stay queued.
            if (queueLastTick && *end == to)
                break;
            clock.advanceToMs(*end);
        }
        clock.advanceToMs(to);
        if (!queueLastTick)
            return settle();
        // Waits for the worker to hand over its tick, without running events. The script must
        // therefore name the exact end of a sleep; at another time no tick is handed over and the
        // wait fails.
        return waitFor(
            [this] { return worker(*timer).phase() == WorkerPhase::HandingOver; }, false);
    }

    // Carries out one word of the script. The result is false if the timer does not settle or the
    // word is unknown, so a misspelled step fails the test instead of being skipped.
    bool run(const QString& word)
    {
        const QString value = word.section(QLatin1Char('='), 1);
        if (word.startsWith(QLatin1Char('@'))) {
            const bool queue = word.endsWith(QLatin1Char('!'));
            // For "@1000!" the size is 6, so mid(1, 4) gives 1000; without the mark, -1 takes
            // everything after the @.
            return advanceTo(word.mid(1, queue ? word.size() - 2 : -1).toLongLong(), queue);
        }
        if (word.startsWith(QLatin1String("late="))) {
            clock.advance(std::chrono::milliseconds(value.toLongLong()));
            // Returns without settling, because settling runs events and would deliver the queued
            // tick before the test is ready for it.
            return true;
        }
        if (word == QLatin1String("on") || word == QLatin1String("off")) {
            timer->setEnabled(word == QLatin1String("on"));
        } else if (word.startsWith(QLatin1String("interval="))) {
            timer->setInterval(static_cast<std::uint16_t>(value.toUInt()));
        } else if (word.startsWith(QLatin1String("priority="))) {
            // Only "higher" is told apart; any other value writes tpNormal.
            timer->setThreadPriority(value == QLatin1String("higher") ? TThreadPriority::tpHigher
                                                                      : TThreadPriority::tpNormal);
        } else if (word == QLatin1String("nohandler")) {
            timer->setOnTimer({});
        } else if (word.startsWith(QLatin1String("handler"))) {
            // Options stay set for the rest of the script, and each of these words also assigns
            // the handler. The plain word "handler" changes no option.
            if (word.startsWith(QLatin1String("handler-takes=")))
                takesMs = value.toInt();
            else if (word.startsWith(QLatin1String("handler-stops-at=")))
                stopsAtCall = value.toInt();
            else if (word.startsWith(QLatin1String("handler-sets-interval=")))
                setsInterval = value.toInt();
            else if (word == QLatin1String("handler-rewrites"))
                rewrites = true;
            else if (word == QLatin1String("handler-destroys"))
                destroys = true;
            else if (word != QLatin1String("handler"))
                return false;
            // Written even if this handler is already assigned, since the effect of such a
            // repeated write is itself under test.
            timer->setOnTimer(handler);
        } else {
            return false;
        }
        // Every property write is followed by settling, so the next word starts from a worker that
        // stands still.
        return settle();
    }

    bool runScript(const QString& script)
    {
        const QStringList words = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            if (!run(word)) {
                qWarning("step %s did not settle", qPrintable(word));
                return false;
            }
        }
        return true;
    }
};

using Times = QList<long long>;

/// Whether this process may lower a thread's nice value (CAP_SYS_NICE or RLIMIT_NICE).
bool mayRaisePriority()
{
    bool allowed = false;
    // On Linux the nice value belongs to a thread, and 0 means the calling one. The change
    // therefore stays in the probe and ends with it. A new thread inherits its creator's
    // capabilities, so the answer holds for the caller, also inside WithoutSysNice.
    std::thread probe([&allowed] {
        // getpriority may rightly return -1, so only errno tells an error from a value, and it has
        // to be cleared first.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        // At -20 the kernel would clamp the lower value and report success, which would prove
        // nothing.
        allowed = errno == 0 && nice > -20 && setpriority(PRIO_PROCESS, 0, nice - 1) == 0;
    });
    probe.join();
    return allowed;
}

int niceOf(pid_t tid)
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    // 1000 lies outside the nice range of -20 to 19, so a failed read cannot pass for a real
    // value.
    return errno == 0 ? nice : 1000;
}

/// Clears CAP_SYS_NICE from the calling thread's effective set for its lifetime; capabilities
/// are per thread, so only this (GUI) thread loses it.
class WithoutSysNice
{
public:
    WithoutSysNice()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        // Capabilities are spread over two 32-bit words, and CAP_TO_INDEX picks the right one.
        // Only the effective bit is cleared; the permitted bit stays, which is what allows the
        // destructor to set the effective one again.
        reduced[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        m_restore = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutSysNice()
    {
        // Restores only after a successful change; if a call in the constructor failed, nothing
        // was altered.
        if (m_restore)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the capabilities a second time, at the end of its own life.
    WithoutSysNice(const WithoutSysNice&) = delete;
    WithoutSysNice& operator=(const WithoutSysNice&) = delete;

private:
    // Pid 0 means the calling thread, so the object must be destroyed on the thread that created
    // it.
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
    bool m_restore = false;
};

} // namespace

// Lets QTest::addColumn and QFETCH carry the type through QVariant; the same holds for the next
// line.
Q_DECLARE_METATYPE(WorkerPhase)
Q_DECLARE_METATYPE(TThreadPriority)

class TestThdTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void neverWrittenDeliversToNobody();
    void timingRules_data();
    void timingRules();
    void tickTimeIsWhenTheTickWasDue_data();
    void tickTimeIsWhenTheTickWasDue();
    void writesThatChangeNothing_data();
    void writesThatChangeNothing();
    void sleepUsesTheIntervalCopyWhenItBegins();
    void destruction_data();
    void destruction();
    void destroyedByItsOwnHandler();
    void priority_data();
    void priority();
    void priorityTheProcessMayNotTakeIsIgnored();
};

void TestThdTimer::construction()
{
    Rig rig;
    QCOMPARE(rig.timer->Enabled(), true);
    QCOMPARE(rig.timer->Interval(), std::uint16_t(1000));
    QVERIFY(!rig.timer->OnTimer());
    QCOMPARE(rig.timer->ThreadPriority(), TThreadPriority::tpNormal);
    QVERIFY(!worker(*rig.timer).Suspended());
    // The worker runs from creation: its first sleep of 1000 ms begins once events are processed.
    QVERIFY(rig.settle());
    QCOMPARE(worker(*rig.timer).phase(), WorkerPhase::Sleeping);
    QCOMPARE(rig.clock.pendingDeadlineMs(), std::optional<long long>(1000));
}

// Without a handler the timer still ticks. The deliveries are seen by the Timer override, while
// `events`, filled only by a handler, stays empty.
void TestThdTimer::neverWrittenDeliversToNobody()
{
    Rig rig;
    QVERIFY(rig.runScript(QStringLiteral("@3500")));
    QCOMPARE(rig.timer->deliveries, Times({ 1000, 2000, 3000 }));
    QVERIFY(rig.events.isEmpty());
}

// Each row is a script for Rig and the fake times at which its handler must have been called by
// the end of it. Settling after every step makes the times exact, so the test compares whole
// lists.
void TestThdTimer::timingRules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Times>("ticks");

    QTest::newRow("handler at once: first tick one interval after creation")
        << "handler @999 @2500" << Times { 1000, 2000 };
    // The first sleep would have ended at 1000, but the pause lasts until 3000. The tick due is
    // delivered then, and sleeps of 500 follow.
    QTest::newRow("interval 0 keeps it paused; 500 goes on with the sleep it was paused in")
        << "handler @300 interval=0 @3000 interval=500 @4100" << Times { 3000, 3500, 4000 };
    // No sleep has begun when the pause starts, so none is overdue at 5000: a full 500 ms pass
    // first.
    QTest::newRow("interval 0 before the first sleep")
        << "interval=0 handler @5000 interval=500 @6000" << Times { 5500, 6000 };
    // The sleep from 1000 to 2000 runs out while no handler is assigned, so its tick comes as soon
    // as one is given back at 3000.
    QTest::newRow("handler removed, given back after the sleep's end")
        << "handler @1500 nohandler @3000 handler @4000" << Times { 1000, 3000, 4000 };
    QTest::newRow("handler removed, given back before the sleep's end")
        << "handler @1500 nohandler @1800 handler @3000" << Times { 1000, 2000, 3000 };
    // The sleep under way still ends at 1000; only the ones after it last 200.
    QTest::newRow("interval 1000 to 200 mid-sleep: the sleep keeps its end")
        << "handler @500 interval=200 @1800" << Times { 1000, 1200, 1400, 1600, 1800 };
    // The next sleep begins when the handler returns: 1000 + 300 + 1000 = 2300.
    QTest::newRow("handler of 300 ms: ticks every 1300 ms")
        << "handler-takes=300 @4000" << Times { 1000, 2300, 3600 };
    QTest::newRow("handler longer than the interval: no overlap, no queue")
        << "interval=200 handler-takes=500 @2500" << Times { 200, 900, 1600, 2300 };
    // Disabled inside the handler, the worker begins no new sleep, so enabling at 6000 starts a
    // full interval. The stop matches the first call only, and 8000 follows as usual.
    QTest::newRow("disabled in its own handler, enabled 5 s later")
        << "handler-stops-at=1 @6000 on @8000" << Times { 1000, 7000, 8000 };
    QTest::newRow("disabled mid-sleep, enabled after the sleep's end: ticks at once")
        << "handler @500 off @1500 on @2600" << Times { 1500, 2500 };
    QTest::newRow("disabled mid-sleep, enabled before the sleep's end: ticks at the end")
        << "handler @500 off @800 on @2000" << Times { 1000, 2000 };
    QTest::newRow("disabled at creation: first start ticks one interval later")
        << "off handler @5000 on @7000" << Times { 6000, 7000 };
    // The handler writes 250 at 1000, before the next sleep begins, so that sleep already ends at
    // 1250.
    QTest::newRow("interval written in the handler applies to the next sleep")
        << "handler-sets-interval=250 @1600" << Times { 1000, 1250, 1500 };
    QTest::newRow("OnTimer written in its own handler")
        << "handler-rewrites @3000" << Times { 1000, 2000, 3000 };
    QTest::newRow("OnTimer written again mid-sleep")
        << "handler @500 handler @2000" << Times { 1000, 2000 };
    QTest::newRow("priority written mid-sleep")
        << "handler @500 priority=higher @2000" << Times { 1000, 2000 };
    // The tick is in the queue when the timer is disabled. It is neither delivered nor lost but
    // waits for the enabling at 5000, and the next sleep counts from there.
    QTest::newRow("tick queued when disabled is held, delivered on enabling")
        << "handler @1000! off @5000 on @6000" << Times { 5000, 6000 };
    QTest::newRow("tick queued when disabled and enabled before it ran")
        << "handler @1000! off on @2000" << Times { 1000, 2000 };
}

void TestThdTimer::timingRules()
{
    QFETCH(QString, script);
    QFETCH(Times, ticks);

    Rig rig;
    QVERIFY(rig.runScript(script));
    QCOMPARE(rig.events, ticks);
    // The handler must be called with the timer itself as sender, in every row.
    QVERIFY(!rig.wrongSender);
}

// Compares when a handler ran with the time the timer says the tick was due. The two differ only
// when the delivery is late for another reason than a pause.
void TestThdTimer::tickTimeIsWhenTheTickWasDue_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Times>("ticks");
    QTest::addColumn<Times>("due");

    // The sleep ends at 1000 and the GUI thread gets to the tick at 1040: the due time stays 1000.
    QTest::newRow("delivered late: the end of its sleep")
        << "handler @1000! late=40 @1500" << Times { 1040 } << Times { 1000 };
    // The first handler ends at 1030, so the second sleep ends at 2030. The due times follow the
    // actual sleeps and not a fixed grid of 1000.
    QTest::newRow("handler of 30 ms: each sleep's own end")
        << "handler-takes=30 @2100" << Times { 1000, 2030 } << Times { 1000, 2030 };
    QTest::newRow("enabled before the sleep's end: that end")
        << "handler @500 off @800 on @2000" << Times { 1000, 2000 } << Times { 1000, 2000 };
    // The sleep ended at 1000 during the pause, yet the due time is 1500, when the pause ended.
    QTest::newRow("enabled after the sleep's end: the moment it was let go")
        << "handler @500 off @1500 on @2600" << Times { 1500, 2500 } << Times { 1500, 2500 };
    QTest::newRow("queued tick held by a pause: the moment it was let go")
        << "handler @1000! off @5000 on @6000" << Times { 5000, 6000 } << Times { 5000, 6000 };
    QTest::newRow("queued tick enabled again before it ran: the end of its sleep")
        << "handler @1000! off on @2000" << Times { 1000, 2000 } << Times { 1000, 2000 };
}

void TestThdTimer::tickTimeIsWhenTheTickWasDue()
{
    QFETCH(QString, script);
    QFETCH(Times, ticks);
    QFETCH(Times, due);

    Rig rig;
    QVERIFY(rig.runScript(script));
    QCOMPARE(rig.events, ticks);
    QCOMPARE(rig.tickTimes, due);
}

// Each row writes one property in the middle of a sleep, then gives how many pauses the worker
// goes through for it and whether it is running afterwards. Writing a value that is already set
// must cost no pause; the handler is the exception.
void TestThdTimer::writesThatChangeNothing_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<bool>("running");

    QTest::newRow("Enabled True again") << "on" << 0 << true;
    QTest::newRow("Interval 1000 again") << "interval=1000" << 0 << true;
    QTest::newRow("ThreadPriority tpNormal again") << "priority=normal" << 0 << true;
    QTest::newRow("OnTimer, same handler: always passes a pause") << "handler" << 1 << true;
    QTest::newRow("Interval 200") << "interval=200" << 1 << true;
    QTest::newRow("Enabled False") << "off" << 1 << false;
    QTest::newRow("OnTimer unassigned") << "nohandler" << 1 << false;
}

void TestThdTimer::writesThatChangeNothing()
{
    QFETCH(QString, write);
    QFETCH(int, pauses);
    QFETCH(bool, running);

    Rig rig;
    QVERIFY(rig.runScript(QStringLiteral("handler @500")));
    // The setup pauses the worker as well, when it assigns the handler, so only the difference
    // counts.
    const std::uint64_t pausesBefore = worker(*rig.timer).pauseCount();
    const auto sleepsBefore = rig.clock.sleeps().size();
    QVERIFY(rig.run(write));
    QCOMPARE(worker(*rig.timer).pauseCount() - pausesBefore, std::uint64_t(pauses));
    QCOMPARE(worker(*rig.timer).Suspended(), !running);
    QCOMPARE(rig.clock.sleeps().size(), sleepsBefore); // the sleep in progress is not restarted
    QVERIFY(rig.runScript(QStringLiteral("@1000")));
    // The sleep began at 0 with 1000 ms. Even with an interval of 200 written at 500, the first
    // tick comes at 1000.
    QCOMPARE(rig.events, running ? Times { 1000 } : Times {});
}

void TestThdTimer::sleepUsesTheIntervalCopyWhenItBegins()
{
    Rig rig;
    QVERIFY(rig.runScript(QStringLiteral("off interval=300 interval=700 handler on @1500")));
    const auto sleeps = rig.clock.sleeps();
    // By 1500 the sleeps from 0 and from 700 are over and the one from 1400 is under way. All
    // three must last 700, so neither the initial 1000 nor the 300 was ever used.
    QCOMPARE(sleeps.size(), std::size_t(3));
    for (const auto& sleep : sleeps)
        QCOMPARE(sleep.end - sleep.begin, std::chrono::steady_clock::duration(700ms));
    QCOMPARE(rig.events, Times({ 700, 1400 }));
}

// Each script brings the worker into one of the phases a destructor may meet it in, with the ticks
// delivered until then.
void TestThdTimer::destruction_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<WorkerPhase>("phase");
    QTest::addColumn<Times>("ticks");

    QTest::newRow("starting") << "off" << WorkerPhase::Starting << Times {};
    QTest::newRow("sleeping") << "handler @1500" << WorkerPhase::Sleeping << Times { 1000 };
    // Disabled at 500, the worker still sleeps until 1000 and then holds its tick back.
    QTest::newRow("holding after its sleep")
        << "handler @500 off @1500" << WorkerPhase::Holding << Times {};
    QTest::newRow("tick queued") << "handler @1000!" << WorkerPhase::HandingOver << Times {};
    QTest::newRow("tick held") << "handler @1000! off" << WorkerPhase::HandingOver << Times {};
    QTest::newRow("resting after disabling itself")
        << "handler-stops-at=1 @1500" << WorkerPhase::Resting << Times { 1000 };
}

void TestThdTimer::destruction()
{
    QFETCH(QString, script);
    QFETCH(WorkerPhase, phase);
    QFETCH(Times, ticks);

    Rig rig;
    QVERIFY(rig.runScript(script));
    // Confirms that the script reached the phase the row is about; otherwise the row would pass
    // without testing it.
    QCOMPARE(worker(*rig.timer).phase(), phase);
    const auto before = std::chrono::steady_clock::now();
    rig.timer.reset();
    // No fake time passed: a destructor that waited for a sleep or the GUI thread would hang.
    QVERIFY(std::chrono::steady_clock::now() - before < 5s);
    // Gives a leftover sleep or a queued tick the chance to reach the handler after the timer is
    // gone; `events` must not grow.
    rig.clock.advance(10s);
    QCoreApplication::processEvents();
    QCOMPARE(rig.events, ticks);
}

void TestThdTimer::destroyedByItsOwnHandler()
{
    Rig rig;
    // The handler deletes the timer while its delivery is still on the stack. The script goes on
    // to its end, because Rig accepts a missing timer.
    QVERIFY(rig.runScript(QStringLiteral("handler-destroys @1000")));
    QVERIFY(!rig.timer);
    rig.clock.advance(10s);
    QCoreApplication::processEvents();
    QCOMPARE(rig.events, Times({ 1000 }));
}

// The offsets are relative to the nice value the worker starts with. A negative one raises the
// priority, which Linux allows only with a privilege.
void TestThdTimer::priority_data()
{
    QTest::addColumn<TThreadPriority>("level");
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("niceOffset");
    QTest::addColumn<bool>("needsPrivilege");

    // Under SCHED_IDLE the test does not compare nice values, so the offset of 0 is not checked.
    QTest::newRow("tpIdle") << TThreadPriority::tpIdle << SCHED_IDLE << 0 << false;
    QTest::newRow("tpLowest") << TThreadPriority::tpLowest << SCHED_OTHER << 10 << false;
    QTest::newRow("tpLower") << TThreadPriority::tpLower << SCHED_OTHER << 5 << false;
    QTest::newRow("tpHigher") << TThreadPriority::tpHigher << SCHED_OTHER << -5 << true;
    QTest::newRow("tpHighest") << TThreadPriority::tpHighest << SCHED_OTHER << -10 << true;
    QTest::newRow("tpTimeCritical")
        << TThreadPriority::tpTimeCritical << SCHED_OTHER << -15 << true;
}

void TestThdTimer::priority()
{
    QFETCH(TThreadPriority, level);
    QFETCH(int, policy);
    QFETCH(int, niceOffset);
    QFETCH(bool, needsPrivilege);
    if (needsPrivilege && !mayRaisePriority())
        QSKIP("this process may not raise a thread's priority");

    Rig rig;
    // The id is 0 until the worker has made it known, and 0 would mean the calling thread in the
    // system calls below.
    QVERIFY(waitFor([&] { return worker(*rig.timer).threadId() != 0; }, true));
    const pid_t tid = worker(*rig.timer).threadId();
    // Read instead of assumed to be 0, since the whole test may have been started with another
    // nice value.
    const int base = niceOf(tid);
    QCOMPARE(sched_getscheduler(tid), SCHED_OTHER);

    rig.timer->setThreadPriority(level);
    QCOMPARE(rig.timer->ThreadPriority(), level);
    QCOMPARE(sched_getscheduler(tid), policy);
    if (policy == SCHED_OTHER)
        QCOMPARE(niceOf(tid), base + niceOffset);

    // And back to normal. Leaving a raised nice value or SCHED_IDLE needs the privilege too.
    if ((niceOffset > 0 || policy == SCHED_IDLE) && !mayRaisePriority())
        return;
    rig.timer->setThreadPriority(TThreadPriority::tpNormal);
    QCOMPARE(sched_getscheduler(tid), SCHED_OTHER);
    // Normal must lead back to the value the worker started with, not to a nice value of 0.
    QCOMPARE(niceOf(tid), base);
}

void TestThdTimer::priorityTheProcessMayNotTakeIsIgnored()
{
    Rig rig;
    QVERIFY(waitFor([&] { return worker(*rig.timer).threadId() != 0; }, true));
    const pid_t tid = worker(*rig.timer).threadId();
    const int base = niceOf(tid);
    {
        WithoutSysNice unprivileged;
        // A sufficient RLIMIT_NICE allows raising without the capability; the kernel would then
        // accept the change and there would be no refusal to test.
        if (mayRaisePriority())
            QSKIP("this process may raise priorities even without CAP_SYS_NICE");
        // Written from the GUI thread while it lacks the capability, so the kernel refuses the
        // change. The scope ends right after it and gives the capability back.
        rig.timer->setThreadPriority(TThreadPriority::tpTimeCritical);
    }
    // The property keeps the value written although the thread's nice value did not move, so
    // reading it tells what was asked for and not what the kernel granted.
    QCOMPARE(rig.timer->ThreadPriority(), TThreadPriority::tpTimeCritical);
    QCOMPARE(niceOf(tid), base);
    // After a refused priority the worker must go on ticking at its usual times.
    QVERIFY(rig.runScript(QStringLiteral("handler @2000")));
    QCOMPARE(rig.events, Times({ 1000, 2000 }));
}

// A QCoreApplication is required, because ticks reach the timer through the event queue that Rig
// processes.
QTEST_GUILESS_MAIN(TestThdTimer)
#include "tst_thdtimer.moc"
