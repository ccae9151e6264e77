// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/PageHost.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class DesktopNotifications;

/// The window as a page's tests see it: every request is written down, in order, and does no
/// more than that, except RunAlert, which runs the steps, and ShowPage, which keeps the sheet that
/// was put in front. A test may give any request an action of its own (onRequest).
class FakePageHost final : public PageHost
{
public:
    void EnterCompactMode() override { request(QStringLiteral("enter compact mode")); }
    void RestoreNormalSize() override { request(QStringLiteral("restore normal size")); }
    void LeaveCompactModeForAlert() override { request(QStringLiteral("leave compact mode")); }
    void CloseLapLog() override { request(QStringLiteral("close lap log")); }
    void ShowPage(QWidget* sheet) override
    {
        shownPage = sheet;
        request(QStringLiteral("show page"));
    }
    void BringForward() override { request(QStringLiteral("bring forward")); }
    void SoundAlarm() override { request(QStringLiteral("sound alarm")); }
    DesktopNotifications* Notifications() const override { return notifications; }
    void RunAlert(const std::function<void()>& steps) override
    {
        request(QStringLiteral("alert"));
        steps();
        request(QStringLiteral("alert done"));
    }

    /// Every request so far, in order.
    QStringList requests;
    /// The sheet ShowPage last put in front; null before.
    QWidget* shownPage = nullptr;
    /// Where the page posts its notifications; none when null.
    DesktopNotifications* notifications = nullptr;
    /// Runs after each request is written down, with its name.
    std::function<void(const QString& request)> onRequest;

private:
    void request(const QString& name)
    {
        requests << name;
        if (onRequest)
            onRequest(name);
    }
};
