// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DesktopNotifications.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

/// A notification service on the test's private bus that records its calls and can hold back
/// its answers to Notify until the test lets them go.
class FakeNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationService(QDBusConnection bus) : m_bus(std::move(bus)) { }

    struct Posted
    {
        uint id;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Posted> posted;
    QList<uint> closed;
    int capabilityQuestions = 0;
    bool holdAnswers = false;
    QList<QDBusMessage> heldAnswers;
    QStringList capabilities { QStringLiteral("actions"), QStringLiteral("body-markup") };

    void releaseAnswers()
    {
        for (const QDBusMessage& answer : std::exchange(heldAnswers, {}))
            m_bus.send(answer);
    }

    void invoke(uint id, const QString& key)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
        signal << id << key;
        m_bus.send(signal);
    }

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        ++capabilityQuestions;
        return capabilities;
    }

    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
        const QStringList& actions, const QVariantMap&, int)
    {
        const uint id = static_cast<uint>(posted.size()) + 1;
        posted.append({ id, summary, body, actions });
        if (holdAnswers) {
            setDelayedReply(true);
            heldAnswers << message().createReply(id);
        }
        return id;
    }

    void CloseNotification(uint id) { closed << id; }

private:
    QDBusConnection m_bus;
};

class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void actionsCountOnlyForTheNotificationShown();
    void withdrawnBeforeItShowedIsClosedWhenItDoes();
    void bodyIsPlainText_data();
    void bodyIsPlainText();
    void postsWaitingForTheServiceKeepOnlyTheLatest();
    void noServiceNothingShows();

private:
    PrivateBus m_bus;
    int m_round = 0;
    std::unique_ptr<QDBusConnection> m_serviceBus;
    std::unique_ptr<FakeNotificationService> m_service;
    std::unique_ptr<DesktopNotifications> m_notifications;
    /// Starts the program's side once the service is as a test wants it.
    DesktopNotifications& start();
    /// Pings the notification service on the program's connection and waits for the answer, or
    /// for the bus's error where no service is: the service (or the bus, also while it tries to
    /// start one for the name) takes the messages of a connection in the order sent, so once
    /// that answer has come through this thread's queue, so has every answer given to what the
    /// program sent before. Returns the answer, an invalid message if none came.
    QDBusMessage roundTrip();
};

void TestDesktopNotifications::initTestCase()
{
    m_bus.start();
}

void TestDesktopNotifications::init()
{
    ++m_round;
    m_serviceBus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("service %1").arg(m_round)));
    m_service = std::make_unique<FakeNotificationService>(*m_serviceBus);
    QVERIFY(m_serviceBus->registerObject(kPath, m_service.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(m_serviceBus->registerService(kInterface));
}

DesktopNotifications& TestDesktopNotifications::start()
{
    m_notifications = std::make_unique<DesktopNotifications>(
        QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("program %1").arg(m_round)),
        QStringLiteral("Zelvane"), QStringLiteral("org.example.zelvane"));
    return *m_notifications;
}

QDBusMessage TestDesktopNotifications::roundTrip()
{
    // Anything the program queued for the event loop's next turn goes out before the ping.
    QCoreApplication::processEvents();
    QDBusPendingCallWatcher ping(
        QDBusConnection(QStringLiteral("program %1").arg(m_round))
            .asyncCall(QDBusMessage::createMethodCall(kInterface, kPath,
                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"))));
    QSignalSpy answered(&ping, &QDBusPendingCallWatcher::finished);
    if (!QTest::qWaitFor([&answered] { return !answered.isEmpty(); }, 10000))
        return {};
    return ping.reply();
}

void TestDesktopNotifications::cleanup()
{
    // Withdrawn first: the end's own withdrawal waits for an answer that this thread, which the
    // service runs on too, could only give after the wait.
    if (m_notifications) {
        for (const auto alert :
            { DesktopNotifications::Alert::TimesUp, DesktopNotifications::Alert::Alarm })
            m_notifications->withdraw(alert);
    }
    m_notifications.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("program %1").arg(m_round));
    m_serviceBus->unregisterService(kInterface);
    m_serviceBus->unregisterObject(kPath);
    m_service.reset();
    QDBusConnection::disconnectFromBus(m_serviceBus->name());
    m_serviceBus.reset();
}

void TestDesktopNotifications::actionsCountOnlyForTheNotificationShown()
{
    using Alert = DesktopNotifications::Alert;
    DesktopNotifications& notifications = start();
    QSignalSpy actions(&notifications, &DesktopNotifications::actionInvoked);
    const QStringList buttons { QStringLiteral("ok"), QStringLiteral("OK"),
        QStringLiteral("snooze"), QStringLiteral("Snooze") };
    notifications.post(Alert::Alarm, QStringLiteral("09:15"), QStringLiteral("first"), buttons);
    QTRY_COMPARE(m_service->posted.size(), 1);
    // The answer has come back once the service's action on it is heard.
    m_service->invoke(1, QStringLiteral("ok"));
    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.at(0).at(0).value<Alert>(), Alert::Alarm);
    QCOMPARE(actions.at(0).at(1).toString(), QStringLiteral("ok"));

    // A second post withdraws the first; an action on the first then does nothing.
    notifications.post(Alert::Alarm, QStringLiteral("09:20"), QStringLiteral("second"), buttons);
    QTRY_COMPARE(m_service->posted.size(), 2);
    QTRY_COMPARE(m_service->closed, QList<uint> { 1 });
    m_service->invoke(1, QStringLiteral("snooze"));
    m_service->invoke(2, QStringLiteral("snooze"));
    QTRY_COMPARE(actions.size(), 2);
    QCOMPARE(actions.at(1).at(1).toString(), QStringLiteral("snooze"));

    // Withdrawn: its late actions do nothing, and the other alert's notification is not it.
    notifications.withdraw(Alert::Alarm);
    notifications.post(Alert::TimesUp, QStringLiteral("Time's Up!"), QString(), {});
    QTRY_COMPARE(m_service->posted.size(), 3);
    QTRY_COMPARE(m_service->closed, (QList<uint> { 1, 2 }));
    m_service->invoke(2, QStringLiteral("ok"));
    m_service->invoke(3, QStringLiteral("default"));
    QTRY_COMPARE(actions.size(), 3);
    QCOMPARE(actions.at(2).at(0).value<Alert>(), Alert::TimesUp);
}

void TestDesktopNotifications::withdrawnBeforeItShowedIsClosedWhenItDoes()
{
    DesktopNotifications& notifications = start();
    m_service->holdAnswers = true;
    notifications.post(DesktopNotifications::Alert::Alarm, QStringLiteral("07:30"),
        QStringLiteral("acknowledged at once"), {});
    QTRY_COMPARE(m_service->heldAnswers.size(), 1);
    notifications.withdraw(DesktopNotifications::Alert::Alarm);
    QCOMPARE(roundTrip().type(), QDBusMessage::ReplyMessage);
    QVERIFY(m_service->closed.isEmpty()); // its id is not known yet
    m_service->releaseAnswers();
    QTRY_COMPARE(m_service->closed, QList<uint> { 1 });
}

void TestDesktopNotifications::bodyIsPlainText_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    const QStringList markup { QStringLiteral("actions"), QStringLiteral("body-markup") };
    QTest::newRow("service reads markup: escaped")
        << markup << QStringLiteral("Tea &lt;b&gt;now&lt;/b&gt; &amp; cake");
    QTest::newRow("service shows text as it is")
        << QStringList { QStringLiteral("actions") } << QStringLiteral("Tea <b>now</b> & cake");
}

void TestDesktopNotifications::bodyIsPlainText()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    m_service->capabilities = capabilities;
    DesktopNotifications& notifications = start();
    // The capabilities are asked for with the first notification, which waits for the answer;
    // a start alone asks nothing of the service.
    QCOMPARE(roundTrip().type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_service->capabilityQuestions, 0);
    notifications.post(DesktopNotifications::Alert::Alarm, QStringLiteral("<i>09:15</i>"),
        QStringLiteral("Tea <b>now</b> & cake"), {});
    QTRY_COMPARE(m_service->posted.size(), 1);
    QCOMPARE(m_service->capabilityQuestions, 1);
    QCOMPARE(m_service->posted.at(0).summary, QStringLiteral("<i>09:15</i>"));
    QCOMPARE(m_service->posted.at(0).body, body);
}

void TestDesktopNotifications::postsWaitingForTheServiceKeepOnlyTheLatest()
{
    using Alert = DesktopNotifications::Alert;
    DesktopNotifications& notifications = start();
    QSignalSpy actions(&notifications, &DesktopNotifications::actionInvoked);
    // All before the service's capabilities can have come back.
    notifications.post(Alert::Alarm, QStringLiteral("09:15"), QStringLiteral("first"), {});
    notifications.post(Alert::Alarm, QStringLiteral("09:20"), QStringLiteral("second"), {});
    notifications.post(Alert::TimesUp, QStringLiteral("Time's Up!"), QString(), {});
    notifications.withdraw(Alert::TimesUp);
    QTRY_COMPARE(m_service->posted.size(), 1);
    // The answer to that post has come back once the service's action on it is heard; what the
    // program sent after the answer has reached the service once a later ping has.
    m_service->invoke(1, QStringLiteral("ok"));
    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.at(0).at(0).value<Alert>(), Alert::Alarm);
    QCOMPARE(roundTrip().type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_service->posted.size(), 1);
    QCOMPARE(m_service->posted.at(0).body, QStringLiteral("second"));
    QCOMPARE(m_service->capabilityQuestions, 1);
    QVERIFY(m_service->closed.isEmpty());
}

void TestDesktopNotifications::noServiceNothingShows()
{
    m_serviceBus->unregisterService(kInterface);
    DesktopNotifications& notifications = start();
    QSignalSpy actions(&notifications, &DesktopNotifications::actionInvoked);
    notifications.post(
        DesktopNotifications::Alert::TimesUp, QStringLiteral("Time's Up!"), QString(), {});
    notifications.withdraw(DesktopNotifications::Alert::TimesUp);
    QCOMPARE(roundTrip().type(), QDBusMessage::ErrorMessage);
    QVERIFY(m_service->posted.isEmpty());
    QVERIFY(actions.isEmpty());
}

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
