#include "platform/audio/SoundSystem.h"

#include "platform/audio/PulseAudioOutput.h"
#include "platform/audio/SpeakerPortModel.h"

#include <utility>

namespace {

// The default beep: a short, soft sine, mixed with whatever the speaker sounds.
constexpr double BeepFrequencyHz = 880.0;
constexpr std::int64_t BeepLengthNs = 90000000;

} // namespace

struct SoundSystem::Impl
{
    PulseAudioOutput output;
    SpeakerPortModel ports { output.clock(), [this](const ToneEvent& e) {
                                output.post(e);
                            } };
    std::function<void()> fallbackBeep;
};

SoundSystem::SoundSystem() : m_impl(std::make_unique<Impl>()) { }

SoundSystem::~SoundSystem() = default;

SpeakerPorts& SoundSystem::speakerPorts()
{
    return m_impl->ports;
}

void SoundSystem::MessageBeep(std::int64_t steadyNs)
{
    if (!m_impl->output.connected()) {
        if (m_impl->fallbackBeep)
            m_impl->fallbackBeep();
        return;
    }
    m_impl->output.post(ToneEvent { steadyNs, BeepFrequencyHz, ToneVoice::Beep });
    m_impl->output.post(ToneEvent { steadyNs + BeepLengthNs, 0.0, ToneVoice::Beep });
}

void SoundSystem::setFallbackBeep(std::function<void()> beep)
{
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
