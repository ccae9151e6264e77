// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "components/ThdTimer.h"
#include "components/ThdTimerClock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>

class QEvent;

/// Where a worker stands. Paused is not a phase of its own: a pause holds the worker in the
/// phase it is in, and Holding is the one place where only a pause keeps it.
enum class WorkerPhase {
    Starting, ///< created, its first sleep not yet begun
    Sleeping, ///< towards a fixed end time
    Holding, ///< its sleep is over, but a pause keeps it from handing over
    HandingOver, ///< its tick is posted to the GUI thread, or held there by a pause
    Delivering, ///< the GUI thread runs the tick
    Resting, ///< delivered while paused: its next sleep begins when it is resumed
};

/// The worker of one TThreadedTimer: a thread that waits for the end of each sleep and then
/// posts the tick to the GUI thread. The GUI thread begins every sleep (at the start, when the
/// tick's handler has returned, or on a resume), so the next sleep always begins after the
/// handler has returned and the worker wakes once per tick. Pausing never suspends the
/// thread: a paused worker is held at the next step it would take.
/// Created, driven and destroyed on the GUI thread; its own thread runs only Execute().
class TTimerThread
{
public:
    TTimerThread(
        TThreadedTimer& owner, TimerClock& clock, std::uint32_t interval, TThreadPriority priority);
    /// Ends the thread without delivering another tick. Never waits for the GUI thread.
    ~TTimerThread();
    TTimerThread(const TTimerThread&) = delete;
    TTimerThread& operator=(const TTimerThread&) = delete;

    bool Suspended() const { return m_suspended; }
    void Suspend();
    void Resume();
    void setPriority(TThreadPriority priority);
    void setIntervalCopy(std::uint32_t interval) { m_intervalCopy.store(interval); }

    /// For tests and benchmarks: the worker of a timer, where it stands, its Linux thread id
    /// (0 until the thread runs), the number of pauses so far, and whether a tick that arrived
    /// during a pause is kept back. Called on the GUI thread.
    static const TTimerThread& of(const TThreadedTimer& timer) { return *timer.m_thread; }
    WorkerPhase phase() const;
    pid_t threadId() const;
    std::uint64_t pauseCount() const { return m_pauseCount; }
    bool tickHeld() const { return m_tickHeld; }

    /// When the tick being delivered was due, on the timer clock: the end time of its sleep, or,
    /// for a tick that a pause held back past that time, the moment the pause ended and let it
    /// go. GUI thread.
    TimerClock::TimePoint tickTime() const;

private:
    class HandOver;
    friend class HandOver;

    void Execute();
    void DoTimer();
    void started();
    void finishDelivery();
    void beginSleep(std::unique_lock<std::mutex>& lock);
    void postTick();

    TThreadedTimer& OwnerTimer;
    /// The length of the next sleep. Written and read on the GUI thread, which begins the
    /// sleeps; atomic so that any thread may read it safely.
    std::atomic<std::uint32_t> m_intervalCopy;
    TimerClock& m_clock;
    const std::unique_ptr<TimerAlarm> m_alarm;
    std::unique_ptr<HandOver> m_handOver; // lives on the GUI thread

    // GUI thread only.
    bool m_suspended = false;
    bool m_tickHeld = false; // a posted tick arrived during a pause and was kept back
    bool* m_destroyedDuringDelivery = nullptr;
    std::uint64_t m_pauseCount = 0;

    // Shared with the worker, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_resumed;
    WorkerPhase m_phase = WorkerPhase::Starting;
    bool m_paused = false;
    bool m_terminated = false;
    QEvent* m_spareTick = nullptr; // made on the GUI thread, posted by the worker
    TThreadPriority m_priority;
    pid_t m_threadId = 0;
    TimerClock::TimePoint m_tickDue {}; // end of the sleep begun last, or of the pause after it
    int m_baseNice = 0;

    std::thread m_thread; // last: starts when everything above is ready
};

/// Applies a TThreadPriority to the Linux thread tid, relative to the nice value baseNice it
/// started with. A level the process may not take is ignored. Returns whether it was applied.
bool ApplyThreadPriority(pid_t tid, TThreadPriority priority, int baseNice);
