// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/audio/PulseAudioOutput.h"

#include "platform/audio/PulseLibrary.h"
#include "platform/audio/StreamTimeline.h"
#include "platform/audio/ToneEventQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <span>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// How the stream keeps time: see StreamTimeline. The stream is created with prebuf 0, so the
// server's read position runs on from the start, through silence and through an underrun alike,
// and data that arrives too late for its place is dropped by the server rather than delaying
// what follows. The timeline is laid by the server's timing reports: at a report's timestamp the
// sample at its read position was sink_usec from the speaker.
//
// When the server is reached. libpulse is loaded, and the server connected, when sound is first
// posted (or the stream is to be held open, or a connection is asked for): a program that never
// sounds never maps it. Events posted meanwhile wait for the connection and sound from it,
// placed as on any new stream. Without a server they are dropped, and a beep among them is
// reported to the missed-beep handler; sound that comes later tries again, at most every RetryUs.

namespace {

constexpr int SampleRate = StreamTimeline::SampleRate;
constexpr std::int64_t NsPerUs = 1000;
// What the stream asks of the server: the sink renders about SinkLatencyUs ahead of the device,
// and asks for data only when less than that is queued (the fills keep more than that queued).
constexpr pa_usec_t SinkLatencyUs = 10000;
constexpr pa_usec_t RequestUs = 2500;
constexpr pa_usec_t FillPeriodUs = 4000; // the fills, while the stream is open
constexpr std::int64_t RetryNs = 2000000000; // between connection attempts without a server
constexpr int RealtimePriority = 10; // SCHED_RR, low among real-time threads

void storeMin(std::atomic<std::int64_t>& slot, std::int64_t value)
{
    std::int64_t old = slot.load();
    while ((old < 0 || value < old) && !slot.compare_exchange_weak(old, value)) { }
}

void storeMax(std::atomic<std::int64_t>& slot, std::int64_t value)
{
    std::int64_t old = slot.load();
    while (value > old && !slot.compare_exchange_weak(old, value)) { }
}

} // namespace

/// The audio thread and everything it owns. Members under "audio thread" are touched by that
/// thread alone (libpulse objects included); the rest is atomic or the lock-free event queue.
/// The thread takes no lock that another thread of ours holds and allocates nothing of its own
/// while it runs.
class PulseAudioOutput::Worker
{
public:
    Worker(const MonotonicClock& clock, const Settings& settings)
        : m_clock(clock),
          m_settings(settings),
          m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          m_timeline(StreamTimeline::Settings {
              settings.latencyNs, PostWindowNs, static_cast<std::int64_t>(FillPeriodUs) * NsPerUs })
    {
        m_thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        m_quit.store(true);
        wake();
        m_thread.join();
        if (m_wake >= 0)
            close(m_wake);
    }

    void post(const ToneEvent& event)
    {
        if (!m_queue.push(event))
            droppedEvents.fetch_add(1, std::memory_order_relaxed);
        // A running stream takes the event at its next fill; otherwise the thread must open one.
        // The push, this load, the audio thread's clearing of m_filling and its look at the
        // queue after it are all sequentially consistent, so at least one side sees the other:
        // either this load finds the stream closed, or the thread finds the event.
        if (!m_filling.load(std::memory_order_seq_cst))
            wake();
    }

    void setHoldOpen(bool hold)
    {
        m_holdOpen.store(hold);
        wake();
    }

    void requestConnection()
    {
        if (server.load() == ServerState::Connected)
            return;
        m_connectionWanted.store(true);
        wake();
    }

    void setMissedBeepHandler(std::function<void()> handler)
    {
        std::lock_guard lock(m_missedBeepMutex);
        m_missedBeep = std::move(handler);
    }

    void stallOnce(std::int64_t ns) { m_stallNs.store(ns); }

    const MonotonicClock& clock() const { return m_clock; }
    std::int64_t latencyNs() const { return m_settings.latencyNs; }

    enum class ServerState { Untried, Connecting, Connected, Missing };
    std::atomic<ServerState> server { ServerState::Untried };
    std::atomic<bool> streamOpen { false };
    std::atomic<std::int64_t> latencyNsMeasured { -1 };
    std::atomic<std::int64_t> minLatencyNs { -1 };
    std::atomic<std::int64_t> maxLatencyNs { -1 };
    // The latencies of the latest fresh reports, in a ring; the count runs on.
    std::array<std::atomic<std::int64_t>, ReportedLatencies> reportedLatencies {};
    std::atomic<std::size_t> reportedLatencyCount { 0 };
    std::atomic<std::uint64_t> wakeups { 0 };
    std::atomic<std::uint64_t> underruns { 0 };
    std::atomic<std::uint64_t> streamsOpened { 0 };
    std::atomic<std::uint64_t> lateEvents { 0 };
    std::atomic<std::uint64_t> droppedEvents { 0 };
    std::atomic<bool> realtime { false };
    std::atomic<int> nice { 0 };

private:
    // Writes to an eventfd: never blocks.
    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wake, &one, sizeof one);
    }

    void clearWake()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(m_wake, &count, sizeof count);
    }

    // Outside libpulse's loop: sleeps until woken; false when the wait itself fails.
    bool sleepUntilWoken()
    {
        pollfd wait { m_wake, POLLIN, 0 };
        if (poll(&wait, 1, -1) < 0 && errno != EINTR)
            return false;
        clearWake();
        wakeups.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    bool soundWanted() const
    {
        return m_queue.ready() || m_holdOpen.load() || m_connectionWanted.load();
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "zelvane-audio");
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); // the fills come when they are due
        if (m_settings.raisePriority)
            raisePriority();
        nice.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));

        if (m_wake < 0) { // no way to wake this thread: silence from the start
            server.store(ServerState::Missing);
            return;
        }
        // Nothing of libpulse until sound is wanted.
        while (!m_quit.load() && !soundWanted() && sleepUntilWoken()) { }
        if (m_quit.load())
            return;
        if (!PulseLibraryLoaded()) {
            server.store(ServerState::Missing);
            staySilent();
            return;
        }

        m_loop = pa_mainloop_new();
        m_api = pa_mainloop_get_api(m_loop);
        m_wakeEvent = m_api->io_new(m_api, m_wake, PA_IO_EVENT_INPUT, &Worker::woken, this);
        service();
        while (!m_quit.load()) {
            if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                break;
            wakeups.fetch_add(1, std::memory_order_relaxed);
            service();
        }
        dropContext();
        if (m_retry)
            m_api->time_free(m_retry);
        m_retry = nullptr;
        m_api->io_free(m_wakeEvent);
        pa_mainloop_free(m_loop);
    }

    // Without libpulse: every event is dropped as it comes, until the end.
    void staySilent()
    {
        do
            dropQueued();
        while (!m_quit.load() && sleepUntilWoken());
    }

    static void woken(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self)
    {
        static_cast<Worker*>(self)->clearWake();
    }

    // Nobody to play them to: silence, and a missed beep is told.
    void dropQueued()
    {
        bool beep = false;
        ToneEvent dropped;
        while (m_queue.pop(dropped))
            beep = beep || (dropped.voice == ToneVoice::Beep && dropped.frequencyHz > 0.0);
        m_connectionWanted.store(false);
        if (!beep)
            return;
        std::lock_guard lock(m_missedBeepMutex);
        if (m_missedBeep)
            m_missedBeep();
    }

    // A real-time class where the system allows it (a real-time rlimit, or a privileged user),
    // else a raised nice level where that is allowed; else the thread stays as it is.
    void raisePriority()
    {
        sched_param param {};
        param.sched_priority = std::min(RealtimePriority, sched_get_priority_max(SCHED_RR));
        if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) {
            realtime.store(true);
            return;
        }
        const auto tid = static_cast<id_t>(gettid());
        const int current = getpriority(PRIO_PROCESS, tid);
        setpriority(PRIO_PROCESS, tid, std::max(-20, current - 10)); // refused: nothing changes
    }

    // Work that must not run inside a libpulse callback: freeing the objects that called it, and
    // opening a stream for sound that has been posted.
    void service()
    {
        if (m_streamDead)
            closeStream();
        if (m_contextDead) {
            dropContext();
            server.store(ServerState::Missing);
            if (m_holdOpen.load())
                scheduleRetry(); // a metronome that runs finds a server that comes back
        }
        if (m_stream)
            return;
        if (!m_context) {
            if (!soundWanted())
                return;
            if (server.load() != ServerState::Untried
                && m_clock.nowNs() - m_lastAttemptNs < RetryNs)
                dropQueued();
            else
                connect();
            return;
        }
        if (server.load() != ServerState::Connected)
            return; // connecting: the events wait for it
        m_connectionWanted.store(false);
        if (m_queue.ready() || m_holdOpen.load())
            openStream();
    }

    void connect()
    {
        m_lastAttemptNs = m_clock.nowNs();
        server.store(ServerState::Connecting);
        m_context = pa_context_new(m_api, "Zelvane");
        if (!m_context) {
            m_contextDead = true;
            return;
        }
        pa_context_set_state_callback(m_context, &Worker::contextStateChanged, this);
        // No autospawn: starting a server is the desktop's business, and it would block here.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            m_contextDead = true;
    }

    void dropContext()
    {
        closeStream();
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        m_contextDead = false;
    }

    void scheduleRetry()
    {
        timeval when {};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, static_cast<pa_usec_t>(RetryNs / NsPerUs));
        if (m_retry)
            m_api->time_restart(m_retry, &when);
        else
            m_retry = m_api->time_new(m_api, &when, &Worker::retryDue, this);
    }

    static void retryDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        if (!worker->m_context && worker->m_holdOpen.load())
            worker->connect();
    }

    static void contextStateChanged(pa_context* context, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            worker->server.store(ServerState::Connected);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            worker->server.store(ServerState::Missing);
            worker->m_contextDead = true;
            break;
        default:
            break;
        }
    }

    void openStream()
    {
        const pa_sample_spec format { PA_SAMPLE_FLOAT32LE, SampleRate, 1 };
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
        m_stream = pa_stream_new_with_proplist(m_context, "Speaker", &format, nullptr, properties);
        pa_proplist_free(properties);
        if (!m_stream) {
            m_contextDead = true; // out of memory or a broken context: start over
            return;
        }
        pa_stream_set_state_callback(m_stream, &Worker::streamStateChanged, this);
        pa_stream_set_write_callback(m_stream, &Worker::streamWantsData, this);
        pa_stream_set_underflow_callback(m_stream, &Worker::streamUnderflow, this);

        // With latency adjustment the server gives the sink about half of tlength less two
        // requests; prebuf 0 keeps the stream playing through an underrun instead of waiting
        // for a full buffer again.
        pa_buffer_attr attributes {};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(
            pa_usec_to_bytes(2 * SinkLatencyUs + 2 * RequestUs, &format));
        attributes.prebuf = 0;
        attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(RequestUs, &format));
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
            m_streamDead = true;
        m_timeline.reset();
        m_written = 0;
        reportedLatencyCount.store(0);
        streamOpen.store(true);
        streamsOpened.fetch_add(1, std::memory_order_relaxed);
    }

    void closeStream()
    {
        m_filling.store(false, std::memory_order_seq_cst); // see post()
        if (m_fillTimer) {
            m_api->time_free(m_fillTimer);
            m_fillTimer = nullptr;
        }
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        m_streamDead = false;
        m_timeline.reset();
        streamOpen.store(false);
    }

    static void streamStateChanged(pa_stream* stream, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            worker->streamReady();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            worker->m_streamDead = true;
            break;
        default:
            break;
        }
    }

    static void streamWantsData(pa_stream*, size_t, void* self)
    {
        static_cast<Worker*>(self)->fill();
    }

    static void streamUnderflow(pa_stream*, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        if (worker->m_written > 0) // not the silence before the first data
            worker->underruns.fetch_add(1, std::memory_order_relaxed);
    }

    static void timingKnown(pa_stream*, int, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        worker->m_timingAsked = false;
        worker->fill();
    }

    void askTiming()
    {
        if (m_timingAsked)
            return;
        if (pa_operation* op = pa_stream_update_timing_info(m_stream, &Worker::timingKnown, this)) {
            pa_operation_unref(op);
            m_timingAsked = true;
        }
    }

    static void fillDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        worker->fill();
        if (worker->m_fillTimer && !worker->m_streamDead)
            pa_context_rttime_restart(
                worker->m_context, worker->m_fillTimer, pa_rtclock_now() + FillPeriodUs);
    }

    void streamReady()
    {
        // The timeline can be laid once the server has told where the stream stands.
        m_timingAsked = false;
        askTiming();
        m_fillTimer = pa_context_rttime_new(
            m_context, pa_rtclock_now() + FillPeriodUs, &Worker::fillDue, this);
    }

    /// The server's latest timing report on the stream, on our clock; none until there is one.
    std::optional<StreamTimingReport> timingReport(bool* fresh = nullptr)
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
        if (!timing || timing->read_index_corrupt)
            return std::nullopt;
        if (fresh) {
            *fresh = timing->timestamp.tv_sec != m_lastReport.tv_sec
                || timing->timestamp.tv_usec != m_lastReport.tv_usec;
            m_lastReport = timing->timestamp;
        }
        // The report's age and our clock read together, so that a thread that is kept waiting
        // anywhere else in a fill does not move the result.
        const std::int64_t now = m_clock.nowNs();
        const auto ageNs = static_cast<std::int64_t>(pa_timeval_age(&timing->timestamp)) * NsPerUs;
        StreamTimingReport report;
        // The server takes its read position, its sink's latency and the timestamp together.
        // The transport time (how long our request took to reach it) is no part of where the
        // stream stands: a server kept waiting on a busy machine answers late, and counting
        // that would move the timeline by it.
        report.takenNs = now - ageNs;
        report.readFrames = timing->read_index / static_cast<std::int64_t>(sizeof(float));
        report.sinkNs = static_cast<std::int64_t>(timing->sink_usec) * NsPerUs;
        return report;
    }

    void take(const ToneEvent& event)
    {
        switch (m_timeline.take(event)) {
        case StreamTimeline::Placement::OnTime:
            break;
        case StreamTimeline::Placement::Late:
            lateEvents.fetch_add(1, std::memory_order_relaxed);
            break;
        case StreamTimeline::Placement::Dropped:
            droppedEvents.fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }

    // The stream's write side for the timeline: libpulse's own buffers, written in place.
    class Writer final : public StreamWriter
    {
    public:
        explicit Writer(pa_stream* stream) : m_stream(stream) { }

        std::span<float> beginWrite(std::size_t frames) override
        {
            void* data = nullptr;
            size_t bytes = frames * sizeof(float);
            if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data)
                return {};
            m_data = data;
            return { static_cast<float*>(data), bytes / sizeof(float) };
        }

        void commitWrite(std::size_t frames, std::int64_t skipFrames) override
        {
            pa_stream_write(m_stream, m_data, frames * sizeof(float), nullptr,
                skipFrames * static_cast<std::int64_t>(sizeof(float)), PA_SEEK_RELATIVE);
        }

    private:
        pa_stream* m_stream;
        void* m_data = nullptr;
    };

    void fill()
    {
        if (!m_stream || m_streamDead || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return;
        if (const std::int64_t stall = m_stallNs.exchange(0); stall > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(stall));
        const std::int64_t now = m_clock.nowNs();
        if (!m_timeline.laid()) {
            const std::optional<StreamTimingReport> report = timingReport();
            if (!report || !StreamTimeline::canLay(*report)) {
                askTiming();
                return;
            }
            const bool haveFirst = m_queue.pop(m_first);
            m_timeline.lay(*report, now,
                haveFirst ? std::optional<std::int64_t>(m_first.timeNs) : std::nullopt);
            if (haveFirst)
                take(m_first);
            m_filling.store(true);
        }
        ToneEvent event;
        while (m_queue.pop(event))
            take(event);
        Writer writer(m_stream);
        m_written += m_timeline.fill(now, writer);

        bool fresh = false;
        if (const std::optional<StreamTimingReport> report = timingReport(&fresh)) {
            const StreamTimeline::LatencyReading reading = m_timeline.keepLatency(*report, fresh);
            latencyNsMeasured.store(reading.latencyNs);
            if (fresh) {
                const std::size_t at = reportedLatencyCount.load(std::memory_order_relaxed);
                reportedLatencies[at % ReportedLatencies].store(reading.latencyNs);
                reportedLatencyCount.store(at + 1);
            }
            if (reading.sounding) {
                storeMin(minLatencyNs, reading.latencyNs);
                storeMax(maxLatencyNs, reading.latencyNs);
            }
        }
        if (m_timeline.playedOut(now) && !m_holdOpen.load())
            m_streamDead = true; // closed by service(), outside this callback
    }

    const MonotonicClock& m_clock;
    const Settings m_settings;
    const int m_wake; // an eventfd: written to wake the audio thread
    std::thread m_thread;
    std::atomic<bool> m_quit { false };
    std::atomic<bool> m_holdOpen { false };
    std::atomic<bool> m_connectionWanted { false };
    std::mutex m_missedBeepMutex; // taken by the audio thread only to report a missed beep
    std::function<void()> m_missedBeep;
    std::atomic<bool> m_filling { false }; // a laid timeline takes posted events by itself
    std::atomic<std::int64_t> m_stallNs { 0 };
    ToneEventQueue m_queue;

    // audio thread
    pa_mainloop* m_loop = nullptr;
    pa_mainloop_api* m_api = nullptr;
    pa_io_event* m_wakeEvent = nullptr;
    std::int64_t m_lastAttemptNs = 0;
    pa_context* m_context = nullptr;
    bool m_contextDead = false;
    pa_stream* m_stream = nullptr;
    bool m_streamDead = false;
    bool m_timingAsked = false; // a timing report is on its way
    std::int64_t m_written = 0; // frames written to the stream
    pa_time_event* m_retry = nullptr;
    pa_time_event* m_fillTimer = nullptr;
    ToneEvent m_first;
    timeval m_lastReport {}; // timestamp of the timing report looked at last
    StreamTimeline m_timeline;
};

PulseAudioOutput::PulseAudioOutput(const MonotonicClock& clock)
    : PulseAudioOutput(clock, Settings {})
{ }

PulseAudioOutput::PulseAudioOutput(const MonotonicClock& clock, const Settings& settings)
    : m_worker(std::make_unique<Worker>(clock, settings))
{ }

PulseAudioOutput::~PulseAudioOutput() = default;

void PulseAudioOutput::post(const ToneEvent& event)
{
    m_worker->post(event);
}

void PulseAudioOutput::setHoldOpen(bool hold)
{
    m_worker->setHoldOpen(hold);
}

void PulseAudioOutput::requestConnection()
{
    m_worker->requestConnection();
}

void PulseAudioOutput::setMissedBeepHandler(std::function<void()> handler)
{
    m_worker->setMissedBeepHandler(std::move(handler));
}

bool PulseAudioOutput::connected() const
{
    return m_worker->server.load() == Worker::ServerState::Connected;
}

bool PulseAudioOutput::serverMissing() const
{
    return m_worker->server.load() == Worker::ServerState::Missing;
}

const MonotonicClock& PulseAudioOutput::clock() const
{
    return m_worker->clock();
}

std::int64_t PulseAudioOutput::latencyNs() const
{
    return m_worker->latencyNs();
}

PulseAudioOutput::Stats PulseAudioOutput::stats() const
{
    Stats s;
    s.connected = m_worker->server.load() == Worker::ServerState::Connected;
    s.libraryLoaded = PulseLibraryMapped();
    s.streamOpen = m_worker->streamOpen.load();
    s.latencyNs = m_worker->latencyNsMeasured.load();
    s.minLatencyNs = m_worker->minLatencyNs.load();
    s.maxLatencyNs = m_worker->maxLatencyNs.load();
    std::array<std::int64_t, ReportedLatencies> latencies {};
    s.reportedLatencies = std::min(m_worker->reportedLatencyCount.load(), ReportedLatencies);
    for (std::size_t i = 0; i < s.reportedLatencies; ++i)
        latencies[i] = m_worker->reportedLatencies[i].load();
    if (s.reportedLatencies > 0) {
        const auto middle
            = latencies.begin() + static_cast<std::ptrdiff_t>(s.reportedLatencies / 2);
        std::nth_element(latencies.begin(), middle,
            latencies.begin() + static_cast<std::ptrdiff_t>(s.reportedLatencies));
        s.medianLatencyNs = *middle;
    }
    s.wakeups = m_worker->wakeups.load();
    s.underruns = m_worker->underruns.load();
    s.streamsOpened = m_worker->streamsOpened.load();
    s.lateEvents = m_worker->lateEvents.load();
    s.droppedEvents = m_worker->droppedEvents.load();
    s.realtime = m_worker->realtime.load();
    s.nice = m_worker->nice.load();
    return s;
}

void PulseAudioOutput::resetStats()
{
    m_worker->minLatencyNs.store(-1);
    m_worker->maxLatencyNs.store(-1);
    m_worker->wakeups.store(0);
    m_worker->underruns.store(0);
    m_worker->streamsOpened.store(0);
    m_worker->lateEvents.store(0);
    m_worker->droppedEvents.store(0);
}

void PulseAudioOutput::stallOnce(std::int64_t ns)
{
    m_worker->stallOnce(ns);
}
