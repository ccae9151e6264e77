// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures the threaded timer against a precise QTimer of the same interval, in one run:
//   hand-over   from the worker's wake-up at the end of its sleep to the handler's start
//   lateness    from the end of the sleep (QTimer: the due time of its schedule) to the
//               handler's start
//   drift       time between two handler starts minus the interval
//   switches    context switches (voluntary and involuntary) of all threads, per tick
// Usage: bench_thdtimer [ticks at 200 ms, default 50] [ticks at 1000 ms, default 15]
#include "components/ThdTimer.h"
#include "components/ThdTimerClock.h"
#include "components/ThdTimerThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double toMs(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

long long nanos(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

/// The real clock, noting the end time of each sleep and the moment the worker woke from it.
class MeasuringClock final : public TimerClock
{
public:
    std::atomic<long long> lastDeadline { 0 };
    std::atomic<long long> lastWake { 0 };

    TimePoint now() const override { return steadyTimerClock().now(); }
    std::unique_ptr<TimerAlarm> createAlarm() override
    {
        return std::make_unique<Alarm>(*this, steadyTimerClock().createAlarm());
    }

private:
    class Alarm final : public TimerAlarm
    {
    public:
        Alarm(MeasuringClock& clock, std::unique_ptr<TimerAlarm> real)
            : m_clock(clock), m_real(std::move(real))
        { }
        void setDeadline(TimePoint deadline) override
        {
            m_clock.lastDeadline.store(nanos(deadline));
            m_real->setDeadline(deadline);
        }
        void wait() override
        {
            m_real->wait();
            m_clock.lastWake.store(nanos(Clock::now()));
        }
        void wake() override { m_real->wake(); }

    private:
        MeasuringClock& m_clock;
        std::unique_ptr<TimerAlarm> m_real;
    };
};

/// Context switches, voluntary and involuntary, of one thread (task) of this process.
long long contextSwitches(const QString& task)
{
    long long total = 0;
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("voluntary_ctxt_switches:")
            || line.startsWith("nonvoluntary_ctxt_switches:"))
            total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

/// Context switches of the whole process and of the GUI thread.
struct Switches
{
    long long process = 0;
    long long gui = 0;

    static Switches now()
    {
        Switches s;
        const QStringList tasks
            = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& task : tasks)
            s.process += contextSwitches(task);
        s.gui = contextSwitches(QString::number(QCoreApplication::applicationPid()));
        return s;
    }
};

struct Figures
{
    std::vector<double> handOver; // ms; empty for QTimer
    std::vector<double> lateness; // ms
    std::vector<double> drift; // ms
    double switchesPerTick = 0;
    double guiSwitchesPerTick = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(rank, v.size() - 1)];
}

double mean(const std::vector<double>& v)
{
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

/// Collects handler start times. The switch count starts right after the first tick's handler
/// (so that reading it does not lengthen a period) and ends at the last tick.
struct Recorder
{
    int ticks;
    std::vector<Clock::time_point> starts;
    Switches switchesAtFirst;
    Switches switchesAtLast;
    QEventLoop loop;

    explicit Recorder(int ticks) : ticks(ticks) { starts.reserve(static_cast<std::size_t>(ticks)); }

    /// Returns the handler's start time.
    Clock::time_point tick()
    {
        const auto t = Clock::now();
        starts.push_back(t);
        if (starts.size() == 1)
            QTimer::singleShot(0, [this] { switchesAtFirst = Switches::now(); });
        if (static_cast<int>(starts.size()) == ticks) {
            switchesAtLast = Switches::now();
            loop.quit();
        }
        return t;
    }

    void fillDrift(Figures& f, int intervalMs) const
    {
        for (std::size_t i = 1; i < starts.size(); ++i)
            f.drift.push_back(toMs(starts[i] - starts[i - 1]) - intervalMs);
        const auto periods = static_cast<double>(std::max<std::size_t>(1, starts.size() - 1));
        f.switchesPerTick
            = static_cast<double>(switchesAtLast.process - switchesAtFirst.process) / periods;
        f.guiSwitchesPerTick
            = static_cast<double>(switchesAtLast.gui - switchesAtFirst.gui) / periods;
    }
};

Figures runThreadedTimer(int intervalMs, int ticks)
{
    MeasuringClock clock;
    Figures f;
    Recorder rec(ticks);
    TThreadedTimer timer(nullptr, clock);
    timer.setEnabled(false);
    timer.setInterval(static_cast<std::uint16_t>(intervalMs));
    timer.setOnTimer([&](QObject*) {
        const auto t = rec.tick();
        f.handOver.push_back((nanos(t) - clock.lastWake.load()) / 1e6);
        f.lateness.push_back((nanos(t) - clock.lastDeadline.load()) / 1e6);
        if (static_cast<int>(rec.starts.size()) == ticks)
            timer.setEnabled(false);
    });
    timer.setEnabled(true);
    rec.loop.exec();
    rec.fillDrift(f, intervalMs);
    return f;
}

Figures runQTimer(int intervalMs, int ticks)
{
    Figures f;
    Recorder rec(ticks);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    Clock::time_point startedAt;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto t = rec.tick();
        const auto due = startedAt
            + std::chrono::milliseconds(intervalMs) * static_cast<long long>(rec.starts.size());
        f.lateness.push_back(toMs(t - due));
        if (static_cast<int>(rec.starts.size()) == ticks)
            timer.stop();
    });
    startedAt = Clock::now();
    timer.start();
    rec.loop.exec();
    rec.fillDrift(f, intervalMs);
    return f;
}

void print(int intervalMs, int ticks, const Figures& thd, const Figures& qt)
{
    auto three = [](const std::vector<double>& v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f / %.3f / %.3f", percentile(v, 50), percentile(v, 99),
            v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()));
        return std::string(buf);
    };
    auto two = [](const std::vector<double>& v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f / %.3f", mean(v), percentile(v, 99));
        return std::string(buf);
    };
    std::printf("\ninterval %d ms, %d ticks                  TThreadedTimer           QTimer "
                "(PreciseTimer)\n",
        intervalMs, ticks);
    std::printf("  hand-over p50/p99/max (ms)     %-24s %s\n", three(thd.handOver).c_str(), "-");
    std::printf("  lateness  p50/p99/max (ms)     %-24s %s\n", three(thd.lateness).c_str(),
        three(qt.lateness).c_str());
    std::printf("  drift mean/p99 (ms per tick)   %-24s %s\n", two(thd.drift).c_str(),
        two(qt.drift).c_str());
    std::printf(
        "  context switches per tick      %-24.2f %.2f\n", thd.switchesPerTick, qt.switchesPerTick);
    std::printf("    of them on the GUI thread    %-24.2f %.2f\n", thd.guiSwitchesPerTick,
        qt.guiSwitchesPerTick);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int ticks200 = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
    const int ticks1000 = argc > 2 ? std::max(2, std::atoi(argv[2])) : 15;

    std::printf("threaded timer against QTimer; all figures in milliseconds\n");
    for (const auto& [interval, ticks] :
        { std::pair { 200, ticks200 }, std::pair { 1000, ticks1000 } }) {
        const Figures thd = runThreadedTimer(interval, ticks);
        const Figures qt = runQTimer(interval, ticks);
        print(interval, ticks, thd, qt);
    }
    return 0;
}
