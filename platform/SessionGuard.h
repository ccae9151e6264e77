// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

/// Ends the program in good order when the desktop session ends (the session manager's request
/// to commit data) or the process is told to stop (SIGTERM, SIGHUP, SIGINT): runs a save on the
/// GUI thread, then ends the event loop with the save's status, 0 when it succeeded. A save that
/// fails is written to standard error and ends with status 1, since nobody is left to answer a
/// message box. The signal handler only writes a byte to a pipe that a socket notifier on the
/// GUI thread watches; after the first of a signal, that signal has its default action again, so
/// a second one ends a program whose save hangs. One per process; GUI thread only.
class SessionGuard final : public QObject
{
    Q_OBJECT

public:
    /// save raises AppError (or another std::exception) when it cannot save; end is called with
    /// the exit status once the save is over (QCoreApplication::exit when empty).
    explicit SessionGuard(std::function<void()> save, std::function<void(int status)> end = {},
        QObject* parent = nullptr);
    /// Gives the three signals their previous handling back.
    ~SessionGuard() override;
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

    /// Saves and ends, at most once per guard; what a signal or the session manager asks for.
    void endSession();

private:
    void readWakeUps();

    std::function<void()> m_save;
    std::function<void(int)> m_end;
    QSocketNotifier* m_notifier = nullptr;
    bool m_ended = false;
};
