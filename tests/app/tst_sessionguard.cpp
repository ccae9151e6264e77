#include "common/AppError.h"
#include "platform/SessionGuard.h"

#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <csignal>
#include <fcntl.h>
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

} // namespace

class TestSessionGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalWakesTheGuiThreadToSaveOnceAndEnd_data();
    void signalWakesTheGuiThreadToSaveOnceAndEnd();
    void failedSaveGoesToStandardErrorWithStatusOne();
    void destroyedGuardGivesTheSignalsBack();
};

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
    QThread* sender = QThread::create([signal] { ::kill(::getpid(), signal); });
    sender->start();
    QVERIFY(sender->wait(5000));
    delete sender;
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
