// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "components/ThdTimerThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

QEvent::Type tickEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type startEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

/// The receiver of the worker's posted ticks, on the GUI thread. Because the ticks travel as
/// posted events, they run wherever the GUI thread processes events: the main loop, modal
/// dialogs and nested event processing.
class TTimerThread::HandOver final : public QObject
{
public:
    explicit HandOver(TTimerThread& thread) : m_thread(&thread) { }

    /// Cuts the link to a worker that is being destroyed; later events are dropped.
    void detach() { m_thread = nullptr; }
    bool delivering() const { return m_delivering; }

    bool event(QEvent* e) override
    {
        if (e->type() != tickEventType() && e->type() != startEventType())
            return QObject::event(e);
        if (m_thread) {
            if (e->type() == startEventType()) {
                m_thread->started();
            } else {
                m_delivering = true;
                m_thread->DoTimer(); // may destroy the worker and detach this object
                m_delivering = false;
            }
        }
        return true;
    }

private:
    TTimerThread* m_thread;
    bool m_delivering = false;
};

TTimerThread::TTimerThread(
    TThreadedTimer& owner, TimerClock& clock, std::uint32_t interval, TThreadPriority priority)
    : OwnerTimer(owner),
      m_intervalCopy(interval),
      m_clock(clock),
      m_alarm(clock.createAlarm()),
      m_handOver(std::make_unique<HandOver>(*this)),
      m_spareTick(new QEvent(tickEventType())),
      m_priority(priority)
{
    // The first sleep begins once the GUI thread gets back to its events, unless a pause holds
    // the worker by then: an owner that disables the timer right after creating it holds the
    // worker before its first sleep, whichever thread the scheduler runs first.
    QCoreApplication::postEvent(m_handOver.get(), new QEvent(startEventType()));
    m_thread = std::thread([this] { Execute(); });
}

TTimerThread::~TTimerThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_terminated = true;
        m_paused = true;
    }
    m_resumed.notify_one();
    m_alarm->wake();
    // The worker never waits for the GUI thread, so this returns as soon as it has seen the flag.
    m_thread.join();
    delete m_spareTick;
    if (m_destroyedDuringDelivery)
        *m_destroyedDuringDelivery = true;
    m_handOver->detach();
    if (m_handOver->delivering())
        m_handOver.release()->deleteLater(); // its event() is still on the stack
    // Otherwise the receiver goes now, and with it any tick still queued for it.
}

void TTimerThread::Execute()
{
    // Expiry of the alarm is exact; this keeps every other timed wait of the thread exact too.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    {
        std::lock_guard lock(m_mutex);
        m_threadId = gettid();
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(m_threadId));
        m_baseNice = errno == 0 ? nice : 0;
        ApplyThreadPriority(m_threadId, m_priority, m_baseNice);
    }
    for (;;) {
        m_alarm->wait();
        std::unique_lock lock(m_mutex);
        if (m_terminated)
            return;
        if (m_phase != WorkerPhase::Sleeping)
            continue;
        if (m_paused) {
            m_phase = WorkerPhase::Holding;
            m_resumed.wait(lock, [this] { return !m_paused || m_terminated; });
            if (m_terminated)
                return;
        }
        m_phase = WorkerPhase::HandingOver;
        QEvent* tick = std::exchange(m_spareTick, nullptr);
        lock.unlock();
        // The event was made on the GUI thread, which also deletes it: the worker only passes it.
        QCoreApplication::postEvent(m_handOver.get(), tick, Qt::HighEventPriority);
    }
}

void TTimerThread::started()
{
    std::unique_lock lock(m_mutex);
    if (!m_suspended && m_phase == WorkerPhase::Starting)
        beginSleep(lock);
}

void TTimerThread::DoTimer()
{
    if (m_suspended) {
        // Disabled from outside while the tick waited in the queue: kept until the next resume.
        m_tickHeld = true;
        return;
    }
    m_tickHeld = false;
    {
        std::lock_guard lock(m_mutex);
        m_phase = WorkerPhase::Delivering;
    }
    // Ends the delivery when the handler returns, by a return or an exception, unless the
    // handler destroyed the timer.
    struct Finish
    {
        TTimerThread* thread;
        bool destroyed = false;
        ~Finish()
        {
            if (!destroyed) {
                thread->m_destroyedDuringDelivery = nullptr;
                thread->finishDelivery();
            }
        }
    } finish { this };
    m_destroyedDuringDelivery = &finish.destroyed;
    OwnerTimer.Timer();
}

void TTimerThread::finishDelivery()
{
    std::unique_lock lock(m_mutex);
    if (m_suspended)
        m_phase = WorkerPhase::Resting; // paused by its own handler
    else
        beginSleep(lock);
}

void TTimerThread::beginSleep(std::unique_lock<std::mutex>& lock)
{
    (void)lock; // held by the caller
    const auto deadline = m_clock.now() + std::chrono::milliseconds(m_intervalCopy.load());
    if (!m_spareTick)
        m_spareTick = new QEvent(tickEventType());
    m_phase = WorkerPhase::Sleeping;
    m_tickDue = deadline;
    m_alarm->setDeadline(deadline);
}

TimerClock::TimePoint TTimerThread::tickTime() const
{
    std::lock_guard lock(m_mutex);
    return m_tickDue;
}

void TTimerThread::postTick()
{
    QCoreApplication::postEvent(
        m_handOver.get(), new QEvent(tickEventType()), Qt::HighEventPriority);
}

void TTimerThread::Suspend()
{
    m_suspended = true;
    ++m_pauseCount;
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void TTimerThread::Resume()
{
    m_suspended = false;
    bool wakeWorker = false;
    {
        std::unique_lock lock(m_mutex);
        m_paused = false;
        switch (m_phase) {
        case WorkerPhase::Starting:
        case WorkerPhase::Resting:
            beginSleep(lock);
            break;
        case WorkerPhase::Holding:
            // Held past its end time: the tick is due now, not at that end time.
            m_tickDue = m_clock.now();
            wakeWorker = true;
            break;
        case WorkerPhase::Sleeping:
            // The end time passed during the pause, the worker just has not seen it yet: the
            // same as held.
            m_tickDue = std::max(m_tickDue, m_clock.now());
            break;
        case WorkerPhase::HandingOver:
        case WorkerPhase::Delivering:
            break;
        }
        // A posted tick the pause kept back is let go now: the same as held.
        if (m_tickHeld)
            m_tickDue = std::max(m_tickDue, m_clock.now());
    }
    // Notified after unlocking, so the worker does not wake into a held lock.
    if (wakeWorker)
        m_resumed.notify_one();
    if (m_tickHeld) {
        m_tickHeld = false;
        postTick();
    }
}

void TTimerThread::setPriority(TThreadPriority priority)
{
    std::lock_guard lock(m_mutex);
    m_priority = priority;
    if (m_threadId != 0)
        ApplyThreadPriority(m_threadId, priority, m_baseNice);
    // Otherwise the worker applies it when it starts.
}

WorkerPhase TTimerThread::phase() const
{
    std::lock_guard lock(m_mutex);
    return m_phase;
}

pid_t TTimerThread::threadId() const
{
    std::lock_guard lock(m_mutex);
    return m_threadId;
}

bool ApplyThreadPriority(pid_t tid, TThreadPriority priority, int baseNice)
{
    sched_param param {};
    if (priority == TThreadPriority::tpIdle)
        return sched_setscheduler(tid, SCHED_IDLE, &param) == 0;

    int offset = 0;
    switch (priority) {
    case TThreadPriority::tpLowest:
        offset = 10;
        break;
    case TThreadPriority::tpLower:
        offset = 5;
        break;
    case TThreadPriority::tpHigher:
        offset = -5;
        break;
    case TThreadPriority::tpHighest:
        offset = -10;
        break;
    case TThreadPriority::tpTimeCritical:
        offset = -15;
        break;
    case TThreadPriority::tpIdle:
    case TThreadPriority::tpNormal:
        break;
    }
    if (sched_getscheduler(tid) != SCHED_OTHER && sched_setscheduler(tid, SCHED_OTHER, &param) != 0)
        return false;
    const int nice = std::clamp(baseNice + offset, -20, 19);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}
