// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class DesktopNotifications;
class QWidget;

/// What a page asks of the main window that holds it, and no more: the pages reach the window
/// only through here. The main window implements it; a page's tests hand in a fake. GUI thread
/// only.
class PageHost
{
public:
    virtual ~PageHost() = default;

    /// Shows the window as the compact stopwatch strip, above all others.
    virtual void EnterCompactMode() = 0;
    /// Leaves compact mode: the full window, where it was left.
    virtual void RestoreNormalSize() = 0;
    /// An alert's first step: leaves compact mode if it is on. Every step of the leaving runs; a
    /// settings write it could not make is reported once the alert's steps are done (RunAlert).
    virtual void LeaveCompactModeForAlert() = 0;
    /// Closes the lap log window if it shows.
    virtual void CloseLapLog() = 0;
    /// Puts the page on sheet in front.
    virtual void ShowPage(QWidget* sheet) = 0;
    /// Un-minimises the window, asks the desktop to raise it and marks it in the task bar. The
    /// desktop may refuse to raise it; nothing is reported.
    virtual void BringForward() = 0;
    /// Plays the two-tone siren; returns when it is over (about a second).
    virtual void SoundAlarm() = 0;
    /// Where the alerts are also posted as desktop notifications; null when nowhere.
    virtual DesktopNotifications* Notifications() const = 0;
    /// Runs the steps of an alert (the countdown's end, a due alarm), then reports the write that
    /// leaving compact mode could not make, once: a refused write never swallows the alert.
    virtual void RunAlert(const std::function<void()>& steps) = 0;
};
