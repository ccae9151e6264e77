#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray kRequest = QByteArrayLiteral("come forward\n");
const QByteArray kAnswer = QByteArrayLiteral("coming\n");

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
    QString runtime = runtimeDirectory;
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QString canonical = QDir(folder).canonicalPath();
    const QString base = QDir(runtime).filePath(baseName(canonical.isEmpty() ? folder : canonical));
    m_socketPath = base + QStringLiteral(".socket");

    m_lockFd = ::open(QFile::encodeName(base + QStringLiteral(".lock")).constData(),
        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        std::perror("zelvane: no lock file for this folder");
        return;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        m_first = false;
        ::close(m_lockFd);
        m_lockFd = -1;
        return;
    }
    // The lock is ours, so a socket left there is a crashed program's.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        std::fprintf(stderr, "zelvane: a later start cannot reach this one: %s\n",
            qUtf8Printable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(m_socketPath);
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const bool request = socket->readLine() == kRequest;
            if (request) {
                socket->write(kAnswer);
                socket->flush();
                Q_EMIT comeForwardRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askFirstToComeForward(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first program may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        socket.abort();
        QThread::msleep(50);
    }
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == kAnswer;
}
