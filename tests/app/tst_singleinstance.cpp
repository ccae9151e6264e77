#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

/// Connects to the socket at path and sends bytes; the socket, or -1.
int SendRaw(const QString& path, const QByteArray& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) != bytes.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Asks the first to come forward from another thread, as a later start does while the first's
/// event loop runs here; true when the later start got its answer and the first has come
/// forward count times in all.
bool AskedAndAnswered(SingleInstance& later, const QSignalSpy& forward, int count)
{
    auto asked
        = std::async(std::launch::async, [&later] { return later.askFirstToComeForward(10000); });
    const QDeadlineTimer deadline(10000);
    while (forward.count() < count && !deadline.hasExpired())
        QTest::qWait(10);
    return asked.get() && forward.count() == count;
}

} // namespace

/// One program per folder: the lock, the socket beside it and the line each end sends, with the
/// runtime folder a temporary one of the test's own.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void laterStartBringsTheFirstForward();
    void otherFoldersAreNotOneProgram();
    void strangersAreNotAnswered_data();
    void strangersAreNotAnswered();
    void peerThatLeavesCannotEndTheProgram();
    void crashedProgramsSocketIsReplaced();
    void unreachableFirstGivesUp();

private:
    QString socketPath(const QString& folder) const
    {
        return QDir(m_runtime->path())
            .filePath(
                SingleInstance::baseName(QDir(folder).canonicalPath()) + QStringLiteral(".socket"));
    }

    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSingleInstance::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid() && m_folder->isValid());
}

void TestSingleInstance::laterStartBringsTheFirstForward()
{
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.isFirst());
    QSignalSpy forward(&first, &SingleInstance::comeForwardRequested);
    // Only its owner may use the socket.
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(socketPath(m_folder->path())).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);

    SingleInstance second(m_folder->path(), m_runtime->path());
    QVERIFY(!second.isFirst());
    // The later start waits for the answer, which the first gives from its event loop.
    QVERIFY(AskedAndAnswered(second, forward, 1));

    // And again: the first keeps listening.
    QVERIFY(AskedAndAnswered(second, forward, 2));
}

void TestSingleInstance::otherFoldersAreNotOneProgram()
{
    const QTemporaryDir other;
    SingleInstance first(m_folder->path(), m_runtime->path());
    SingleInstance elsewhere(other.path(), m_runtime->path());
    QVERIFY(first.isFirst());
    QVERIFY(elsewhere.isFirst());
}

void TestSingleInstance::strangersAreNotAnswered_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("another line") << QByteArrayLiteral("hello\n");
    QTest::newRow("the request without its line end, then nothing")
        << QByteArrayLiteral("come forward");
    QTest::newRow("a long line") << QByteArray(4096, 'x');
    QTest::newRow("the request with more after it") << QByteArrayLiteral("come forwardly\n");
}

void TestSingleInstance::strangersAreNotAnswered()
{
    QFETCH(QByteArray, sent);
    SingleInstance first(m_folder->path(), m_runtime->path());
    QSignalSpy forward(&first, &SingleInstance::comeForwardRequested);
    const int fd = SendRaw(socketPath(m_folder->path()), sent);
    QVERIFY(fd >= 0);
    ::shutdown(fd, SHUT_WR); // then nothing more
    // The first closes the connection without an answer and without coming forward.
    QElapsedTimer waited;
    waited.start();
    char reply[16];
    ssize_t got = -1;
    while (waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        if (got >= 0 || errno != EAGAIN)
            break; // an end, or a reset where the first left unread bytes
        QTest::qWait(10);
    }
    ::close(fd);
    QVERIFY2(got <= 0 && waited.elapsed() < 10000, "the connection was answered or left open");
    QCOMPARE(forward.count(), 0);

    // A real request is still answered afterwards.
    SingleInstance second(m_folder->path(), m_runtime->path());
    QVERIFY(AskedAndAnswered(second, forward, 1));
}

void TestSingleInstance::peerThatLeavesCannotEndTheProgram()
{
    SingleInstance first(m_folder->path(), m_runtime->path());
    QSignalSpy forward(&first, &SingleInstance::comeForwardRequested);
    // The request, and gone before the answer: the answer meets a closed socket.
    const int fd = SendRaw(socketPath(m_folder->path()), QByteArrayLiteral("come forward\n"));
    QVERIFY(fd >= 0);
    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(forward.count(), 1, 10000);
    // Still here, and still answering.
    SingleInstance second(m_folder->path(), m_runtime->path());
    QVERIFY(AskedAndAnswered(second, forward, 2));
}

void TestSingleInstance::crashedProgramsSocketIsReplaced()
{
    // A program that crashed leaves its socket file; its lock went with it.
    const QString path = socketPath(m_folder->path());
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.isFirst());
    QSignalSpy forward(&first, &SingleInstance::comeForwardRequested);
    SingleInstance second(m_folder->path(), m_runtime->path());
    QVERIFY(AskedAndAnswered(second, forward, 1));
}

void TestSingleInstance::unreachableFirstGivesUp()
{
    // The first holds the lock but is not answering (it hangs): a later start gives up in time.
    SingleInstance first(m_folder->path(), m_runtime->path());
    SingleInstance second(m_folder->path(), m_runtime->path());
    QElapsedTimer took;
    took.start();
    QVERIFY(!second.askFirstToComeForward(300)); // no event loop runs for the first
    QVERIFY(took.elapsed() < 5000);

    // Nobody listening at all.
    ::unlink(QFile::encodeName(socketPath(m_folder->path())).constData());
    QVERIFY(!second.askFirstToComeForward(300));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
