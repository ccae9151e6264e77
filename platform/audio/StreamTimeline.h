// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/audio/SquareWaveRenderer.h"
#include "platform/audio/ToneEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

/// Where a playback stream stood at one moment, as its sound server reported it: at takenNs the
/// sample at readFrames was sinkNs from the speaker.
struct StreamTimingReport
{
    std::int64_t takenNs = 0; // on the output's monotonic clock
    std::int64_t readFrames = 0; // the server's read position in the stream, in samples
    std::int64_t sinkNs = 0; // the sink's and the transport's latency then
};

/// The write side of a playback stream: samples go to its write position, which a skip moves on
/// without writing (the server plays silence there, or nothing if it has read past it already).
class StreamWriter
{
public:
    virtual ~StreamWriter() = default;

    /// Room for up to frames samples at the write position; empty when there is none.
    virtual std::span<float> beginWrite(std::size_t frames) = 0;

    /// Moves the write position on by skipFrames, then writes the first frames samples of the
    /// room that beginWrite() gave.
    virtual void commitWrite(std::size_t frames, std::int64_t skipFrames) = 0;
};

/// The timing rules of a playback stream: where each tone event lands in the stream's samples.
///
/// Sample n of a stream plays at a fixed moment A + n / rate: the stream runs on from its start,
/// through silence and through an underrun alike, and data that arrives too late for its place
/// is dropped rather than delaying what follows. A comes from the server's timing reports. The
/// renderer's sample n stands for the event time A - latency + n / rate, so every event sounds
/// one constant latency after its own time, however late the fills run. Each fill renders up to
/// the events' time "now" less PostWindowNs, so that the server holds about latency less the
/// post window of sound ahead of the speaker.
///
/// Knows nothing of the server or of real time: it is fed reports, the moment of each fill and
/// the events, and hands samples to a StreamWriter. Allocates nothing after construction. One
/// thread at a time.
class StreamTimeline
{
public:
    static constexpr int SampleRate = 48000;

    /// A device's clock runs a little apart from the system's (a null sink's by about 100 ppm),
    /// so the A that the reports (a second or so apart) show drifts. Each of the last
    /// DriftReports reports gives a deviation from the stream's own latency; when they all lie
    /// on one side by more than DriftToleranceNs, the timeline moves by one sample per fill while
    /// nothing sounds: far faster than any clock drifts, and too little to hear between two
    /// beats. A report of a server that was kept waiting on a busy machine can be off by several
    /// ms, so the least deviation of the lot counts. A latency grown by more than DriftLimitNs (a
    /// device that now buffers more, or a stream that opened late) is kept rather than
    /// corrected, since correcting it would make the sounds of the next moments late; one shrunk
    /// that far is corrected at once.
    static constexpr std::int64_t DriftToleranceNs = 250000;
    static constexpr std::int64_t DriftLimitNs = 10000000;
    static constexpr std::size_t DriftReports = 5;

    /// A fill that finds the output this far behind while nothing sounds skips the silence.
    static constexpr std::int64_t CatchUpLimitNs = 200000000;

    /// Silence before the first tone of a stream that opened too late for it.
    static constexpr std::int64_t LeadInNs = 2000000;

    /// The stream stays open this long after the last sound, and longer after sounds that came
    /// far apart (half as long again as the gap between the last two), up to LongestLingerNs.
    static constexpr std::int64_t LingerNs = 1500000000;
    static constexpr std::int64_t LongestLingerNs = 90000000000;

    struct Settings
    {
        std::int64_t latencyNs = 80000000; // from an event's time to its sound
        std::int64_t postWindowNs = 10000000; // an event this late is still placed exactly
        std::int64_t fillPeriodNs = 4000000; // between two fills
    };

    enum class Placement {
        OnTime, // sounds at its own time plus the latency
        Late, // its sample had been rendered already: it sounds at the next one
        Dropped, // no room in its voice
    };

    /// The latency a report shows: A less the time sample 0 stands for.
    struct LatencyReading
    {
        std::int64_t latencyNs = 0;
        bool sounding = false; // something sounded or waited to sound at the fill
    };

    StreamTimeline();
    explicit StreamTimeline(const Settings& settings);

    /// Forgets the stream: the next one needs lay() again.
    void reset();

    /// Whether lay() has placed the timeline on the stream.
    bool laid() const { return m_laid; }

    /// Whether a report tells where the stream stands: only one from after the sink began to
    /// read the stream does.
    static bool canLay(const StreamTimingReport& report) { return report.readFrames > 0; }

    /// Lays the timeline on a new stream from the first report that canLay(), at nowNs. The
    /// stream keeps the constant latency, or more where the sink itself buffers too much for it.
    /// A first event (firstEventNs, then handed to take()) that came too early for that (the
    /// stream took long to open) moves the timeline so that it still sounds whole, just after
    /// the earliest moment the sink can play; a few ms more latency go again in the next
    /// silence, more than DriftLimitNs stay with this stream.
    void lay(const StreamTimingReport& report, std::int64_t nowNs,
        std::optional<std::int64_t> firstEventNs);

    /// Queues an event for its place on the timeline. Events of one voice come in time order.
    Placement take(const ToneEvent& event);

    /// One fill at nowNs: renders every sample that stands for a time up to nowNs less the post
    /// window and hands them to the stream. Far behind while nothing sounds (the thread was kept
    /// from running), it skips the silence instead, up to the constant latency. Returns the
    /// samples written.
    std::int64_t fill(std::int64_t nowNs, StreamWriter& stream);

    /// Takes in a report after a fill (fresh: not seen before) and, while nothing sounds, moves
    /// the timeline towards the stream's own latency where the device's clock drifts.
    LatencyReading keepLatency(const StreamTimingReport& report, bool fresh);

    /// Nothing sounds or waits and the last sound lies a linger time and the latency back: a
    /// stream that is not held open can close.
    bool playedOut(std::int64_t nowNs) const;

private:
    std::int64_t lingerNs() const;

    Settings m_settings;
    SquareWaveRenderer m_renderer;
    bool m_laid = false;
    std::int64_t m_streamLatencyNs = 0;
    std::array<std::int64_t, DriftReports> m_reportedPlayNs {}; // A by the latest reports
    std::size_t m_reports = 0; // fresh reports on this stream so far
    std::array<double, 2> m_lastFrequency {}; // per voice, for the spacing of onsets
    std::int64_t m_lastOnsetNs = 0;
    std::int64_t m_onsetGapNs = 0;
};
