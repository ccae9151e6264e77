// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class QDBusPendingCallWatcher;

/// The program's alerts as desktop notifications, through the freedesktop notification service
/// on the session bus, and the actions the user picks in them. Each kind of alert shows at most
/// one notification; posting a new one withdraws the old, and an action counts only while its
/// notification is the one shown for that kind, so a late action on a withdrawn or earlier
/// notification does nothing. Every call is asynchronous; without a service nothing shows and
/// nothing else changes. GUI thread only.
class DesktopNotifications final : public QObject
{
    Q_OBJECT

public:
    enum class Alert { TimesUp, Alarm };

    /// appName and icon are what the service shows the notifications under.
    DesktopNotifications(
        QDBusConnection bus, QString appName, QString icon, QObject* parent = nullptr);
    /// Withdraws what still shows, waiting a moment for the service: actions on a notification
    /// of a program that has ended would go nowhere.
    ~DesktopNotifications() override;

    /// Shows a notification for alert with a plain-text summary and body and the given actions
    /// (pairs of key and label, in order), withdrawing the one shown before.
    void post(Alert alert, const QString& summary, const QString& body, const QStringList& actions);
    /// Withdraws the notification of alert, if one shows (or is on its way).
    void withdraw(Alert alert);

Q_SIGNALS:
    /// The user picked action key in the notification shown now for alert.
    void actionInvoked(DesktopNotifications::Alert alert, const QString& key);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& key);
    void onNotificationClosed(uint id, uint reason);

private:
    /// A notification waiting for the service's capabilities.
    struct Pending
    {
        QString summary;
        QString body;
        QStringList actions;
    };

    struct Shown
    {
        /// The service's id of the notification shown, 0 for none.
        uint id = 0;
        /// Counts posts and withdrawals, so that a reply to an earlier post can tell it is late.
        std::uint64_t generation = 0;
        std::optional<Pending> pending;
    };

    enum class Capabilities { Unknown, Asking, Known };

    Shown& shown(Alert alert) { return m_shown[static_cast<std::size_t>(alert)]; }
    void close(uint id);
    /// Sends the alert's pending notification.
    void send(Alert alert);

    QDBusConnection m_bus;
    QString m_appName;
    QString m_icon;
    /// Whether the service reads markup in bodies; assumed until it says, since most do.
    bool m_bodyMarkup = true;
    Capabilities m_capabilities = Capabilities::Unknown;
    std::array<Shown, 2> m_shown {};
};
