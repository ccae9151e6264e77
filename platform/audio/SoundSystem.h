#pragma once

#include "components/PCSpk.h"

#include <functional>
#include <memory>

class PulseAudioOutput;

/// Everything that makes sound in the running program: the audio output thread, the emulated
/// speaker ports in front of it and the default beep. Without a sound server it is silent and
/// costs the program nothing. Create, use and destroy on the GUI thread.
class SoundSystem
{
public:
    SoundSystem();
    ~SoundSystem();

    /// The ports a TPCSpeaker drives.
    SpeakerPorts& speakerPorts();

    /// The system's default beep: a short tone, sounded at the steady-clock moment steadyNs
    /// (a moment already past sounds at once); returns at once.
    void MessageBeep(std::int64_t steadyNs);

    /// What MessageBeep does while no sound server is connected (the widgets layer sets
    /// QApplication::beep here). Empty: nothing.
    void setFallbackBeep(std::function<void()> beep);

    /// Connected to a sound server, so that tones will sound.
    bool audioOutputConnected() const;

    /// The audio output behind the ports, for its figures.
    const PulseAudioOutput& audioOutput() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
