// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The threaded timer on the real clock: where its ticks run, and its threads under load. Bounds
// are generous; exact timing is the business of the fake-clock tests and of the benchmark.
#include "components/ThdTimer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each test builds its own timer on the stack and lets the event loop deliver the ticks. The
// handlers write to plain locals captured by reference, with no lock, which holds only because
// they run on the same thread as the test body; ticksOnTheGuiThread checks that.
class TestThdTimerRealTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticksOnTheGuiThread();
    void ticksInsideNestedEventProcessing_data();
    void ticksInsideNestedEventProcessing();
    void togglingUnderLoad();
    void createAndDestroyWhileTicking();
};

void TestThdTimerRealTime::ticksOnTheGuiThread()
{
    TThreadedTimer timer(nullptr);
    // Disabled before the interval and handler are set, so that no tick can come before enabledAt
    // is taken.
    timer.setEnabled(false);
    timer.setInterval(50);
    std::vector<Clock::time_point> starts;
    bool otherThread = false;
    bool nested = false;
    bool inHandler = false;
    timer.setOnTimer([&](QObject*) {
        // inHandler is still true here only if the previous call has not returned yet. The
        // findings are gathered in flags and checked at the end, since a QVERIFY inside the lambda
        // would return from the lambda alone.
        nested = nested || inHandler;
        inHandler = true;
        starts.push_back(Clock::now());
        otherThread = otherThread || QThread::currentThread() != qApp->thread();
        std::this_thread::sleep_for(10ms); // the next sleep begins only after this
        inHandler = false;
    });
    // Taken before the timer is enabled, so the measured first delay can come out longer than the
    // real one but not shorter.
    const auto enabledAt = Clock::now();
    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(starts.size() >= 6, 10000);
    timer.setEnabled(false);

    QVERIFY(!otherThread);
    QVERIFY(!nested);
    QVERIFY(starts.front() - enabledAt >= 50ms);
    QVERIFY(starts.front() - enabledAt < 1s);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        // A period runs from start to start: 50 ms of interval plus the 10 ms spent in the handler
        // give at least 60 ms. A timer that counted its interval from the start of the tick would
        // give about 50 ms and fail here.
        const auto period = starts[i] - starts[i - 1];
        QVERIFY2(period >= 60ms && period < 1s,
            qPrintable(QString::number(std::chrono::duration<double, std::milli>(period).count())
                + QStringLiteral(" ms")));
    }
}

void TestThdTimerRealTime::ticksInsideNestedEventProcessing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("nested event loop") << QStringLiteral("loop");
    QTest::newRow("processEvents loop") << QStringLiteral("processEvents");
    QTest::newRow("modal dialog") << QStringLiteral("dialog");
}

void TestThdTimerRealTime::ticksInsideNestedEventProcessing()
{
    QFETCH(QString, kind);

    TThreadedTimer timer(nullptr);
    timer.setInterval(20);
    int ticksInside = 0;
    bool inside = false;
    bool done = false;
    QEventLoop loop;
    QDialog dialog;
    timer.setOnTimer([&](QObject*) {
        // The timer may tick before the single shot below has run; such ticks prove nothing about
        // nested processing and are not counted.
        if (!inside)
            return;
        if (++ticksInside == 3) {
            // Both are ended whatever the row: ending the one that is not running does no harm,
            // and in the processEvents row the count alone ends the loop.
            loop.quit();
            dialog.accept();
        }
    });
    // A handler of another source that keeps the events running, as a modal box does.
    QTimer::singleShot(0, [&] {
        inside = true;
        const auto giveUp = Clock::now() + 10s;
        // Without this timer a row whose ticks never come would sit in exec() for good: the outer
        // wait below cannot time out while the nested call it is dispatching has not returned.
        QTimer safety;
        QObject::connect(&safety, &QTimer::timeout, [&] {
            loop.quit();
            dialog.reject();
        });
        safety.start(10000);
        if (kind == QLatin1String("loop")) {
            loop.exec();
        } else if (kind == QLatin1String("dialog")) {
            dialog.exec();
        } else {
            // There is no loop object to quit in this row, so it polls the count and has a
            // deadline of its own.
            while (ticksInside < 3 && Clock::now() < giveUp) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                std::this_thread::sleep_for(1ms);
            }
        }
        inside = false;
        done = true;
    });
    // Longer than the 10 s after which the nested part gives up, so a lack of ticks shows as a
    // wrong count below rather than as a handler still running on dead locals.
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    QCOMPARE(ticksInside, 3);
}

void TestThdTimerRealTime::togglingUnderLoad()
{
    // Short intervals and writes from outside the handler at random moments: whatever the
    // worker is doing, OnTimer runs only while the run rule holds, and never nested.
    TThreadedTimer timer(nullptr);
    timer.setInterval(1);
    int calls = 0;
    bool inHandler = false;
    bool ruleBroken = false;
    bool nested = false;
    // Kept under a name because the writer below assigns it again while the timer runs.
    const TNotifyEvent handler = [&](QObject*) {
        nested = nested || inHandler;
        inHandler = true;
        // The run rule is enabled, with an interval other than 0. It is read before processEvents,
        // in which the writer may fire and switch the timer off in the middle of this call.
        ruleBroken = ruleBroken || !timer.Enabled() || timer.Interval() == 0;
        ++calls;
        QCoreApplication::processEvents(); // a nested loop in the handler must not re-enter it
        inHandler = false;
    };
    timer.setOnTimer(handler);

    // A fixed seed gives the same sequence of writes in each run; only their timing against the
    // worker varies.
    std::mt19937 random(12345);
    QTimer writer;
    writer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&writer, &QTimer::timeout, [&] {
        switch (random() % 4) {
        case 0:
            timer.setEnabled(!timer.Enabled());
            break;
        case 1:
            // Gives 0, 1 or 2 ms; 0 stops the ticks just as disabling does, so both halves of the
            // rule are exercised.
            timer.setInterval(static_cast<std::uint16_t>(random() % 3));
            break;
        case 2:
            timer.setOnTimer(handler);
            break;
        default:
            timer.setThreadPriority(
                random() % 2 ? TThreadPriority::tpLower : TThreadPriority::tpNormal);
            break;
        }
    });
    writer.start(1);
    QTest::qWait(1500);
    writer.stop();

    QVERIFY(!ruleBroken);
    QVERIFY(!nested);
    // Guards against an empty pass: with hardly any calls the two flags above would say nothing.
    QVERIFY2(calls > 20, qPrintable(QString::number(calls)));

    // Back to running: it still ticks.
    timer.setEnabled(true);
    // The random writes may have left the timer disabled or at interval 0, so both are set again.
    // The handler needs no such care, as it was never cleared.
    timer.setInterval(5);
    const int before = calls;
    QTRY_VERIFY_WITH_TIMEOUT(calls >= before + 5, 10000);
}

void TestThdTimerRealTime::createAndDestroyWhileTicking()
{
    // Destruction catches the worker in every state, including posting a tick at that moment.
    int calls = 0;
    // Declared outside the loop, so that a late call from an earlier round still has a valid place
    // to report to.
    bool callAfterDestruction = false;
    for (int round = 0; round < 200; ++round) {
        // The handler holds its own reference to the flag, so a call that comes after the timer is
        // gone can still read it.
        auto alive = std::make_shared<bool>(true);
        auto timer = std::make_unique<TThreadedTimer>(nullptr);
        timer->setInterval(1);
        timer->setOnTimer([&, alive](QObject*) {
            ++calls;
            callAfterDestruction = callAfterDestruction || !*alive;
        });
        // Spreads the moment of destruction over 0 to 3 ms, several ticks long: round 1 waits 37
        // µs, round 81 waits 2997 µs, and round 82 wraps round to 34 µs.
        const auto until = Clock::now() + std::chrono::microseconds(round * 37 % 3000);
        do
            QCoreApplication::processEvents();
        while (Clock::now() < until);
        *alive = false;
        // The flag is already false, so a handler call from within the destructor counts as a
        // failure too. The event pass that follows would deliver a tick left in the queue.
        timer.reset();
        QCoreApplication::processEvents();
    }
    QVERIFY(!callAfterDestruction);
    QVERIFY(calls > 0);
}

QTEST_MAIN(TestThdTimerRealTime)
#include "tst_thdtimer_realtime.moc"
