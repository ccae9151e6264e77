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
        arm(ns);
    }

    void wait() override
    {
        std::uint64_t expirations = 0;
        while (read(m_fd, &expirations, sizeof expirations) < 0 && errno == EINTR) { }
    }

    // An absolute time long past: the timer expires at once and stays expired.
    void wake() override { arm(1); }

private:
    void arm(std::int64_t ns)
    {
        itimerspec value {};
        // An all-zero value would disarm the timer; steady_clock never reads zero after boot.
        if (ns <= 0)
            ns = 1;
        value.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        value.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &value, nullptr);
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
