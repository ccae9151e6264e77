// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

/// The seven scheduling levels a worker thread can be given.
enum class TThreadPriority {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical,
};

/// An event handler bound to an object; empty means unassigned. Called with the sender.
using TNotifyEvent = std::function<void(QObject* sender)>;

class TTimerThread;
class TimerClock;

/// Raises OnTimer on the GUI thread every Interval milliseconds, paced by a worker thread of its
/// own that sleeps to a fixed end time, hands the tick over and waits for the handler to return.
/// Construct, use and destroy on the GUI thread only.
class TThreadedTimer : public QObject
{
    Q_OBJECT

public:
    /// The real clock and sleep.
    explicit TThreadedTimer(QObject* owner);
    /// A clock and sleep of the caller's (tests); it must outlive the timer.
    TThreadedTimer(QObject* owner, TimerClock& clock);
    ~TThreadedTimer() override;

    bool Enabled() const;
    void setEnabled(bool value);

    std::uint16_t Interval() const;
    void setInterval(std::uint16_t value);

    const TNotifyEvent& OnTimer() const;
    void setOnTimer(TNotifyEvent handler);

    TThreadPriority ThreadPriority() const;
    void setThreadPriority(TThreadPriority value);

    /// Inside OnTimer: the moment the tick was due, in steady-clock nanoseconds (the timer
    /// clock's time base): the end of the sleep it ends or, when a pause held it past that end
    /// (disabled, then enabled again later), the moment it was let go. Sound placed by it keeps
    /// the ticks' own spacing, whatever the GUI thread's delay in running them.
    std::int64_t TickTimeNs() const;

protected:
    /// Delivers one tick: calls OnTimer with this timer as sender if it is assigned.
    virtual void Timer();

private:
    friend class TTimerThread;
    void UpdateTimer();

    bool m_enabled = true;
    std::uint16_t m_interval = 1000;
    TNotifyEvent m_onTimer;
    std::unique_ptr<TTimerThread> m_thread;
    TThreadPriority m_priority = TThreadPriority::tpNormal;
};
