#include "platform/audio/PulseAudioOutput.h"

#include "platform/audio/PulseLibrary.h"
#include "platform/audio/SquareWaveRenderer.h"
#include "platform/audio/ToneEventQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// How the stream keeps time. Sample n of the stream is played at a fixed moment A + n / rate:
// the stream is created with prebuf 0, so the server's read position runs on from the start,
// through silence and through an underrun alike, and data that arrives too late for its place is
// dropped by the server rather than delaying what follows. The renderer's sample n stands for the
// event time A - latency + n / rate. Every fill first takes the posted events and then renders up
// to the events' time "now" less PostWindowNs, so the server holds about latency - PostWindowNs
// of sound ahead of the device, whatever moment the fill runs at. A comes from the server's
// timing report: at its timestamp the sample at its read position was sink_usec from the speaker.
//
// When the server is reached. libpulse is loaded, and the server connected, when sound is first
// posted (or the stream is to be held open, or a connection is asked for): a program that never
// sounds never maps it. Events posted meanwhile wait for the connection and sound from it,
// placed as on any new stream. Without a server they are dropped, and a beep among them is
// reported to the missed-beep handler; sound that comes later tries again, at most every RetryUs.

namespace {

constexpr int SampleRate = 48000;
constexpr std::int64_t NsPerUs = 1000;
// What the stream asks of the server: the sink renders about SinkLatencyUs ahead of the device,
// and asks for data only when less than that is queued (the fills keep more than that queued).
constexpr pa_usec_t SinkLatencyUs = 10000;
constexpr pa_usec_t RequestUs = 2500;
constexpr pa_usec_t FillPeriodUs = 4000; // the fills, while the stream is open
constexpr std::int64_t RetryNs = 2000000000; // between connection attempts without a server
constexpr std::int64_t LingerNs = 1500000000; // the stream stays open this long after a sound
constexpr std::int64_t LongestLingerNs = 90000000000; // after sounds that came far apart
constexpr std::int64_t LeadInNs = 2000000; // silence before the first tone of a late stream
// A device's clock runs a little apart from the system's (a null sink's by about 100 ppm), so
// the latency the server's timing reports show (a second or so apart) drifts. Each of the last
// DriftReports reports gives a deviation from the stream's own latency; when they all lie on one
// side by more than DriftToleranceNs, the timeline moves back by one sample per fill while
// nothing sounds: far faster than any clock drifts, and too little to hear between two beats. A
// report of a server that was kept waiting on a busy machine can be off by several ms, so the
// least deviation of the lot counts. A latency grown by more than DriftLimitNs (a device that now
// buffers more, or a stream that opened late) is kept rather than corrected, since correcting it
// would make the sounds of the next moments late; one shrunk that far is corrected at once.
constexpr std::int64_t DriftToleranceNs = 250000;
constexpr std::int64_t DriftLimitNs = 10000000;
constexpr std::size_t DriftReports = 5;
// A fill that finds the output this far behind while nothing sounds skips the silence.
constexpr std::int64_t CatchUpLimitNs = 200000000;
constexpr int RealtimePriority = 10; // SCHED_RR, low among real-time threads

constexpr std::int64_t framesOf(std::int64_t ns)
{
    return ns * SampleRate / 1000000000;
}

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
        : m_clock(clock), m_settings(settings), m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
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
        if (!m_filling.load(std::memory_order_acquire))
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
        m_anchored = false;
        m_written = 0;
        m_reports = 0;
        streamOpen.store(true);
        streamsOpened.fetch_add(1, std::memory_order_relaxed);
    }

    void closeStream()
    {
        m_filling.store(false, std::memory_order_release);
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
        m_anchored = false;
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

    /// When sample 0 of the stream plays, from the server's latest timing report; false until
    /// there is one.
    bool firstSamplePlayNs(std::int64_t& playNs, std::int64_t& sinkNs, bool* fresh = nullptr)
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
        if (!timing || timing->read_index_corrupt)
            return false;
        if (fresh) {
            *fresh = timing->timestamp.tv_sec != m_lastReport.tv_sec
                || timing->timestamp.tv_usec != m_lastReport.tv_usec;
            m_lastReport = timing->timestamp;
        }
        // The report's age and our clock read together, so that a thread that is kept waiting
        // anywhere else in a fill does not move the result.
        const std::int64_t now = m_clock.nowNs();
        const auto ageNs = static_cast<std::int64_t>(pa_timeval_age(&timing->timestamp)) * NsPerUs;
        sinkNs = static_cast<std::int64_t>(timing->sink_usec + timing->transport_usec) * NsPerUs;
        const std::int64_t readFrames
            = timing->read_index / static_cast<std::int64_t>(sizeof(float));
        playNs = now - ageNs + sinkNs - readFrames / SampleRate * 1000000000
            - readFrames % SampleRate * 1000000000 / SampleRate;
        return true;
    }

    // Lays the timeline on a new stream: sample 0 plays at A, so the renderer's sample 0 stands
    // for A less the latency. The stream's latency is the constant one, or more where the sink
    // itself buffers too much for it. A first event that came too early for that (the stream took
    // long to open) moves the timeline so that it still sounds whole, just after the earliest
    // moment the sink can play; a few ms more latency go again in the next silence, more than
    // DriftLimitNs stay with this stream.
    bool anchor(std::int64_t now)
    {
        // Only a report from after the sink began to read the stream tells where it stands.
        const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
        std::int64_t firstPlayNs = 0;
        std::int64_t sinkNs = 0;
        if (!timing || timing->read_index <= 0 || !firstSamplePlayNs(firstPlayNs, sinkNs)) {
            askTiming();
            return false;
        }
        const std::int64_t earliestPlayNs = now + sinkNs + LeadInNs;
        m_streamLatencyNs = std::max(m_settings.latencyNs,
            sinkNs + PostWindowNs + static_cast<std::int64_t>(FillPeriodUs) * NsPerUs + LeadInNs);
        std::int64_t origin = firstPlayNs - m_streamLatencyNs;
        const bool haveFirst = m_queue.pop(m_first);
        if (haveFirst) {
            const std::int64_t firstEventPlayNs = m_first.timeNs + m_streamLatencyNs;
            if (firstEventPlayNs < earliestPlayNs)
                origin -= earliestPlayNs - firstEventPlayNs;
        }
        m_renderer.start(origin);
        if (haveFirst)
            take(m_first);
        m_anchored = true;
        m_filling.store(true, std::memory_order_release);
        return true;
    }

    void take(const ToneEvent& event)
    {
        if (m_renderer.late(event.timeNs))
            lateEvents.fetch_add(1, std::memory_order_relaxed);
        if (!m_renderer.push(event))
            droppedEvents.fetch_add(1, std::memory_order_relaxed);
        // The spacing of sounds after silence decides how long the stream stays open after one.
        auto& previous = m_lastFrequency[event.voice == ToneVoice::Beep ? 1 : 0];
        if (event.frequencyHz > 0.0 && previous == 0.0) {
            if (m_lastOnsetNs != 0 && event.timeNs > m_lastOnsetNs)
                m_onsetGapNs = event.timeNs - m_lastOnsetNs;
            m_lastOnsetNs = event.timeNs;
        }
        previous = event.frequencyHz;
    }

    std::int64_t lingerNs() const
    {
        return std::clamp(m_onsetGapNs * 3 / 2, LingerNs, LongestLingerNs);
    }

    void fill()
    {
        if (!m_stream || m_streamDead || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return;
        if (const std::int64_t stall = m_stallNs.exchange(0); stall > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(stall));
        const std::int64_t now = m_clock.nowNs();
        if (!m_anchored && !anchor(now))
            return;
        ToneEvent event;
        while (m_queue.pop(event))
            take(event);

        auto frames = static_cast<std::int64_t>(m_renderer.samplesUntil(now - PostWindowNs))
            - static_cast<std::int64_t>(m_renderer.position());
        std::int64_t skipped = 0;
        if (m_renderer.idle() && frames > framesOf(CatchUpLimitNs)) {
            skipped = frames - framesOf(m_settings.latencyNs);
            m_renderer.skip(static_cast<std::uint64_t>(skipped));
            frames -= skipped;
        }
        while (frames > 0) {
            void* data = nullptr;
            size_t bytes = static_cast<size_t>(frames) * sizeof(float);
            if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data)
                return;
            const auto chunk
                = std::min<std::int64_t>(frames, static_cast<std::int64_t>(bytes / sizeof(float)));
            m_renderer.render(static_cast<float*>(data), static_cast<std::size_t>(chunk));
            // A skip moves the write position on with the timeline, past the samples not made.
            pa_stream_write(m_stream, data, static_cast<size_t>(chunk) * sizeof(float), nullptr,
                static_cast<std::int64_t>(skipped) * static_cast<std::int64_t>(sizeof(float)),
                PA_SEEK_RELATIVE);
            skipped = 0;
            frames -= chunk;
            m_written += chunk;
        }
        keepLatency();
        if (m_renderer.idle() && !m_holdOpen.load()
            && now - m_renderer.lastSoundNs() > lingerNs() + m_settings.latencyNs)
            m_streamDead = true; // closed by service(), outside this callback
    }

    // Measures the latency (A less the time sample 0 stands for) and, while nothing sounds,
    // moves the timeline back towards the stream's own latency if the device's clock drifts.
    void keepLatency()
    {
        std::int64_t firstPlayNs = 0;
        std::int64_t sinkNs = 0;
        bool fresh = false;
        if (!firstSamplePlayNs(firstPlayNs, sinkNs, &fresh))
            return;
        const std::int64_t latency = firstPlayNs - m_renderer.timeOfSample(0);
        latencyNsMeasured.store(latency);
        if (fresh)
            m_reportedPlayNs[m_reports++ % DriftReports] = firstPlayNs;
        if (!m_renderer.idle()) {
            storeMin(minLatencyNs, latency);
            storeMax(maxLatencyNs, latency);
            return;
        }
        if (m_reports < DriftReports)
            return;
        // The least deviation, if all lie on one side.
        std::int64_t least = 0;
        for (std::size_t i = 0; i < DriftReports; ++i) {
            const std::int64_t deviation
                = m_reportedPlayNs[i] - m_renderer.timeOfSample(0) - m_streamLatencyNs;
            if (i > 0 && (deviation > 0) != (least > 0))
                return;
            if (i == 0 || std::abs(deviation) < std::abs(least))
                least = deviation;
        }
        if (least > DriftLimitNs)
            m_streamLatencyNs += least;
        else if (least < -DriftLimitNs)
            m_renderer.shiftTimeline(framesOf(least));
        else if (std::abs(least) > DriftToleranceNs)
            m_renderer.shiftTimeline(least > 0 ? 1 : -1);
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
    bool m_anchored = false;
    bool m_timingAsked = false; // a timing report is on its way
    std::int64_t m_written = 0; // frames written to the stream
    pa_time_event* m_retry = nullptr;
    pa_time_event* m_fillTimer = nullptr;
    ToneEvent m_first;
    std::array<double, 2> m_lastFrequency {};
    std::int64_t m_lastOnsetNs = 0;
    std::int64_t m_onsetGapNs = 0;
    std::int64_t m_streamLatencyNs = 0; // the latency this stream keeps
    timeval m_lastReport {}; // timestamp of the timing report looked at last
    std::array<std::int64_t, DriftReports> m_reportedPlayNs {}; // A by the latest reports
    std::size_t m_reports = 0; // reports on this stream so far
    SquareWaveRenderer m_renderer;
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
