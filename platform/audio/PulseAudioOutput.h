#pragma once

#include "platform/audio/ToneEvent.h"

#include <cstdint>
#include <memory>

/// Plays tone events through a PulseAudio playback stream, on an audio thread of its own.
///
/// Each event sounds at its own time plus a fixed latency (the stream's target buffer, about
/// 20 ms), so a tone lasts in the sound exactly as long as between its events. The thread keeps
/// the server connection; while nothing sounds there is no stream and the thread sleeps. Without
/// a server, or after losing it, events are dropped and the thread tries again every two seconds.
/// Construct and destroy on one thread; post() and the queries may be called from any thread and
/// never wait for the server.
class PulseAudioOutput
{
public:
    struct Stats
    {
        bool connected = false; // to a sound server
        bool streamOpen = false;
        std::int64_t latencyNs = -1; // last event time to sound time, as the stream reports it
        std::int64_t minLatencyNs = -1; // since resetStats()
        std::int64_t maxLatencyNs = -1;
        std::uint64_t wakeups = 0; // audio thread loop iterations since resetStats()
        std::uint64_t underruns = 0;
        std::uint64_t streamsOpened = 0;
    };

    explicit PulseAudioOutput(const MonotonicClock& clock = steadyClock());
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    /// Hands an event to the audio thread. Events of one voice come in time order.
    void post(const ToneEvent& event);

    /// Connected to a sound server, so that posted events will sound.
    bool connected() const;

    const MonotonicClock& clock() const;

    Stats stats() const;
    void resetStats();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};
