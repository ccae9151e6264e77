// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/audio/StreamTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

/// A playback stream as a sound server runs one with prebuf 0, on simulated time: the server
/// reads sample n at a fixed moment by the device's clock and plays it sinkNs later; a sample
/// written after the server read its place is lost (the listener hears silence there). What the
/// listener hears is kept sample by sample, in the stream's own indices, as a recording of the
/// device has it.
class SimulatedStream final : public StreamWriter
{
public:
    static constexpr std::int64_t Ms = 1000000;
    static constexpr int Rate = StreamTimeline::SampleRate;

    struct Device
    {
        std::int64_t startNs = 30 * Ms; // the server reads sample 0 at this moment
        std::int64_t sinkNs = 10 * Ms; // from the server's read to the speaker
        double ppm = 0.0; // the device's clock, fast when positive
        // The server reads nothing from stallFromNs for stallNs, then catches up at once: a null
        // sink, or a device that kept playing from the server's buffer.
        std::int64_t stallFromNs = -1;
        std::int64_t stallNs = 0;
        std::int64_t lengthNs = 30000 * Ms; // how much of the stream is kept
    };

    explicit SimulatedStream(const Device& device)
        : m_device(device),
          heard(static_cast<std::size_t>(device.lengthNs / 1000 * Rate / 1000000), 0.0f),
          lost(heard.size(), false)
    { }

    /// The moment of the writes that follow.
    void setNow(std::int64_t nowNs) { m_nowNs = nowNs; }

    /// When the server reads sample n, by the device's clock, without a stall.
    double deviceReadNs(double n) const
    {
        return static_cast<double>(m_device.startNs)
            + n * 1e9 / (Rate * (1.0 + m_device.ppm * 1e-6));
    }

    /// When the server actually reads sample n: after a stall, all at once.
    double readNs(double n) const
    {
        const double at = deviceReadNs(n);
        const auto from = static_cast<double>(m_device.stallFromNs);
        if (m_device.stallFromNs >= 0 && at >= from
            && at < from + static_cast<double>(m_device.stallNs))
            return from + static_cast<double>(m_device.stallNs);
        return at;
    }

    /// When the listener hears sample n.
    double playNs(double n) const { return deviceReadNs(n) + static_cast<double>(m_device.sinkNs); }

    /// The samples the server has read by atNs.
    std::int64_t readFrames(std::int64_t atNs) const
    {
        double at = static_cast<double>(atNs);
        const auto from = static_cast<double>(m_device.stallFromNs);
        if (m_device.stallFromNs >= 0 && at >= from
            && at < from + static_cast<double>(m_device.stallNs))
            at = from; // stalled: the position stands still
        const double frames = (at - static_cast<double>(m_device.startNs)) * 1e-9 * Rate
            * (1.0 + m_device.ppm * 1e-6);
        return frames <= 0.0 ? 0 : static_cast<std::int64_t>(std::floor(frames)) + 1;
    }

    /// The report a server makes at atNs, its timestamp off by errorNs.
    StreamTimingReport report(std::int64_t atNs, std::int64_t errorNs) const
    {
        return { atNs + errorNs, readFrames(atNs), m_device.sinkNs };
    }

    std::span<float> beginWrite(std::size_t frames) override
    {
        // The server's buffers come in blocks of their own size.
        const std::size_t room = std::min<std::size_t>(frames, 1500);
        m_block.assign(room, 0.0f);
        return { m_block.data(), m_block.size() };
    }

    void commitWrite(std::size_t frames, std::int64_t skipFrames) override
    {
        m_writeIndex += skipFrames;
        skipped += skipFrames;
        for (std::size_t i = 0; i < frames; ++i, ++m_writeIndex) {
            const auto at = static_cast<std::size_t>(m_writeIndex);
            if (at >= heard.size())
                continue;
            if (readNs(static_cast<double>(m_writeIndex)) < static_cast<double>(m_nowNs)) {
                lost[at] = m_block[i] != 0.0f; // sound too late for its place
                continue;
            }
            heard[at] = m_block[i];
        }
    }

private:
    Device m_device;

public:
    std::vector<float> heard; // by stream sample
    std::vector<bool> lost; // sound written after the server had read its place
    std::int64_t skipped = 0; // samples the writer moved past without writing

private:
    std::int64_t m_nowNs = 0;
    std::int64_t m_writeIndex = 0;
    std::vector<float> m_block;
};

/// Runs a StreamTimeline against a SimulatedStream as the audio thread does: a fill every fill
/// period (each one possibly late, or none for a while when the thread is kept from running),
/// the events posted at their own moments, and the server's timing reports as libpulse brings
/// them (10 ms after the stream starts, then twice as far apart each time, up to 1.5 s).
class StreamRig
{
public:
    static constexpr std::int64_t Ms = SimulatedStream::Ms;

    struct Posted
    {
        ToneEvent event;
        std::int64_t postNs;
    };

    struct Run
    {
        SimulatedStream::Device device;
        StreamTimeline::Settings settings;
        std::int64_t openNs = 0; // the first fill comes a fill period after this
        std::int64_t endNs = 10000 * Ms;
        // The timestamp error of report k (0 for the first).
        std::function<std::int64_t(int report)> reportErrorNs = [](int) {
            return 0;
        };
        // How late fill k runs after its due moment.
        std::function<std::int64_t(int fill)> fillLatenessNs = [](int) {
            return 0;
        };
        std::int64_t threadStallFromNs = -1; // no fill runs from here for threadStallNs
        std::int64_t threadStallNs = 0;
    };

    explicit StreamRig(const Run& run) : m_run(run), stream(run.device), timeline(run.settings) { }

    /// Plays the posted events (ordered by post time) to the end of the run.
    void play(const std::vector<Posted>& posted)
    {
        std::size_t next = 0;
        std::int64_t reportDue = m_run.device.startNs + 10 * Ms;
        std::int64_t reportStep = 10 * Ms;
        int reports = 0;
        std::optional<StreamTimingReport> latest;
        int latestIndex = -1;
        int seenIndex = -1;
        int fills = 0;
        for (std::int64_t due = m_run.openNs + m_run.settings.fillPeriodNs; due < m_run.endNs;
             due += m_run.settings.fillPeriodNs, ++fills) {
            std::int64_t now = due + m_run.fillLatenessNs(fills);
            if (m_run.threadStallFromNs >= 0 && now >= m_run.threadStallFromNs
                && now < m_run.threadStallFromNs + m_run.threadStallNs) {
                if (due + m_run.settings.fillPeriodNs
                    < m_run.threadStallFromNs + m_run.threadStallNs)
                    continue;
                now = m_run.threadStallFromNs + m_run.threadStallNs;
            }
            // Reports that have reached the client by now; one that falls in a stall of the
            // server is made when it resumes, before it has caught up.
            while (reportDue + Ms <= now) {
                std::int64_t madeNs = reportDue;
                const std::int64_t stallEnd = m_run.device.stallFromNs + m_run.device.stallNs;
                if (m_run.device.stallFromNs >= 0 && madeNs >= m_run.device.stallFromNs
                    && madeNs < stallEnd)
                    madeNs = stallEnd - 1;
                if (madeNs + Ms > now)
                    break;
                latest = stream.report(madeNs, m_run.reportErrorNs(reports));
                latestIndex = reports++;
                reportDue += reportStep;
                reportStep = std::min(reportStep * 2, 1500 * Ms);
            }
            stream.setNow(now);
            if (!timeline.laid()) {
                if (!latest || !StreamTimeline::canLay(*latest))
                    continue;
                std::optional<std::int64_t> first;
                if (next < posted.size() && posted[next].postNs <= now)
                    first = posted[next].event.timeNs;
                timeline.lay(*latest, now, first);
            }
            while (next < posted.size() && posted[next].postNs <= now)
                placements.push_back(timeline.take(posted[next++].event));
            timeline.fill(now, stream);
            if (latest) {
                timeline.keepLatency(*latest, latestIndex != seenIndex);
                seenIndex = latestIndex;
            }
        }
    }

    /// Every sample that sounds after a silence of at least two samples.
    std::vector<std::int64_t> onsets() const
    {
        std::vector<std::int64_t> found;
        const std::vector<float>& x = stream.heard;
        for (std::size_t i = 2; i < x.size(); ++i) {
            if (x[i] != 0.0f && x[i - 1] == 0.0f && x[i - 2] == 0.0f)
                found.push_back(static_cast<std::int64_t>(i));
        }
        return found;
    }

    bool anyLost() const
    {
        return std::find(stream.lost.begin(), stream.lost.end(), true) != stream.lost.end();
    }

    bool lostNear(double playNs) const
    {
        for (std::size_t i = 0; i < stream.lost.size(); ++i) {
            if (stream.lost[i] && std::abs(stream.playNs(static_cast<double>(i)) - playNs) < 5e6)
                return true;
        }
        return false;
    }

private:
    Run m_run;

public:
    SimulatedStream stream;
    StreamTimeline timeline;
    std::vector<StreamTimeline::Placement> placements; // of each event taken, in post order
};
