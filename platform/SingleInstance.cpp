// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The socket is a plain Unix stream socket watched by the event loop: the two short lines it
// carries do not need a network library loaded into every start.

namespace {

const QByteArray kRequest = QByteArrayLiteral("come forward\n");
const QByteArray kAnswer = QByteArrayLiteral("coming\n");
// A client that sends more than this without a line end is no later start of ours.
constexpr qsizetype kLongestLine = 64;
// A later start of ours sends its line at once; a client still silent by then is let go.
constexpr int kClientTimeoutMs = 3000;

/// The socket address of path; false when the path does not fit.
bool SocketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un {};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return true;
}

/// Waits until fd is ready for events or the deadline has passed; whether it is ready.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd wait { fd, events, 0 };
        const int ready = ::poll(&wait, 1, static_cast<int>(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

/// A folder of the user's own that nobody else may write to: where the lock and the socket may
/// lie without another user planting files under their names.
bool PrivateFolder(const QString& folder)
{
    struct stat entry
    {
    };
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &entry) == 0
        && S_ISDIR(entry.st_mode) && entry.st_uid == ::geteuid() && (entry.st_mode & 022) == 0;
}

/// The folder of the lock and the socket: the runtime folder, or where that is missing or shared
/// a folder of the user's own cache made for it; empty when neither can be had.
QString GuardFolder(const QString& runtimeDirectory)
{
    QString runtime = runtimeDirectory;
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (PrivateFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString own = QDir(cache).filePath(QStringLiteral("zelvane-run"));
    QDir().mkpath(cache);
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return PrivateFolder(own) ? own : QString();
}

/// Closes a socket when it goes out of scope.
class SocketHolder
{
public:
    explicit SocketHolder(int fd) : m_fd(fd) { }
    ~SocketHolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHolder(const SocketHolder&) = delete;
    SocketHolder& operator=(const SocketHolder&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QString SingleInstance::baseName(const QString& canonicalFolder)
{
    // A digest keeps the socket's path short (a local socket's path has room for 107 bytes),
    // whatever the folder's length or characters.
    const QByteArray digest
        = QCryptographicHash::hash(canonicalFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("zelvane-%1-%2")
        .arg(QString::number(::getuid()), QString::fromLatin1(digest.left(24)));
}

SingleInstance::SingleInstance(
    const QString& folder, const QString& runtimeDirectory, QObject* parent)
    : QObject(parent)
{
    // Never the shared temporary folder under a name others can guess: a lock or socket planted
    // there would send every start away.
    const QString runtime = GuardFolder(runtimeDirectory);
    m_first = false;
    if (runtime.isEmpty()) {
        m_lockFailure = QStringLiteral("no private folder for its lock");
        return;
    }
    const QString canonical = QDir(folder).canonicalPath();
    const QString base = QDir(runtime).filePath(baseName(canonical.isEmpty() ? folder : canonical));
    m_socketPath = base + QStringLiteral(".socket");

    m_lockFd = ::open(QFile::encodeName(base + QStringLiteral(".lock")).constData(),
        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat lock
    {
    };
    if (m_lockFd < 0 || ::fstat(m_lockFd, &lock) != 0 || !S_ISREG(lock.st_mode)
        || lock.st_uid != ::geteuid()) {
        // Not first, so not free to write this folder's alarms over another program's.
        m_lockFailure = QStringLiteral("its lock file cannot be opened");
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        m_lockFd = -1;
        return;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return;
    }
    m_first = true;
    // The lock is ours, so a socket left there is a crashed program's.
    const QByteArray socketName = QFile::encodeName(m_socketPath);
    ::unlink(socketName.constData());
    sockaddr_un address {};
    QString failure;
    if (!SocketAddress(m_socketPath, address)) {
        failure = QStringLiteral("the socket's path is too long");
    } else {
        m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_listenFd < 0
            || ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::chmod(socketName.constData(), S_IRUSR | S_IWUSR) != 0
            || ::listen(m_listenFd, 8) != 0)
            failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!failure.isEmpty()) {
        std::fprintf(
            stderr, "zelvane: a later start cannot reach this one: %s\n", qUtf8Printable(failure));
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance()
{
    for (const auto& [fd, line] : m_clients)
        ::close(fd);
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::answer()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Only the same user's programs are answered.
        ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
            || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        m_clients.emplace(fd, QByteArray());
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        const auto drop = [this, notifier] {
            if (!notifier->isEnabled())
                return; // dropped already, by the other of its two ends
            notifier->setEnabled(false);
            notifier->deleteLater();
            const int client = static_cast<int>(notifier->socket());
            ::close(client);
            m_clients.erase(client);
        };
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, drop] {
            if (!readClient(static_cast<int>(notifier->socket())))
                drop();
        });
        // A client that sends nothing is let go: it holds no socket for ever.
        QTimer::singleShot(kClientTimeoutMs, notifier, drop);
    }
}

bool SingleInstance::readClient(int fd)
{
    QByteArray& line = m_clients[fd];
    char buffer[kLongestLine];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return true; // nothing yet
    if (got > 0)
        line.append(buffer, got);
    const bool complete = line.contains('\n');
    if (!complete && got > 0 && line.size() <= kLongestLine)
        return true; // the rest of the line is on its way
    if (complete && line.left(line.indexOf('\n') + 1) == kRequest) {
        // A few bytes on a fresh socket: the send does not wait. A peer gone already is no
        // signal that ends this program (SIGPIPE), only a send that fails.
        [[maybe_unused]] const ssize_t sent = ::send(
            fd, kAnswer.constData(), static_cast<std::size_t>(kAnswer.size()), MSG_NOSIGNAL);
        Q_EMIT comeForwardRequested();
    }
    return false;
}

bool SingleInstance::askFirstToComeForward(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un address {};
    if (m_socketPath.isEmpty() || !SocketAddress(m_socketPath, address))
        return false;
    // Only a socket of the user's own, answered by a program of the user's own: another
    // user's socket that says "coming" would send every start away.
    const auto ownSocket = [this] {
        struct stat entry
        {
        };
        return ::lstat(QFile::encodeName(m_socketPath).constData(), &entry) == 0
            && S_ISSOCK(entry.st_mode) && entry.st_uid == ::geteuid();
    };
    // The first program may hold the lock a moment before it listens. Non-blocking from the
    // connect on, so that the deadline holds for every step: a first program that hangs leaves
    // the connections it does not take in its listening queue, and once that is full a blocking
    // connect would wait until it takes one, for ever if it never does.
    std::unique_ptr<SocketHolder> socket;
    for (;;) {
        socket = std::make_unique<SocketHolder>(
            ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket->fd() < 0)
            return false;
        if (ownSocket()
            && ::connect(socket->fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address)
                == 0)
            break;
        // A full queue (EAGAIN), nobody listening yet: tried again until the deadline.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    const int fd = socket->fd();
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return false;
    qsizetype written = 0;
    while (written < kRequest.size()) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t sent = ::send(fd, kRequest.constData() + written,
            static_cast<std::size_t>(kRequest.size() - written), MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        written += std::max<ssize_t>(sent, 0);
    }
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= kLongestLine) {
        if (!WaitFor(fd, POLLIN, deadline))
            return false;
        char buffer[kLongestLine];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            reply.append(buffer, got);
    }
    return reply.left(reply.indexOf('\n') + 1) == kAnswer;
}
