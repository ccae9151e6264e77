// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <memory>

/// The end of one worker's sleep. Whoever begins a sleep sets its end time; the worker blocks in
/// wait() until that time has passed. setDeadline() and wake() may be called on any thread,
/// wait() only on the worker thread that owns the alarm.
class TimerAlarm
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~TimerAlarm() = default;

    /// Begins a sleep that ends at deadline. Called only while no earlier sleep is in progress.
    virtual void setDeadline(TimePoint deadline) = 0;

    /// Blocks until the end time set last has passed, and returns once for each end time set.
    /// Returns at once, now and on every later call, once wake() has been called.
    virtual void wait() = 0;

    /// Ends the wait in progress and every later one: used to shut the worker down.
    virtual void wake() = 0;
};

/// The time base of the threaded timer: the current time and alarms for its workers' sleeps.
/// Tests replace it with a clock they advance by hand. Any thread may call it.
class TimerClock
{
public:
    using TimePoint = TimerAlarm::TimePoint;

    virtual ~TimerClock() = default;

    virtual TimePoint now() const = 0;

    /// A new alarm for one worker, not set.
    virtual std::unique_ptr<TimerAlarm> createAlarm() = 0;
};

/// The real clock: steady_clock, and alarms on CLOCK_MONOTONIC timer file descriptors, which
/// expire at the end time without the timer slack of a sleep and can be set from any thread
/// without waking the worker.
TimerClock& steadyTimerClock();
