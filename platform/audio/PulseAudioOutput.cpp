#include "platform/audio/PulseAudioOutput.h"

#include "platform/audio/SquareWaveRenderer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <thread>
#include <vector>

namespace {

constexpr int SampleRate = 48000;
constexpr pa_usec_t TargetBufferUs = 20000; // what the stream keeps queued: the latency
constexpr pa_usec_t RequestUs = 5000; // the server asks for data in steps of this
constexpr pa_usec_t FillPeriodUs = 5000; // refill while a stream is open, between requests too
constexpr pa_usec_t RetryUs = 2000000; // between connection attempts without a server
constexpr std::int64_t CloseAfterSilenceNs = 1500000000; // close the stream after this silence
constexpr std::int64_t LeadInNs = 2000000; // silence before the first tone of a new stream

constexpr std::int64_t framesOf(pa_usec_t us)
{
    return static_cast<std::int64_t>(us) * SampleRate / 1000000;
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
/// thread alone (libpulse objects included); the rest is atomic or under m_mutex.
class PulseAudioOutput::Worker
{
public:
    explicit Worker(const MonotonicClock& clock)
        : m_clock(clock), m_loop(pa_mainloop_new()), m_api(pa_mainloop_get_api(m_loop))
    {
        m_thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        m_quit.store(true);
        pa_mainloop_wakeup(m_loop);
        m_thread.join();
        pa_mainloop_free(m_loop);
    }

    void post(const ToneEvent& event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_incoming.push_back(event);
        }
        pa_mainloop_wakeup(m_loop); // writes to a pipe: never blocks
    }

    const MonotonicClock& clock() const { return m_clock; }

    std::atomic<bool> connected { false };
    std::atomic<bool> streamOpen { false };
    std::atomic<std::int64_t> latencyNs { -1 };
    std::atomic<std::int64_t> minLatencyNs { -1 };
    std::atomic<std::int64_t> maxLatencyNs { -1 };
    std::atomic<std::uint64_t> wakeups { 0 };
    std::atomic<std::uint64_t> underruns { 0 };
    std::atomic<std::uint64_t> streamsOpened { 0 };

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "zelvane-audio");
        connect();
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
    }

    // Work that must not run inside a libpulse callback: freeing the objects that called it.
    void service()
    {
        if (m_streamDead)
            closeStream();
        if (m_contextDead) {
            dropContext();
            scheduleRetry();
        }
        drainIncoming();
    }

    void connect()
    {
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
        m_waiting.clear();
        connected.store(false);
    }

    void scheduleRetry()
    {
        timeval when {};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, RetryUs);
        if (m_retry)
            m_api->time_restart(m_retry, &when);
        else
            m_retry = m_api->time_new(m_api, &when, &Worker::retryDue, this);
    }

    static void retryDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        if (!worker->m_context)
            worker->connect();
    }

    static void contextStateChanged(pa_context* context, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            worker->connected.store(true);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            worker->connected.store(false);
            worker->m_contextDead = true;
            break;
        default:
            break;
        }
    }

    void drainIncoming()
    {
        std::vector<ToneEvent> events;
        {
            std::lock_guard lock(m_mutex);
            events.swap(m_incoming);
        }
        if (events.empty())
            return;
        if (!connected.load() || m_contextDead)
            return; // nobody to play them to: silence
        for (const ToneEvent& event : events) {
            if (m_timelineStarted)
                m_renderer.push(event);
            else
                m_waiting.push_back(event);
        }
        if (!m_stream)
            openStream();
        else if (m_timelineStarted)
            fill();
    }

    void openStream()
    {
        const pa_sample_spec format { PA_SAMPLE_FLOAT32LE, SampleRate, 1 };
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
        m_stream = pa_stream_new_with_proplist(m_context, "Speaker", &format, nullptr, properties);
        pa_proplist_free(properties);
        if (!m_stream) {
            m_waiting.clear();
            return;
        }
        pa_stream_set_state_callback(m_stream, &Worker::streamStateChanged, this);
        pa_stream_set_write_callback(m_stream, &Worker::streamWantsData, this);
        pa_stream_set_underflow_callback(m_stream, &Worker::streamUnderflow, this);

        pa_buffer_attr attributes {};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(TargetBufferUs, &format));
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(RequestUs, &format));
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
            m_streamDead = true;
        streamOpen.store(true);
        streamsOpened.fetch_add(1, std::memory_order_relaxed);
    }

    void closeStream()
    {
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
        m_timelineStarted = false;
        streamOpen.store(false);
    }

    static void streamStateChanged(pa_stream* stream, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            worker->startTimeline();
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
        static_cast<Worker*>(self)->underruns.fetch_add(1, std::memory_order_relaxed);
    }

    static void fillDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* worker = static_cast<Worker*>(self);
        worker->fill();
        if (worker->m_fillTimer && !worker->m_streamDead)
            pa_context_rttime_restart(
                worker->m_context, worker->m_fillTimer, pa_rtclock_now() + FillPeriodUs);
    }

    // The timeline starts one buffer in the past, so the first fill queues a full buffer and every
    // later one only what real time has added: each event then sounds one buffer after its time.
    void startTimeline()
    {
        std::int64_t bufferNs = static_cast<std::int64_t>(TargetBufferUs) * 1000;
        if (const pa_buffer_attr* attributes = pa_stream_get_buffer_attr(m_stream))
            bufferNs = static_cast<std::int64_t>(attributes->tlength / sizeof(float)) * 1000000000
                / SampleRate;
        std::int64_t origin = m_clock.nowNs() - bufferNs;
        for (const ToneEvent& event : m_waiting)
            origin = std::min(origin, event.timeNs - LeadInNs); // a slow start delays, never cuts
        m_renderer.start(origin);
        for (const ToneEvent& event : m_waiting)
            m_renderer.push(event);
        m_waiting.clear();
        m_timelineStarted = true;
        m_fillTimer = pa_context_rttime_new(
            m_context, pa_rtclock_now() + FillPeriodUs, &Worker::fillDue, this);
        fill();
    }

    void fill()
    {
        if (!m_stream || !m_timelineStarted || m_streamDead
            || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return;
        const size_t writableBytes = pa_stream_writable_size(m_stream);
        if (writableBytes == static_cast<size_t>(-1))
            return;
        const auto writable = static_cast<std::int64_t>(writableBytes / sizeof(float));
        const std::int64_t now = m_clock.nowNs();
        const auto due = static_cast<std::int64_t>(m_renderer.samplesUntil(now));
        std::int64_t available
            = std::max<std::int64_t>(0, due - static_cast<std::int64_t>(m_renderer.position()));

        // While nothing sounds, line the timeline up with what the stream takes, so that clock
        // drift or an underrun never changes the latency of the next tone.
        const std::int64_t slack = framesOf(RequestUs);
        if (m_renderer.idle() && std::abs(available - writable) > slack) {
            m_renderer.shiftTimeline(available - writable);
            available = writable;
        }

        std::int64_t frames = std::min(available, writable);
        if (frames > 0) {
            void* data = nullptr;
            size_t bytes = static_cast<size_t>(frames) * sizeof(float);
            if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data)
                return;
            frames
                = std::min<std::int64_t>(frames, static_cast<std::int64_t>(bytes / sizeof(float)));
            m_renderer.render(static_cast<float*>(data), static_cast<std::size_t>(frames));
            pa_stream_write(m_stream, data, static_cast<size_t>(frames) * sizeof(float), nullptr, 0,
                PA_SEEK_RELATIVE);
        }
        noteLatency(now);
        if (m_renderer.idle() && now - m_renderer.lastSoundNs() > CloseAfterSilenceNs)
            m_streamDead = true; // closed by service(), outside this callback
    }

    void noteLatency(std::int64_t now)
    {
        pa_usec_t streamUs = 0;
        int negative = 0;
        if (pa_stream_get_latency(m_stream, &streamUs, &negative) != 0)
            return;
        const auto streamNs = static_cast<std::int64_t>(streamUs) * 1000 * (negative ? -1 : 1);
        // The next sample written sounds after the stream's latency and stands for its own time.
        const std::int64_t latency
            = streamNs + now - m_renderer.timeOfSample(m_renderer.position());
        latencyNs.store(latency);
        if (!m_renderer.idle()) {
            storeMin(minLatencyNs, latency);
            storeMax(maxLatencyNs, latency);
        }
    }

    const MonotonicClock& m_clock;
    pa_mainloop* m_loop;
    pa_mainloop_api* m_api;
    std::thread m_thread;
    std::atomic<bool> m_quit { false };

    std::mutex m_mutex;
    std::vector<ToneEvent> m_incoming; // under m_mutex

    // audio thread
    pa_context* m_context = nullptr;
    bool m_contextDead = false;
    pa_stream* m_stream = nullptr;
    bool m_streamDead = false;
    bool m_timelineStarted = false;
    pa_time_event* m_retry = nullptr;
    pa_time_event* m_fillTimer = nullptr;
    std::vector<ToneEvent> m_waiting; // events before the stream is ready
    SquareWaveRenderer m_renderer;
};

PulseAudioOutput::PulseAudioOutput(const MonotonicClock& clock)
    : m_worker(std::make_unique<Worker>(clock))
{ }

PulseAudioOutput::~PulseAudioOutput() = default;

void PulseAudioOutput::post(const ToneEvent& event)
{
    m_worker->post(event);
}

bool PulseAudioOutput::connected() const
{
    return m_worker->connected.load();
}

const MonotonicClock& PulseAudioOutput::clock() const
{
    return m_worker->clock();
}

PulseAudioOutput::Stats PulseAudioOutput::stats() const
{
    Stats s;
    s.connected = m_worker->connected.load();
    s.streamOpen = m_worker->streamOpen.load();
    s.latencyNs = m_worker->latencyNs.load();
    s.minLatencyNs = m_worker->minLatencyNs.load();
    s.maxLatencyNs = m_worker->maxLatencyNs.load();
    s.wakeups = m_worker->wakeups.load();
    s.underruns = m_worker->underruns.load();
    s.streamsOpened = m_worker->streamsOpened.load();
    return s;
}

void PulseAudioOutput::resetStats()
{
    m_worker->minLatencyNs.store(-1);
    m_worker->maxLatencyNs.store(-1);
    m_worker->wakeups.store(0);
    m_worker->underruns.store(0);
    m_worker->streamsOpened.store(0);
}
