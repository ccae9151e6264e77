// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/audio/ToneEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// Renders tone events into mono float samples at a fixed rate: a band-limited square wave for
/// the speaker voice and a sine for the beep voice, mixed, with a short linear ramp at every start
/// and stop so that the edges do not click. Sample n stands for time origin + n / rate and every
/// event takes effect on the first sample at or after its time, so a tone lasts in the samples
/// exactly as long as between its two events, however the output is cut into blocks. It knows
/// nothing of real time: the caller decides how far to render. It allocates nothing after
/// construction: each voice holds up to PendingCapacity waiting events. One thread at a time.
class SquareWaveRenderer
{
public:
    struct Settings
    {
        int sampleRate = 48000;
        double speakerLevel = 0.2; // peak of the square wave: moderate, about -14 dBFS
        double beepLevel = 0.3; // peak of the sine
        double speakerRampMs = 1.0;
        double beepRampMs = 3.0;
        double highestFrequencyHz = 20000.0; // above this a voice is silent (inaudible anyway)
    };

    SquareWaveRenderer();
    explicit SquareWaveRenderer(const Settings& settings);

    /// Forgets every voice and pending event; sample 0 stands for time originNs from now on.
    void start(std::int64_t originNs);

    /// Events that may wait in one voice at a time.
    static constexpr std::size_t PendingCapacity = 2048;

    /// Queues an event. Events of one voice must come in time order; an event before the
    /// current position takes effect on the next sample rendered. Returns false, and drops the
    /// event, when its voice already holds PendingCapacity waiting events.
    bool push(const ToneEvent& event);

    /// Whether an event at timeNs would come too late: its sample has already been rendered.
    bool late(std::int64_t timeNs) const;

    /// Renders the next frames samples into out.
    void render(float* out, std::size_t frames);

    /// Moves the timeline by frames samples (later when positive) without rendering anything;
    /// for lining the timeline up with the output while nothing sounds. Only when idle().
    void shiftTimeline(std::int64_t frames);

    /// Moves on by frames samples without rendering them, keeping the timeline: the samples are
    /// simply not produced (an output that has fallen far behind real time). Only when idle().
    void skip(std::uint64_t frames);

    /// Nothing sounds, no ramp is running and no event waits.
    bool idle() const;

    /// Index of the next sample render() produces.
    std::uint64_t position() const { return m_position; }

    /// The time a sample index stands for.
    std::int64_t timeOfSample(std::uint64_t index) const;

    /// The number of samples that stand for times up to and including timeNs (0 before origin).
    std::uint64_t samplesUntil(std::int64_t timeNs) const;

    /// The time of the last sample rendered that was not silent (origin if none was).
    std::int64_t lastSoundNs() const { return timeOfSample(m_lastSoundSample); }

    int sampleRate() const { return m_settings.sampleRate; }

private:
    struct PendingEvent
    {
        std::uint64_t sample;
        double frequencyHz;
    };

    /// Waiting events of one voice, oldest first, in a fixed ring.
    class PendingQueue
    {
    public:
        bool empty() const { return m_size == 0; }
        bool full() const { return m_size == PendingCapacity; }
        const PendingEvent& front() const { return m_items[m_head]; }
        void pop()
        {
            m_head = (m_head + 1) % PendingCapacity;
            --m_size;
        }
        void push(const PendingEvent& event)
        {
            m_items[(m_head + m_size) % PendingCapacity] = event;
            ++m_size;
        }
        void clear() { m_head = m_size = 0; }

    private:
        std::array<PendingEvent, PendingCapacity> m_items {};
        std::size_t m_head = 0;
        std::size_t m_size = 0;
    };

    struct Voice
    {
        PendingQueue pending;
        double target = 0.0; // frequency asked for, 0 for silence
        double frequency = 0.0; // frequency rendered (kept while ramping down)
        double phase = 0.0; // 0 to 1
        double envelope = 0.0; // 0 to 1
        double rampStep = 1.0;
        double level = 0.0;
        bool square = true;

        bool idle() const { return pending.empty() && target == 0.0 && envelope == 0.0; }
    };

    std::uint64_t firstSampleAtOrAfter(std::int64_t timeNs) const;
    float renderSample(Voice& voice) const;

    Settings m_settings;
    std::int64_t m_originNs = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_lastSoundSample = 0;
    std::array<Voice, 2> m_voices;
};
