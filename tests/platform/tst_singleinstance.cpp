// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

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
#include <fcntl.h>
#include <future>
#include <latch>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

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
    void laterStartsAtOnceAreAllAnswered();
    void otherFoldersAreNotOneProgram();
    void strangersAreNotAnswered_data();
    void strangersAreNotAnswered();
    void peerThatLeavesCannotEndTheProgram();
    void crashedProgramsSocketIsReplaced();
    void unreachableFirstGivesUp();
    void silentClientIsLetGo();
    void lockThatCannotBeHadIsNotFirst_data();
    void lockThatCannotBeHadIsNotFirst();
    void sharedRuntimeFolderIsNotUsed();
    void anotherUsersSocketSendsNoStartAway();

private:
    QString lockPath(const QString& folder) const
    {
        return QDir(m_runtime->path())
            .filePath(
                SingleInstance::baseName(QDir(folder).canonicalPath()) + QStringLiteral(".lock"));
    }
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

void TestSingleInstance::laterStartsAtOnceAreAllAnswered()
{
    // More at once than the first's socket queues unaccepted: the ones beyond wait in connect.
    constexpr int Starts = 16;
    SingleInstance first(m_folder->path(), m_runtime->path());
    QSignalSpy forward(&first, &SingleInstance::comeForwardRequested);
    std::vector<std::unique_ptr<SingleInstance>> later;
    for (int i = 0; i < Starts; ++i) {
        later.push_back(std::make_unique<SingleInstance>(m_folder->path(), m_runtime->path()));
        QVERIFY(!later.back()->isFirst());
    }
    std::latch ready(Starts);
    std::vector<std::future<bool>> asked;
    for (const auto& start : later) {
        asked.push_back(std::async(std::launch::async, [&ready, &start] {
            ready.arrive_and_wait(); // all ask at the same moment
            return start->askFirstToComeForward(10000);
        }));
    }
    QTRY_COMPARE_WITH_TIMEOUT(forward.count(), Starts, 15000);
    for (std::future<bool>& answer : asked)
        QVERIFY(answer.get());
    QTest::qWait(50);
    QCOMPARE(forward.count(), Starts); // once for each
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

    // Many starts while it hangs: the connections it has not taken fill the listening queue,
    // and each later start still gives up in time rather than wait in the connect for ever.
    took.restart();
    for (int start = 0; start < 16; ++start) {
        SingleInstance later(m_folder->path(), m_runtime->path());
        QVERIFY(!later.isFirst());
        QVERIFY(!later.askFirstToComeForward(100));
    }
    QVERIFY2(took.elapsed() < 16 * 5000, qPrintable(QString::number(took.elapsed())));

    // Nobody listening at all.
    ::unlink(QFile::encodeName(socketPath(m_folder->path())).constData());
    QVERIFY(!second.askFirstToComeForward(300));
}

void TestSingleInstance::silentClientIsLetGo()
{
    SingleInstance first(m_folder->path(), m_runtime->path());
    const int fd = SendRaw(socketPath(m_folder->path()), QByteArray());
    QVERIFY(fd >= 0);
    // Connected and silent: the first closes the connection after a few seconds.
    ssize_t got = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            char reply[16];
            got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
            return got == 0 || (got < 0 && errno != EAGAIN);
        }(),
        15000);
    ::close(fd);
}

void TestSingleInstance::lockThatCannotBeHadIsNotFirst_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a folder at the lock's name") << false;
    QTest::newRow("a link at the lock's name") << true;
}

void TestSingleInstance::lockThatCannotBeHadIsNotFirst()
{
    QFETCH(bool, link);
    const QString lock = lockPath(m_folder->path());
    const QTemporaryDir elsewhere;
    if (link)
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("target")), lock));
    else
        QVERIFY(QDir().mkdir(lock));
    SingleInstance start(m_folder->path(), m_runtime->path());
    // Never first without the lock: two programs would write the folder's alarms over each other.
    QVERIFY(!start.isFirst());
    QVERIFY(!start.lockFailure().isEmpty());
    QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("target"))));
}

void TestSingleInstance::sharedRuntimeFolderIsNotUsed()
{
    // A runtime folder others may write to: the lock and the socket go to the user's own cache.
    QVERIFY(QFile::setPermissions(m_runtime->path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    SingleInstance first(m_folder->path(), m_runtime->path());
    qunsetenv("XDG_CACHE_HOME");
    QVERIFY(first.isFirst());
    QVERIFY(!QFile::exists(lockPath(m_folder->path())));
    const QString own = QDir(cache.path()).filePath(QStringLiteral("zelvane-run"));
    QVERIFY(QFile::exists(
        QDir(own).filePath(SingleInstance::baseName(QDir(m_folder->path()).canonicalPath())
            + QStringLiteral(".lock"))));
    struct stat folder
    {
    };
    QCOMPARE(::stat(QFile::encodeName(own).constData(), &folder), 0);
    QCOMPARE(folder.st_mode & 0777, 0700u);
}

void TestSingleInstance::anotherUsersSocketSendsNoStartAway()
{
    // The lock is held (by this test), and another user's socket at the socket's name answers
    // as the first program would.
    const int lock = ::open(QFile::encodeName(lockPath(m_folder->path())).constData(),
        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0);
    const QByteArray path = QFile::encodeName(socketPath(m_folder->path()));
    const int planted = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    QVERIFY(::bind(planted, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(::listen(planted, 4) == 0);
    if (::chown(path.constData(), 65534, 65534) != 0) {
        ::close(planted);
        ::close(lock);
        QSKIP("giving the socket to another user needs root");
    }
    QVERIFY(::chmod(path.constData(), 0777) == 0);
    auto answering = std::async(std::launch::async, [planted] {
        pollfd wait { planted, POLLIN, 0 };
        if (::poll(&wait, 1, 3000) <= 0)
            return false;
        const int client = ::accept(planted, nullptr, nullptr);
        char request[64];
        [[maybe_unused]] const ssize_t got = ::read(client, request, sizeof request);
        [[maybe_unused]] const ssize_t sent = ::send(client, "coming\n", 7, MSG_NOSIGNAL);
        ::close(client);
        return true;
    });
    SingleInstance later(m_folder->path(), m_runtime->path());
    QVERIFY(!later.isFirst());
    QVERIFY(later.lockFailure().isEmpty());
    QVERIFY(!later.askFirstToComeForward(1000));
    QVERIFY(!answering.get());
    ::close(planted);
    ::close(lock);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
