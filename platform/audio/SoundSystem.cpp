// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/audio/SoundSystem.h"

#include "platform/audio/SpeakerPortModel.h"

#include <algorithm>
#include <utility>

namespace {

// The default beep: a short, soft sine, mixed with whatever the speaker sounds.
constexpr double BeepFrequencyHz = 880.0;
constexpr std::int64_t BeepLengthNs = 90000000;

} // namespace

struct SoundSystem::Impl
{
    explicit Impl(const PulseAudioOutput::Settings& settings) : output(steadyClock(), settings) { }

    PulseAudioOutput output;
    SpeakerPortModel ports { output.clock(), [this](const ToneEvent& e) {
                                output.post(e);
                            } };
    std::function<void()> fallbackBeep;
};

SoundSystem::SoundSystem() : SoundSystem(PulseAudioOutput::Settings {}) { }

SoundSystem::SoundSystem(const PulseAudioOutput::Settings& settings)
    : m_impl(std::make_unique<Impl>(settings))
{ }

SoundSystem::~SoundSystem() = default;

SpeakerPorts& SoundSystem::speakerPorts()
{
    return m_impl->ports;
}

void SoundSystem::MessageBeep(std::int64_t steadyNs)
{
    // Before the first connection, and while it is made, the beep waits for it; a server that
    // turns out missing has the fallback sound it instead.
    if (m_impl->output.serverMissing()) {
        m_impl->output.requestConnection(); // one may have come since
        if (m_impl->fallbackBeep)
            m_impl->fallbackBeep();
        return;
    }
    // A tick handed over very late (after a long block of the GUI thread) still beeps whole.
    const std::int64_t earliest = m_impl->output.clock().nowNs() - PulseAudioOutput::PostWindowNs;
    const std::int64_t start = std::max(steadyNs, earliest);
    m_impl->output.post(ToneEvent { start, BeepFrequencyHz, ToneVoice::Beep });
    m_impl->output.post(ToneEvent { start + BeepLengthNs, 0.0, ToneVoice::Beep });
}

void SoundSystem::setSoundExpected(bool expected)
{
    m_impl->output.setHoldOpen(expected);
}

void SoundSystem::setFallbackBeep(std::function<void()> beep)
{
    m_impl->output.setMissedBeepHandler(beep);
    m_impl->fallbackBeep = std::move(beep);
}

bool SoundSystem::audioOutputConnected() const
{
    return m_impl->output.connected();
}

const PulseAudioOutput& SoundSystem::audioOutput() const
{
    return m_impl->output;
}

PulseAudioOutput& SoundSystem::audioOutput()
{
    return m_impl->output;
}
