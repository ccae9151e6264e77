#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

/// A D-Bus daemon of the test's own, for the length of the test case: start() it in
/// initTestCase, connect to address(), and it ends with the test object.
class PrivateBus
{
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    /// Starts the daemon and reads the address it listens on; a test failure when it cannot.
    void start()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());
    }

    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
