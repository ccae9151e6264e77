// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppError.h"
#include "common/TickSource.h"
#include "components/PCSpk.h"
#include "components/ThdTimer.h"
#include "components/ThdTimerThread.h"
#include "platform/SessionGuard.h"
#include "platform/audio/SoundSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

/// What a guard did: the threads its saves ran on, and the statuses it ended with.
struct Record
{
    QList<QThread*> saves;
    QList<int> ends;
};

SessionGuard* makeGuard(Record& record, std::function<void()> extra = {})
{
    return new SessionGuard(
        [&record, extra] {
            record.saves << QThread::currentThread();
            if (extra)
                extra();
        },
        [&record](int status) { record.ends << status; });
}

void (*disposition(int signal))(int)
{
    struct sigaction action
    {
    };
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

extern "C" void ignoreSignal(int) { }

/// The Linux thread id of this process's thread of that name; 0 when there is none.
pid_t threadNamed(const QByteArray& name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return task.toInt();
    }
    return 0;
}

/// Where a signal is sent: to the process (any thread may take it) or to one thread.
enum class Receiver { Process, TimerThread, AudioThread };

} // namespace

class TestSessionGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signalWakesTheGuiThreadToSaveOnceAndEnd_data();
    void signalWakesTheGuiThreadToSaveOnceAndEnd();
    void signalWhileTimersAndSoundRun_data();
    void signalWhileTimersAndSoundRun();
    void failedSaveGoesToStandardErrorWithStatusOne();
    void destroyedGuardGivesTheSignalsBack();

private:
    QTemporaryDir m_noSoundServer;
};

void TestSessionGuard::initTestCase()
{
    // No sound server: nothing is heard, but the audio thread runs libpulse's loop and takes every
    // tone posted. Set before any audio thread runs, which reads it.
    QVERIFY(m_noSoundServer.isValid());
    qputenv("PULSE_SERVER",
        "unix:" + QFile::encodeName(m_noSoundServer.filePath(QStringLiteral("none"))));
}

void TestSessionGuard::signalWakesTheGuiThreadToSaveOnceAndEnd_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("another");
    QTest::newRow("SIGTERM") << SIGTERM << SIGHUP;
    QTest::newRow("SIGHUP") << SIGHUP << SIGINT;
    QTest::newRow("SIGINT") << SIGINT << SIGTERM;
}

void TestSessionGuard::signalWakesTheGuiThreadToSaveOnceAndEnd()
{
    QFETCH(int, signal);
    QFETCH(int, another);
    Record record;
    std::unique_ptr<SessionGuard> guard(makeGuard(record));
    // Sent from another thread, as a signal may land on any thread of the process.
    std::thread([signal] { ::kill(::getpid(), signal); }).join();
    // The handler only wakes the GUI thread; the save waits for its event loop.
    QVERIFY(record.saves.isEmpty());
    QTRY_COMPARE(record.ends, QList<int> { 0 });
    QCOMPARE(record.saves, QList<QThread*> { QThread::currentThread() });
    // A second one of the same signal would now end the process at once.
    QVERIFY(disposition(signal) == SIG_DFL);

    // Another signal after the end: still heard, but the program saves and ends only once.
    ::raise(another);
    QTest::qWait(50);
    QCOMPARE(record.saves.size(), 1);
    QCOMPARE(record.ends, QList<int> { 0 });
}

void TestSessionGuard::signalWhileTimersAndSoundRun_data()
{
    QTest::addColumn<Receiver>("receiver");
    QTest::newRow("to the process") << Receiver::Process;
    QTest::newRow("on a timer's thread") << Receiver::TimerThread;
    QTest::newRow("on the audio thread") << Receiver::AudioThread;
}

void TestSessionGuard::signalWhileTimersAndSoundRun()
{
    QFETCH(Receiver, receiver);
    SoundSystem sound;
    TPCSpeaker speaker(nullptr, sound.speakerPorts(), systemTickSource(), applicationMessagePump());
    // A metronome's beat, and a siren's tones on the speaker ports.
    TThreadedTimer metronome(nullptr);
    TThreadedTimer siren(nullptr);
    int beats = 0;
    int tones = 0;
    metronome.setInterval(20);
    metronome.setOnTimer([&](QObject*) {
        sound.MessageBeep(metronome.TickTimeNs());
        ++beats;
    });
    siren.setInterval(7);
    siren.setOnTimer([&](QObject*) {
        if (++tones % 2 != 0)
            speaker.Sound(1200);
        else
            speaker.NoSound();
    });
    QTRY_VERIFY(beats >= 3 && tones >= 6);
    const pid_t audioThread = threadNamed("zelvane-audio");
    QVERIFY(audioThread != 0);

    Record record;
    std::unique_ptr<SessionGuard> guard(makeGuard(record));
    switch (receiver) {
    case Receiver::Process:
        ::kill(::getpid(), SIGTERM);
        break;
    case Receiver::TimerThread:
        ::tgkill(::getpid(), TTimerThread::of(metronome).threadId(), SIGTERM);
        break;
    case Receiver::AudioThread:
        ::tgkill(::getpid(), audioThread, SIGTERM);
        break;
    }
    QTRY_COMPARE(record.ends, QList<int> { 0 });
    QCOMPARE(record.saves, QList<QThread*> { QThread::currentThread() });

    // The thread the signal broke into goes on: the ticks still come and the audio thread still
    // takes the tones.
    const int beatsBefore = beats;
    const int tonesBefore = tones;
    const std::uint64_t wakeups = sound.audioOutput().stats().wakeups;
    QTRY_VERIFY(beats >= beatsBefore + 3 && tones >= tonesBefore + 6
        && sound.audioOutput().stats().wakeups > wakeups);
    QCOMPARE(record.saves.size(), 1);
}

void TestSessionGuard::failedSaveGoesToStandardErrorWithStatusOne()
{
    QTemporaryFile capture;
    QVERIFY(capture.open());
    const int savedStderr = ::dup(STDERR_FILENO);
    QVERIFY(savedStderr >= 0);
    ::dup2(capture.handle(), STDERR_FILENO);

    Record record;
    std::unique_ptr<SessionGuard> guard(makeGuard(record,
        [] { throw AppError(QStringLiteral("Unable to write to /home/user/Zelvane.ini")); }));
    ::raise(SIGTERM);
    QTRY_COMPARE(record.ends, QList<int> { 1 });
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);

    capture.seek(0);
    QCOMPARE(capture.readAll(), QByteArray("zelvane: Unable to write to /home/user/Zelvane.ini\n"));
}

void TestSessionGuard::destroyedGuardGivesTheSignalsBack()
{
    ::signal(SIGHUP, ignoreSignal);
    Record record;
    delete makeGuard(record);
    QVERIFY(disposition(SIGHUP) == ignoreSignal);
    ::raise(SIGHUP);
    QTest::qWait(20);
    QVERIFY(record.saves.isEmpty());
    ::signal(SIGHUP, SIG_DFL);
}

QTEST_MAIN(TestSessionGuard)
#include "tst_sessionguard.moc"
