// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "components/ThdTimer.h"

#include "components/ThdTimerClock.h"
#include "components/ThdTimerThread.h"

TThreadedTimer::TThreadedTimer(QObject* owner) : TThreadedTimer(owner, steadyTimerClock()) { }

TThreadedTimer::TThreadedTimer(QObject* owner, TimerClock& clock)
    : QObject(owner), m_enabled(true), m_interval(1000), m_priority(TThreadPriority::tpNormal)
{
    // The worker starts with the interval copy and the priority; the run rule is not applied.
    m_thread = std::make_unique<TTimerThread>(*this, clock, m_interval, m_priority);
}

TThreadedTimer::~TThreadedTimer()
{
    // Paused and kept paused, then ended without resuming: no tick once destruction has begun.
    m_enabled = false;
    UpdateTimer();
    m_thread.reset();
}

bool TThreadedTimer::Enabled() const
{
    return m_enabled;
}

void TThreadedTimer::setEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    UpdateTimer();
}

std::uint16_t TThreadedTimer::Interval() const
{
    return m_interval;
}

void TThreadedTimer::setInterval(std::uint16_t value)
{
    if (value == m_interval)
        return;
    m_interval = value;
    m_thread->setIntervalCopy(value);
    UpdateTimer();
}

const TNotifyEvent& TThreadedTimer::OnTimer() const
{
    return m_onTimer;
}

void TThreadedTimer::setOnTimer(TNotifyEvent handler)
{
    m_onTimer = std::move(handler);
    UpdateTimer();
}

TThreadPriority TThreadedTimer::ThreadPriority() const
{
    return m_priority;
}

void TThreadedTimer::setThreadPriority(TThreadPriority value)
{
    if (value == m_priority)
        return;
    m_priority = value;
    m_thread->setPriority(value);
    UpdateTimer();
}

std::int64_t TThreadedTimer::TickTimeNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        m_thread->tickTime().time_since_epoch())
        .count();
}

void TThreadedTimer::Timer()
{
    if (!m_onTimer)
        return;
    // A copy: the handler may assign OnTimer, which must not destroy the function it runs in.
    const TNotifyEvent handler = m_onTimer;
    handler(this);
}

void TThreadedTimer::UpdateTimer()
{
    if (!m_thread->Suspended())
        m_thread->Suspend();
    if (m_interval != 0 && m_enabled && m_onTimer)
        m_thread->Resume();
}
