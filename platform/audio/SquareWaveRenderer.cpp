// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/audio/SquareWaveRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Turns tone events into samples in two stages: push() converts an event's time to a sample index
// and queues it on its voice, then render() walks the samples one by one, applies the events whose
// index has come and sums both voices. m_originNs and m_position tie indices to times. Waiting
// events hold fixed indices, so shiftTimeline() and skip() do nothing unless idle(): moving either
// value under them would change when they sound.
constexpr std::int64_t NsPerSecond = 1000000000;

// Band-limiting correction for a step at phase 0 (polynomial band-limited step).
double polyBlep(double t, double dt)
{
    // Just after the edge the correction rises from -1 at t = 0 to 0 at t = dt, and just before it
    // from 0 to 1. A step from -1 to 1 thus passes through 0. The two ranges stay apart because
    // push() keeps dt below 0.5.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

std::size_t voiceIndex(ToneVoice voice)
{
    return voice == ToneVoice::Beep ? 1 : 0;
}

} // namespace

SquareWaveRenderer::SquareWaveRenderer() : SquareWaveRenderer(Settings {}) { }

SquareWaveRenderer::SquareWaveRenderer(const Settings& settings) : m_settings(settings)
{
    start(0);
}

void SquareWaveRenderer::start(std::int64_t originNs)
{
    m_originNs = originNs;
    m_position = 0;
    m_lastSoundSample = 0;
    const double rate = m_settings.sampleRate;
    const auto rampStep = [rate](double ms) {
        // Envelope change per sample: 1 ms at 48000 Hz gives 1/48, a ramp of 48 samples. A ramp of
        // 0 ms completes in one sample.
        return ms > 0 ? 1000.0 / (ms * rate) : 1.0;
    };
    for (Voice& voice : m_voices) {
        voice.pending.clear();
        voice.target = voice.frequency = voice.phase = voice.envelope = 0.0;
    }
    m_voices[0].rampStep = rampStep(m_settings.speakerRampMs);
    m_voices[0].level = m_settings.speakerLevel;
    m_voices[0].square = true;
    m_voices[1].rampStep = rampStep(m_settings.beepRampMs);
    m_voices[1].level = m_settings.beepLevel;
    m_voices[1].square = false;
}

std::int64_t SquareWaveRenderer::timeOfSample(std::uint64_t index) const
{
    const auto rate = static_cast<std::uint64_t>(m_settings.sampleRate);
    const auto seconds = static_cast<std::int64_t>(index / rate);
    const auto rest = static_cast<std::int64_t>(index % rate);
    // Rounds down to whole nanoseconds: at 48000 Hz, sample 48001 lies 1 s and 20833 ns after the
    // origin.
    return m_originNs + seconds * NsPerSecond + rest * NsPerSecond / m_settings.sampleRate;
}

std::uint64_t SquareWaveRenderer::firstSampleAtOrAfter(std::int64_t timeNs) const
{
    const std::int64_t offset = timeNs - m_originNs;
    if (offset <= 0)
        return 0;
    // Split into whole seconds so that the product cannot overflow for long runs.
    const std::int64_t rate = m_settings.sampleRate;
    const std::int64_t seconds = offset / NsPerSecond;
    const std::int64_t rest = offset % NsPerSecond;
    // Rounds up, so no event starts early: at 48000 Hz an offset of 1 ns gives sample 1, and
    // exactly 1 ms gives sample 48.
    return static_cast<std::uint64_t>(
        seconds * rate + (rest * rate + NsPerSecond - 1) / NsPerSecond);
}

std::uint64_t SquareWaveRenderer::samplesUntil(std::int64_t timeNs) const
{
    const std::int64_t offset = timeNs - m_originNs;
    if (offset < 0)
        return 0;
    const std::int64_t rate = m_settings.sampleRate;
    const std::int64_t seconds = offset / NsPerSecond;
    const std::int64_t rest = offset % NsPerSecond;
    // Rounds down and adds one because sample 0 counts too: an offset of 0 gives 1, and 1 ms at
    // 48000 Hz gives 49, samples 0 to 48.
    return static_cast<std::uint64_t>(seconds * rate + rest * rate / NsPerSecond + 1);
}

bool SquareWaveRenderer::late(std::int64_t timeNs) const
{
    return firstSampleAtOrAfter(timeNs) < m_position;
}

bool SquareWaveRenderer::push(const ToneEvent& event)
{
    Voice& voice = m_voices[voiceIndex(event.voice)];
    if (voice.pending.full())
        return false;
    const std::uint64_t sample = std::max(firstSampleAtOrAfter(event.timeNs), m_position);
    // A frequency out of range is queued as silence rather than refused, so it still ends the tone
    // before it. The bound at half the sample rate also keeps the phase step below 0.5.
    const bool audible = event.frequencyHz > 0.0
        && event.frequencyHz <= m_settings.highestFrequencyHz
        && event.frequencyHz * 2.0 < m_settings.sampleRate;
    voice.pending.push(PendingEvent { sample, audible ? event.frequencyHz : 0.0 });
    return true;
}

bool SquareWaveRenderer::idle() const
{
    return std::all_of(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.idle(); });
}

void SquareWaveRenderer::shiftTimeline(std::int64_t frames)
{
    if (!idle() || frames == 0)
        return;
    const std::int64_t rate = m_settings.sampleRate;
    m_originNs += frames / rate * NsPerSecond + frames % rate * NsPerSecond / rate;
}

void SquareWaveRenderer::skip(std::uint64_t frames)
{
    if (idle())
        m_position += frames;
}

float SquareWaveRenderer::renderSample(Voice& voice) const
{
    if (voice.target > 0.0)
        voice.envelope = std::min(1.0, voice.envelope + voice.rampStep);
    else
        voice.envelope = std::max(0.0, voice.envelope - voice.rampStep);
    // The exact comparison works because the clamp above yields precisely 0.0 at the end of a
    // ramp.
    if (voice.envelope == 0.0) {
        voice.phase = 0.0; // the next tone starts on a fresh cycle
        return 0.0f;
    }
    const double dt = voice.frequency / m_settings.sampleRate;
    double value;
    if (voice.square) {
        value = voice.phase < 0.5 ? 1.0 : -1.0;
        value += polyBlep(voice.phase, dt);
        // The falling edge at phase 0.5 gets the same correction, shifted by half a cycle and
        // subtracted.
        value -= polyBlep(std::fmod(voice.phase + 0.5, 1.0), dt);
    } else {
        value = std::sin(2.0 * std::numbers::pi * voice.phase);
    }
    voice.phase += dt;
    // One subtraction is enough, since dt is below 0.5.
    if (voice.phase >= 1.0)
        voice.phase -= 1.0;
    return static_cast<float>(value * voice.level * voice.envelope);
}

void SquareWaveRenderer::render(float* out, std::size_t frames)
{
    for (std::size_t i = 0; i < frames; ++i, ++m_position) {
        float sample = 0.0f;
        bool sounding = false;
        for (Voice& voice : m_voices) {
            // Applies all events due by now, so of several on one sample the last wins: a stop and
            // a start together retune the voice without a dip in the envelope.
            while (!voice.pending.empty() && voice.pending.front().sample <= m_position) {
                voice.target = voice.pending.front().frequencyHz;
                if (voice.target > 0.0)
                    voice.frequency = voice.target; // the phase runs on: no jump on a retune
                voice.pending.pop();
            }
            // A voice with target 0 still renders until its envelope reaches 0, which gives the
            // closing ramp.
            if (voice.target > 0.0 || voice.envelope > 0.0) {
                sample += renderSample(voice);
                sounding = true;
            }
        }
        if (sounding)
            m_lastSoundSample = m_position;
        out[i] = sample;
    }
}
