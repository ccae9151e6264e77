// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/audio/ToneEvent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

/// Plays tone events through a PulseAudio playback stream, on an audio thread of its own.
///
/// Every event sounds at its own time plus one constant latency, so tones last in the sound
/// exactly as long as between their events and beats stay as evenly spaced as their timestamps,
/// however late the audio thread or the poster runs (within the latency). libpulse is loaded and
/// the server connected when sound first comes (or is expected, or a connection is asked for),
/// so that a program that never sounds never maps it; the first sounds wait for the connection.
/// The stream is opened when sound comes and stays open while sound is expected and for a while
/// after the last one. Without a server, or after losing it, events are dropped; sound that
/// comes later tries again, at most every two seconds, and so does an expected sound. Construct
/// and destroy on one thread; post(), setHoldOpen(), requestConnection() and the queries may be
/// called from any thread and never wait for the audio thread or the server.
class PulseAudioOutput
{
public:
    /// From an event's time to the moment it sounds. The audio thread must not be kept from
    /// running for longer than this less PostWindowNs, the sink's buffer (about 10 ms) and a fill
    /// period, or the stream runs dry (an underrun).
    static constexpr std::int64_t DefaultLatencyNs = 80'000'000;

    /// An event posted no later than this after its own time is still placed at that time (a
    /// beat's tick that the GUI thread picks up late on a busy machine); a later one sounds as
    /// soon as it can.
    static constexpr std::int64_t PostWindowNs = 10'000'000;

    /// The fresh timing reports that Stats::medianLatencyNs is taken from, at most.
    static constexpr std::size_t ReportedLatencies = 9;

    struct Settings
    {
        std::int64_t latencyNs = DefaultLatencyNs;
        /// Ask for a real-time scheduling class for the audio thread (or else a raised nice
        /// level), where the system grants it without privileges. A refusal changes nothing else.
        bool raisePriority = true;
    };

    struct Stats
    {
        bool connected = false; // to a sound server
        bool libraryLoaded = false; // libpulse is mapped into the process
        bool streamOpen = false;
        std::int64_t latencyNs = -1; // event time to sound time as last measured on the stream
        std::int64_t minLatencyNs = -1; // while sounding, since resetStats()
        std::int64_t maxLatencyNs = -1;
        // The median of the latencies that the last ReportedLatencies fresh timing reports on
        // the latest stream showed (-1 before the first): one report of a server kept waiting
        // on a busy machine can be several ms off, the middle of several is not.
        std::int64_t medianLatencyNs = -1;
        std::size_t reportedLatencies = 0; // how many reports the median is of
        std::uint64_t wakeups = 0; // audio thread loop iterations since resetStats()
        std::uint64_t underruns = 0; // the stream ran dry after it had started playing
        std::uint64_t streamsOpened = 0;
        std::uint64_t lateEvents = 0; // reached the audio thread after their sample was made
        std::uint64_t droppedEvents = 0; // found no room (never expected)
        bool realtime = false; // the audio thread runs in a real-time scheduling class
        int nice = 0; // the audio thread's nice level
    };

    explicit PulseAudioOutput(const MonotonicClock& clock = steadyClock());
    PulseAudioOutput(const MonotonicClock& clock, const Settings& settings);
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    /// Hands an event to the audio thread. Events of one voice come in time order. Never blocks
    /// and allocates nothing.
    void post(const ToneEvent& event);

    /// While set, the stream is kept open (and opened now, when a server is connected), so that
    /// the next sound is placed exactly even after a long silence: for a metronome that runs.
    void setHoldOpen(bool hold);

    /// Connects to the sound server now, before any sound (tried again at most every two seconds
    /// while there is none).
    void requestConnection();

    /// Called on the audio thread when a beep's events are dropped for want of a sound server
    /// (they were posted before the connection had been tried, or while it failed). The handler
    /// must be safe to call from that thread. Set it before the first post.
    void setMissedBeepHandler(std::function<void()> handler);

    /// Connected to a sound server, so that posted events will sound.
    bool connected() const;

    /// The last connection attempt failed, or the server went away: posted events are dropped.
    /// False before the first attempt and while one is under way.
    bool serverMissing() const;

    const MonotonicClock& clock() const;

    /// The constant latency from an event's time to its sound.
    std::int64_t latencyNs() const;

    Stats stats() const;
    void resetStats();

    /// A fault for tests: the audio thread stops for ns at its next fill of the stream, as one
    /// that the scheduler keeps waiting would.
    void stallOnce(std::int64_t ns);

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};
