// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

/// Critical: the alerts wait for the user, and most services keep critical ones on screen.
constexpr unsigned char kUrgencyCritical = 2;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

QDBusMessage closeCall(uint id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    return message;
}

} // namespace

DesktopNotifications::DesktopNotifications(
    QDBusConnection bus, QString appName, QString icon, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_appName(std::move(appName)), m_icon(std::move(icon))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
    // The service's capabilities are asked for with the first notification, not here: asking
    // would start a notification service that the desktop starts on demand, for a program that
    // may never notify.
}

DesktopNotifications::~DesktopNotifications()
{
    for (const Shown& slot : m_shown) {
        if (slot.id != 0)
            m_bus.call(closeCall(slot.id), QDBus::Block, 1000);
    }
}

void DesktopNotifications::post(
    Alert alert, const QString& summary, const QString& body, const QStringList& actions)
{
    withdraw(alert);
    if (!m_bus.isConnected())
        return;
    Shown& slot = shown(alert);
    slot.pending = Pending { summary, body, actions };
    if (m_capabilities == Capabilities::Known) {
        send(alert);
        return;
    }
    if (m_capabilities == Capabilities::Asking)
        return; // sent with the answer
    m_capabilities = Capabilities::Asking;
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        w->deleteLater();
        // Without an answer the assumption stands.
        if (reply.isValid())
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        m_capabilities = Capabilities::Known;
        for (const Alert waiting : { Alert::TimesUp, Alert::Alarm }) {
            if (shown(waiting).pending)
                send(waiting);
        }
    });
}

void DesktopNotifications::send(Alert alert)
{
    Shown& slot = shown(alert);
    const Pending notification = *std::exchange(slot.pending, std::nullopt);
    const std::uint64_t generation = slot.generation;

    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kUrgencyCritical));
    hints.insert(QStringLiteral("desktop-entry"), m_icon);
    QDBusMessage notify = call(QStringLiteral("Notify"));
    // User text is never markup: a service that reads markup in bodies gets it escaped.
    notify << m_appName << uint(0) << m_icon << notification.summary
           << (m_bodyMarkup ? notification.body.toHtmlEscaped() : notification.body)
           << notification.actions << hints
           << int(0); // never expires: the alert waits for the user, as the window does
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, alert, generation](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<uint> reply = *w;
            w->deleteLater();
            if (!reply.isValid())
                return;
            Shown& slot = shown(alert);
            if (slot.generation == generation)
                slot.id = reply.value();
            else
                close(reply.value()); // withdrawn or replaced before it showed
        });
}

void DesktopNotifications::withdraw(Alert alert)
{
    Shown& slot = shown(alert);
    ++slot.generation;
    slot.pending.reset();
    const uint id = slot.id;
    slot.id = 0;
    if (id != 0)
        close(id);
}

void DesktopNotifications::close(uint id)
{
    m_bus.asyncCall(closeCall(id));
}

void DesktopNotifications::onActionInvoked(uint id, const QString& key)
{
    for (const Alert alert : { Alert::TimesUp, Alert::Alarm }) {
        if (id != 0 && shown(alert).id == id)
            Q_EMIT actionInvoked(alert, key);
    }
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    // Dismissed by the user or expired: later actions on it do nothing; nothing else changes.
    for (Shown& slot : m_shown) {
        if (id != 0 && slot.id == id)
            slot.id = 0;
    }
}
