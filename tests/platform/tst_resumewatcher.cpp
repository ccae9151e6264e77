// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ResumeWatcher.h"
#include "tests/support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");

void sendPrepareForSleep(QDBusConnection& from, bool sleeping)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    // The signal's one argument is true before going to sleep and false after waking.
    signal << sleeping;
    QVERIFY(from.send(signal));
}

} // namespace

/// The watcher on a private bus of the test's own, where a connection of the test owns logind's
/// name and plays the system going to sleep and waking.
class TestResumeWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onlyLogindsWakingCounts_data();
    void onlyLogindsWakingCounts();

private:
    PrivateBus m_bus;
};

void TestResumeWatcher::initTestCase()
{
    m_bus.start();
}

void TestResumeWatcher::onlyLogindsWakingCounts_data()
{
    QTest::addColumn<bool>("fromLogind");
    QTest::addColumn<bool>("sleeping");
    QTest::addColumn<int>("resumes");
    QTest::newRow("waking") << true << false << 1;
    QTest::newRow("going to sleep") << true << true << 0;
    QTest::newRow("a look-alike from another sender") << false << false << 0;
}

void TestResumeWatcher::onlyLogindsWakingCounts()
{
    QFETCH(bool, fromLogind);
    QFETCH(bool, sleeping);
    QFETCH(int, resumes);
    // QtDBus keeps connections by name for the whole process, so the row's tag gives each row
    // fresh ones.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QDBusConnection logind
        = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("logind ") + tag);
    QDBusConnection other
        = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("other ") + tag);
    QDBusConnection system
        = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("system ") + tag);
    QVERIFY(logind.isConnected() && other.isConnected() && system.isConnected());
    QVERIFY(logind.registerService(kLogind));

    ResumeWatcher watcher(system);
    QSignalSpy resumed(&watcher, &ResumeWatcher::resumed);
    sendPrepareForSleep(fromLogind ? logind : other, sleeping);
    // Then logind's own waking, which always counts: whatever came before it has been delivered
    // by the time it arrives.
    sendPrepareForSleep(logind, false);
    // The extra one is the closing signal: "waking" must reach 2, the other rows 1.
    QTRY_COMPARE(resumed.size(), resumes + 1);
    // Leaves time for a surplus resume to show up, which the wait above would miss.
    QTest::qWait(50);
    QCOMPARE(resumed.size(), resumes + 1);

    // The bus outlives the row, so the name is given up for the next row to claim.
    logind.unregisterService(kLogind);
    for (const QDBusConnection& connection : { logind, other, system })
        QDBusConnection::disconnectFromBus(connection.name());
}

QTEST_GUILESS_MAIN(TestResumeWatcher)
#include "tst_resumewatcher.moc"
