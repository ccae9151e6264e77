// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/audio/StreamTimeline.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Ties the renderer's sample numbers to a playback stream. lay() sets the origin from a timing
// report, after which take() queues events, fill() renders up to the present less the post window,
// and keepLatency() compares later reports with that origin and nudges it during silence.
// m_streamLatencyNs is the target that lay() chooses and keepLatency() may raise. The onset
// spacing gathered in take() decides when playedOut() lets the stream close.
constexpr std::int64_t NsPerSecond = 1000000000;

constexpr std::int64_t framesOf(std::int64_t ns)
{
    // Truncates toward zero. The product fits for spans up to about 53 hours.
    return ns * StreamTimeline::SampleRate / NsPerSecond;
}

// The moment sample 0 of the stream plays, by a report.
std::int64_t firstSamplePlayNs(const StreamTimingReport& report)
{
    constexpr int Rate = StreamTimeline::SampleRate;
    // With 4800 samples read (100 ms) and 20 ms to the speaker, sample 0 played 80 ms before the
    // report was taken.
    return report.takenNs + report.sinkNs - report.readFrames / Rate * NsPerSecond
        - report.readFrames % Rate * NsPerSecond / Rate;
}

} // namespace

StreamTimeline::StreamTimeline() : StreamTimeline(Settings {}) { }

StreamTimeline::StreamTimeline(const Settings& settings) : m_settings(settings) { }

void StreamTimeline::reset()
{
    // The spacing of earlier sounds stays: it decides how long the next stream lingers.
    m_laid = false;
    // Makes keepLatency() wait for a full set of fresh reports, so play times of the old stream
    // are never compared.
    m_reports = 0;
    m_streamLatencyNs = 0;
}

void StreamTimeline::lay(
    const StreamTimingReport& report, std::int64_t nowNs, std::optional<std::int64_t> firstEventNs)
{
    const std::int64_t earliestPlayNs = nowNs + report.sinkNs + LeadInNs;
    m_streamLatencyNs = std::max(m_settings.latencyNs,
        report.sinkNs + m_settings.postWindowNs + m_settings.fillPeriodNs + LeadInNs);
    std::int64_t origin = firstSamplePlayNs(report) - m_streamLatencyNs;
    if (firstEventNs) {
        const std::int64_t firstEventPlayNs = *firstEventNs + m_streamLatencyNs;
        // An earlier origin gives the event a higher sample index, so it plays later. With an
        // event at 0 ms, a latency of 80 ms and an earliest play time of 92 ms, the origin moves
        // back 12 ms.
        if (firstEventPlayNs < earliestPlayNs)
            origin -= earliestPlayNs - firstEventPlayNs;
    }
    m_renderer.start(origin);
    m_reports = 0;
    m_laid = true;
}

StreamTimeline::Placement StreamTimeline::take(const ToneEvent& event)
{
    const bool late = m_renderer.late(event.timeNs);
    if (!m_renderer.push(event))
        return Placement::Dropped;
    auto& previous = m_lastFrequency[event.voice == ToneVoice::Beep ? 1 : 0];
    // Only a change from silence to a tone counts as an onset, not a retune. Both voices share the
    // last onset, and equal times leave the gap alone.
    if (event.frequencyHz > 0.0 && previous == 0.0) {
        if (m_lastOnsetNs != 0 && event.timeNs > m_lastOnsetNs)
            m_onsetGapNs = event.timeNs - m_lastOnsetNs;
        m_lastOnsetNs = event.timeNs;
    }
    previous = event.frequencyHz;
    return late ? Placement::Late : Placement::OnTime;
}

std::int64_t StreamTimeline::fill(std::int64_t nowNs, StreamWriter& stream)
{
    auto frames
        = static_cast<std::int64_t>(m_renderer.samplesUntil(nowNs - m_settings.postWindowNs))
        - static_cast<std::int64_t>(m_renderer.position());
    std::int64_t skipped = 0;
    if (m_renderer.idle() && frames > framesOf(CatchUpLimitNs)) {
        // One second behind is 48000 samples: at the default 80 ms latency, 44160 are skipped and
        // 3840 rendered.
        skipped = frames - framesOf(m_settings.latencyNs);
        m_renderer.skip(static_cast<std::uint64_t>(skipped));
        frames -= skipped;
    }
    std::int64_t written = 0;
    while (frames > 0) {
        const std::span<float> room = stream.beginWrite(static_cast<std::size_t>(frames));
        if (room.empty())
            break;
        const auto chunk = std::min<std::int64_t>(frames, static_cast<std::int64_t>(room.size()));
        m_renderer.render(room.data(), static_cast<std::size_t>(chunk));
        // A skip moves the write position on with the timeline, past the samples not made.
        stream.commitWrite(static_cast<std::size_t>(chunk), skipped);
        // Later chunks of this fill must not move the write position again.
        skipped = 0;
        frames -= chunk;
        written += chunk;
    }
    return written;
}

StreamTimeline::LatencyReading StreamTimeline::keepLatency(
    const StreamTimingReport& report, bool fresh)
{
    const std::int64_t playNs = firstSamplePlayNs(report);
    const LatencyReading reading { playNs - m_renderer.timeOfSample(0), !m_renderer.idle() };
    if (fresh)
        m_reportedPlayNs[m_reports++ % DriftReports] = playNs;
    if (reading.sounding || m_reports < DriftReports)
        return reading;
    // The least deviation, if all lie on one side.
    std::int64_t least = 0;
    for (std::size_t i = 0; i < DriftReports; ++i) {
        const std::int64_t deviation
            = m_reportedPlayNs[i] - m_renderer.timeOfSample(0) - m_streamLatencyNs;
        // Deviations on both sides suggest jitter rather than drift, so nothing moves.
        if (i > 0 && (deviation > 0) != (least > 0))
            return reading;
        if (i == 0 || std::abs(deviation) < std::abs(least))
            least = deviation;
    }
    // Raising the target leaves the timeline in place. In the last branch, a least deviation of
    // 0.4 ms moves the origin one sample (about 0.02 ms) per call, until after eight calls it is
    // within the tolerance.
    if (least > DriftLimitNs)
        m_streamLatencyNs += least;
    else if (least < -DriftLimitNs)
        m_renderer.shiftTimeline(framesOf(least));
    else if (std::abs(least) > DriftToleranceNs)
        m_renderer.shiftTimeline(least > 0 ? 1 : -1);
    return reading;
}

std::int64_t StreamTimeline::lingerNs() const
{
    // Onsets 20 s apart give 30 s, while 0.5 s apart gives the minimum of 1.5 s.
    return std::clamp(m_onsetGapNs * 3 / 2, LingerNs, LongestLingerNs);
}

bool StreamTimeline::playedOut(std::int64_t nowNs) const
{
    // The last sound is in event time and is heard a latency later, hence the added term.
    return m_renderer.idle()
        && nowNs - m_renderer.lastSoundNs() > lingerNs() + m_settings.latencyNs;
}
