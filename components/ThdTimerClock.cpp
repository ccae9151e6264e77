// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "components/ThdTimerClock.h"

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

namespace {

/// An alarm on a timer file descriptor. wait() reads the descriptor, which blocks until the
/// timer has expired; an expired absolute timer stays readable until it is read or set again.
class SteadyAlarm final : public TimerAlarm
{
public:
    SteadyAlarm() : m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC))
    {
        if (m_fd < 0)
            throw std::system_error(errno, std::generic_category(), "timerfd_create");
    }
    ~SteadyAlarm() override { close(m_fd); }
    SteadyAlarm(const SteadyAlarm&) = delete;
    SteadyAlarm& operator=(const SteadyAlarm&) = delete;

    void setDeadline(TimePoint deadline) override
    {
        const auto ns
            = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch())
                  .count();
        if (!arm(TFD_TIMER_ABSTIME, ns)) {
            // A refused deadline would leave the timer disarmed and the thread asleep for good:
            // wait out what is left of it instead.
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                deadline - std::chrono::steady_clock::now())
                                  .count();
            arm(0, left);
        }
    }

    void wait() override
    {
        std::uint64_t expirations = 0;
        while (read(m_fd, &expirations, sizeof expirations) < 0 && errno == EINTR) { }
    }

    // One nanosecond from now: the timer expires at once and stays expired. Relative, so that
    // nothing that shifts absolute times (a clock shim under test) can turn it into a refusal
    // and leave a closing owner waiting on a thread that never wakes.
    void wake() override { arm(0, 1); }

private:
    bool arm(int flags, std::int64_t ns)
    {
        itimerspec value {};
        // An all-zero value would disarm the timer; steady_clock never reads zero after boot.
        if (ns <= 0)
            ns = 1;
        value.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        value.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        return timerfd_settime(m_fd, flags, &value, nullptr) == 0;
    }

    int m_fd;
};

class SteadyTimerClock final : public TimerClock
{
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    std::unique_ptr<TimerAlarm> createAlarm() override { return std::make_unique<SteadyAlarm>(); }
};

} // namespace

TimerClock& steadyTimerClock()
{
    static SteadyTimerClock clock;
    return clock;
}
