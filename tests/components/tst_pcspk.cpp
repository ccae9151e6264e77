// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "components/PCSpk.h"
#include "components/SoundAlarm.h"
#include "tests/support/SoundFakes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

// One tone from silence and back, on the ports: gate on, control word, count, then the gate off;
// the other bits of port 0x61 stay as they were.
QString toneFromSilence(std::uint8_t systemControl, const char* low, const char* high)
{
    // For 0x30 the gate write is 33 and the closing write is 30 again. The count goes out on port
    // 0x42 low byte first, so the arguments come in that order too.
    return QStringLiteral("in61 out61=%1 out43=B6 out42=%2 out42=%3 in61 out61=%4")
        .arg(RecordingPorts::hex(systemControl | 3u), QLatin1String(low), QLatin1String(high),
            RecordingPorts::hex(systemControl));
}

// Counts the user events delivered to it, which shows whether a Delay let the event queue run.
// Other events go on to QObject.
class CountingReceiver final : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++received;
        return true;
    }
    // Qt delivers posted events in the thread the receiver lives in, so this rises only while that
    // thread processes events.
    std::atomic<int> received { 0 };
};

} // namespace

// Tests the speaker in two ways. With RecordingPorts, FakeTime and FakePump, each port access and
// each wait is compared exactly and no real time passes. The realPump tests keep the recorded
// ports but use the system tick source and the application's message pump, so they can only check
// time within bounds.
class TestPCSpk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ports_data();
    void ports();
    void delayServicesQueueOnce_data();
    void delayServicesQueueOnce();
    void delayWaitsBoundedByTimeLeft_data();
    void delayWaitsBoundedByTimeLeft();
    void playOfRefusedFrequencyIsSilenceThenNoSound();
    void sirenOnThePorts();
    void sirenEndsSilentWhateverRanInside_data();
    void sirenEndsSilentWhateverRanInside();
    void realPumpRunsPostedEventsInsideDelay();
    void realPumpServicesQueueForZeroAndNegative();
    void realPumpRunsTimersAndKeepsTime();
};

// Each row: port 0x61 before, the calls, and every port access they make.
void TestPCSpk::ports_data()
{
    QTest::addColumn<int>("systemControl");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("trace");

    // The count is the timer clock of about 1193182 Hz divided by the frequency and rounded down:
    // 994 for 1200 Hz, which is 0x03E2, sent as E2 and then 03.
    QTest::newRow("1200 Hz from silence") << 0x00 << "Sound 1200"
                                          << "in61 out61=03 out43=B6 out42=E2 out42=03";
    QTest::newRow("950 Hz from silence") << 0x00 << "Sound 950"
                                         << "in61 out61=03 out43=B6 out42=E7 out42=04";
    QTest::newRow("19 Hz: largest count 62799") << 0x00 << "Sound 19"
                                                << "in61 out61=03 out43=B6 out42=4F out42=F5";
    // The high byte is written even when it is zero, because the count is always sent as two
    // bytes.
    QTest::newRow("65535 Hz: count 18") << 0x00 << "Sound 65535"
                                        << "in61 out61=03 out43=B6 out42=12 out42=00";
    // 0xB4 | 0x03 = 0xB7: only the two gate bits change.
    QTest::newRow("gate on keeps bits 2 to 7") << 0xB4 << "Sound 1200"
                                               << "in61 out61=B7 out43=B6 out42=E2 out42=03";
    QTest::newRow("0 Hz touches nothing") << 0x03 << "Sound 0"
                                          << "";
    // 18 Hz would need a count of about 66287, which does not fit in 16 bits. The call is dropped
    // before port 0x61 is even read, and the gate bits already set stay set.
    QTest::newRow("18 Hz touches nothing") << 0x03 << "Sound 18"
                                           << "";
    // 0x4B has both low bits set, so the tone is already on: port 0x61 is read but not written,
    // and no control word goes out.
    QTest::newRow("sounding: only the count") << 0x4B << "Sound 950"
                                              << "in61 out42=E7 out42=04";
    // Either gate bit alone is enough to count as sounding, as this row and the next one show.
    QTest::newRow("only gate bit 0: only the count") << 0x01 << "Sound 1200"
                                                     << "in61 out42=E2 out42=03";
    QTest::newRow("only gate bit 1: only the count") << 0x02 << "Sound 1200"
                                                     << "in61 out42=E2 out42=03";
    QTest::newRow("NoSound keeps bits 2 to 7 (FF)") << 0xFF << "NoSound"
                                                    << "in61 out61=FC";
    QTest::newRow("NoSound keeps bits 2 to 7 (A5)") << 0xA5 << "NoSound"
                                                    << "in61 out61=A4";
    // NoSound writes the port even when the gate bits are already clear.
    QTest::newRow("NoSound when silent") << 0x5C << "NoSound"
                                         << "in61 out61=5C";
    QTest::newRow("retune inside a tone, then off")
        << 0x00 << "Sound 1200,Sound 950,NoSound"
        << "in61 out61=03 out43=B6 out42=E2 out42=03 in61 out42=E7 out42=04 in61 out61=00";
}

void TestPCSpk::ports()
{
    QFETCH(int, systemControl);
    QFETCH(QString, calls);
    QFETCH(QString, trace);

    FakeTime time;
    FakePump pump(time);
    RecordingPorts ports;
    ports.systemControl = static_cast<std::uint8_t>(systemControl);
    TPCSpeaker speaker(nullptr, ports, time, pump);
    for (const QString& call : calls.split(QLatin1Char(','))) {
        // A call is either the bare word NoSound or "Sound " and a frequency; mid(6) skips those
        // six characters.
        if (call == QLatin1String("NoSound"))
            speaker.NoSound();
        else
            speaker.Sound(static_cast<std::uint16_t>(call.mid(6).toUInt()));
    }
    QCOMPARE(ports.trace(), trace);
    // Sound and NoSound return at once; neither may run the message pump.
    QVERIFY(pump.waits.empty());
}

void TestPCSpk::delayServicesQueueOnce_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("0") << 0;
    QTest::newRow("-5") << -5;
    // The extreme value catches a negative wait turned into a long one by negation or by an
    // unsigned conversion.
    QTest::newRow("most negative") << int(INT32_MIN);
}

void TestPCSpk::delayServicesQueueOnce()
{
    QFETCH(int, milliseconds);
    FakeTime time;
    FakePump pump(time);
    pump.stepMs = 0; // no time passes: only the count of passes shows
    RecordingPorts ports;
    TPCSpeaker speaker(nullptr, ports, time, pump);
    speaker.Delay(milliseconds);
    // A wait of zero or less still makes exactly one pass through the pump, with nothing to sleep,
    // so that queued events get their turn.
    QCOMPARE(pump.waits, std::vector<std::int32_t> { 0 });
    QVERIFY(ports.log.isEmpty());
}

// The pump may return early (an event came) or late; Delay must never wait past the time left,
// must end on the tick count across its wrap, and must not end early.
void TestPCSpk::delayWaitsBoundedByTimeLeft_data()
{
    QTest::addColumn<quint32>("firstTick");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("calls");

    // A stepMs of -1 lets the fake pump sleep the whole time it is asked for, so one call is
    // enough. Any other value is the time that passes in each call.
    QTest::newRow("sleeps the whole wait") << 1000u << -1 << 35 << 35 << 1;
    // 0xFFFFFFF0 is 16 ticks before the wrap, so the wait ends on tick 19.
    QTest::newRow("sleeps across the wrap") << 0xFFFFFFF0u << -1 << 35 << 35 << 1;
    QTest::newRow("woken every ms across the wrap") << 0xFFFFFFEEu << 1 << 35 << 35 << 35;
    // Starting 5 ticks below 0x80000000, the count turns negative as a signed number on the way.
    // The waits asked for are 35, 25, 15 and 5 ms; the last one still takes 10, which makes 40 in
    // all.
    QTest::newRow("woken every 10 ms") << 0x7FFFFFFBu << 10 << 35 << 40 << 4;
    QTest::newRow("long wait across the wrap") << 0xFFFFFC18u << -1 << 5000 << 5000 << 1;
}

void TestPCSpk::delayWaitsBoundedByTimeLeft()
{
    QFETCH(quint32, firstTick);
    QFETCH(int, stepMs);
    QFETCH(int, milliseconds);
    QFETCH(int, elapsedMs);
    QFETCH(int, calls);

    FakeTime time(firstTick);
    FakePump pump(time);
    pump.stepMs = stepMs;
    RecordingPorts ports;
    TPCSpeaker speaker(nullptr, ports, time, pump);
    const std::int32_t start = time.tickCount();
    speaker.Delay(milliseconds);
    QCOMPARE(TickDiff(time.tickCount(), start), elapsedMs);
    QCOMPARE(int(pump.waits.size()), calls);
    // Each wait is the time still left when it starts.
    for (std::size_t i = 0; i < pump.waits.size(); ++i) {
        // Wait i starts after i steps have passed. With steps of 10 ms the fourth wait starts at
        // 30 and may ask for only 5 of the 35.
        const int before = stepMs < 0 ? 0 : int(i) * stepMs;
        QCOMPARE(pump.waits[i], milliseconds - before);
    }
}

void TestPCSpk::playOfRefusedFrequencyIsSilenceThenNoSound()
{
    FakeTime time;
    FakePump pump(time);
    RecordingPorts ports;
    ports.systemControl = 0x4B; // a tone sounds already
    TPCSpeaker speaker(nullptr, ports, time, pump);
    const std::int32_t start = time.tickCount();
    speaker.Play(10, 100);
    // Sound refuses 10 Hz without touching a port, so the trace holds only the read and write of
    // NoSound: 0x4B without its gate bits is 0x48. The 100 ms are waited out all the same.
    QCOMPARE(ports.trace(), QStringLiteral("in61 out61=48"));
    QCOMPARE(TickDiff(time.tickCount(), start), 100);
}

void TestPCSpk::sirenOnThePorts()
{
    FakeTime time;
    FakePump pump(time);
    RecordingPorts ports;
    ports.systemControl = 0x30;
    TPCSpeaker speaker(nullptr, ports, time, pump);
    QStringList tones;
    for (int i = 0; i < 14; ++i) {
        // Every tone starts from silence, because the one before it has closed the gate. That is
        // why the gate and control word appear 28 times and not once.
        tones << toneFromSilence(0x30, "E2", "03") << toneFromSilence(0x30, "E7", "04");
    }
    tones << QStringLiteral("in61 out61=30"); // the closing NoSound
    const QString expected = tones.join(QLatin1Char(' '));
    const std::int32_t start = time.tickCount();
    SoundAlarm(speaker);
    QCOMPARE(ports.trace(), expected);
    // 28 tones of 35 ms each, with one wait per tone.
    QCOMPARE(TickDiff(time.tickCount(), start), 980);
    QCOMPARE(int(pump.waits.size()), 28);
}

// Handlers run inside the siren's waits and may use the speaker; the siren still ends silent.
void TestPCSpk::sirenEndsSilentWhateverRanInside_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("action");
    QTest::newRow("retune in the first tone") << 1 << "Sound 500";
    // The undisturbed siren has 28 waits, so this tone starts in the last one, and only what the
    // siren does after that wait can silence it.
    QTest::newRow("tone in the last wait") << 28 << "Sound 700";
    QTest::newRow("silence in the middle") << 14 << "NoSound";
    QTest::newRow("nested siren") << 3 << "SoundAlarm";
}

void TestPCSpk::sirenEndsSilentWhateverRanInside()
{
    QFETCH(int, call);
    QFETCH(QString, action);
    FakeTime time;
    FakePump pump(time);
    RecordingPorts ports;
    TPCSpeaker speaker(nullptr, ports, time, pump);
    bool ran = false;
    pump.handler = [&](int n) {
        if (n != call || ran)
            return;
        // Set before the action runs: the waits of a nested siren come back through this same
        // handler and must not start another siren.
        ran = true;
        if (action == QLatin1String("NoSound"))
            speaker.NoSound();
        else if (action == QLatin1String("SoundAlarm"))
            SoundAlarm(speaker);
        else
            speaker.Sound(static_cast<std::uint16_t>(action.mid(6).toUInt()));
    };
    SoundAlarm(speaker);
    QVERIFY(ran);
    // The two gate bits decide whether a tone sounds, so both must be clear at the end.
    QCOMPARE(ports.systemControl & 0x03, 0);
    QCOMPARE(ports.log.last(), QStringLiteral("out61=00"));
}

void TestPCSpk::realPumpRunsPostedEventsInsideDelay()
{
    CountingReceiver receiver;
    RecordingPorts ports;
    TPCSpeaker speaker(nullptr, ports, systemTickSource(), applicationMessagePump());
    // Like a threaded timer: another thread hands ticks to this one through the event queue.
    std::thread poster([&receiver] {
        // Ten events at 20 ms intervals take about 200 ms, well inside the 600 ms of the Delay.
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The queue takes ownership of the event and deletes it after delivery, so it has to
            // come from the heap.
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        }
    });
    QElapsedTimer clock;
    clock.start();
    speaker.Delay(600);
    const qint64 elapsed = clock.elapsed();
    // The thread uses the receiver and must end before it does. Joining runs no events, so the
    // count below holds only what was delivered inside Delay.
    poster.join();
    QCOMPARE(receiver.received.load(), 10);
    // The upper bound only catches a hang; it leaves a busy machine plenty of room.
    QVERIFY2(elapsed >= 598 && elapsed < 3000, QByteArray::number(elapsed).constData());
}

void TestPCSpk::realPumpServicesQueueForZeroAndNegative()
{
    CountingReceiver receiver;
    RecordingPorts ports;
    TPCSpeaker speaker(nullptr, ports, systemTickSource(), applicationMessagePump());
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    speaker.Delay(0);
    // Nothing between the post and this check runs events except Delay itself, so the 1 proves
    // that Delay(0) serviced the queue.
    QCOMPARE(receiver.received.load(), 1);
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    speaker.Delay(-5);
    QCOMPARE(receiver.received.load(), 2);
}

void TestPCSpk::realPumpRunsTimersAndKeepsTime()
{
    RecordingPorts ports;
    TPCSpeaker speaker(nullptr, ports, systemTickSource(), applicationMessagePump());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    const std::int32_t start = systemTickSource().tickCount();
    speaker.Delay(500);
    const qint64 elapsed = clock.elapsed();
    // Delay measures on this tick source, so no tolerance is given here; QElapsedTimer is a
    // separate clock and is allowed 2 ms less.
    QVERIFY(TickDiff(systemTickSource().tickCount(), start) >= 500);
    QVERIFY2(elapsed >= 498 && elapsed < 3000, QByteArray::number(elapsed).constData());
    // A timer of 50 ms could fire about ten times in 500 ms. Asking for three shows that timers
    // run inside the wait without depending on the load.
    QVERIFY2(ticks >= 3, QByteArray::number(ticks).constData());
}

// Creates a QCoreApplication, which posted events and QTimer need, but no GUI.
QTEST_GUILESS_MAIN(TestPCSpk)
#include "tst_pcspk.moc"
