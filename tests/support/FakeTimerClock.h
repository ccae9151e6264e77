// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "components/ThdTimerClock.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

/// A clock the test moves by hand. Its alarms expire only when the test advances the clock to
/// their end time, and it tells whether the worker blocked in an alarm has seen the latest time,
/// so a test knows when the worker has settled. Any thread may call it.
class FakeTimerClock final : public TimerClock
{
public:
    /// One sleep as it was begun: when, and towards which end time.
    struct Sleep
    {
        TimePoint begin;
        TimePoint end;
    };

    explicit FakeTimerClock(TimePoint origin = TimePoint(std::chrono::hours(1000)))
        : m_origin(origin), m_now(origin)
    { }

    TimePoint now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    std::unique_ptr<TimerAlarm> createAlarm() override
    {
        std::lock_guard lock(m_mutex);
        auto alarm = std::make_unique<Alarm>(*this);
        m_alarms.push_back(alarm.get());
        return alarm;
    }

    TimePoint origin() const { return m_origin; }

    /// Milliseconds since the origin.
    long long elapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now() - m_origin).count();
    }

    void advance(std::chrono::nanoseconds by)
    {
        std::lock_guard lock(m_mutex);
        m_now += by;
        changed();
    }

    void advanceToMs(long long ms)
    {
        std::lock_guard lock(m_mutex);
        const TimePoint to = m_origin + std::chrono::milliseconds(ms);
        if (to > m_now)
            m_now = to;
        changed();
    }

    /// The end time, in milliseconds since the origin, of the sleep in progress of the alarm
    /// made first, if one is set and has not yet been waited out.
    std::optional<long long> pendingDeadlineMs() const
    {
        std::lock_guard lock(m_mutex);
        if (m_alarms.empty() || !m_alarms.front()->armed)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            m_alarms.front()->deadline - m_origin)
            .count();
    }

    /// Whether the worker of the alarm made first is blocked in a sleep that has not ended yet,
    /// having seen the latest time and end time.
    bool asleep() const
    {
        std::lock_guard lock(m_mutex);
        if (m_alarms.empty())
            return false;
        const Alarm& a = *m_alarms.front();
        return a.inWait && a.seen == m_generation && a.armed && m_now < a.deadline;
    }

    /// Every sleep begun so far, by any alarm.
    std::vector<Sleep> sleeps() const
    {
        std::lock_guard lock(m_mutex);
        return m_sleeps;
    }

private:
    struct Alarm final : TimerAlarm
    {
        explicit Alarm(FakeTimerClock& clock) : clock(clock) { }
        ~Alarm() override
        {
            std::lock_guard lock(clock.m_mutex);
            std::erase(clock.m_alarms, this);
        }

        void setDeadline(TimePoint end) override
        {
            std::lock_guard lock(clock.m_mutex);
            armed = true;
            deadline = end;
            clock.m_sleeps.push_back({ clock.m_now, end });
            clock.changed();
        }

        void wait() override
        {
            std::unique_lock lock(clock.m_mutex);
            inWait = true;
            while (!woken && !(armed && clock.m_now >= deadline)) {
                seen = clock.m_generation;
                clock.m_changed.wait(lock);
            }
            if (!woken)
                armed = false;
            inWait = false;
        }

        void wake() override
        {
            std::lock_guard lock(clock.m_mutex);
            woken = true;
            clock.changed();
        }

        FakeTimerClock& clock;
        bool armed = false;
        bool woken = false;
        bool inWait = false;
        TimePoint deadline {};
        unsigned long long seen = 0;
    };

    void changed() // m_mutex held
    {
        ++m_generation;
        m_changed.notify_all();
    }

    const TimePoint m_origin;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    TimePoint m_now;
    unsigned long long m_generation = 1;
    std::vector<Alarm*> m_alarms;
    std::vector<Sleep> m_sleeps;
};
