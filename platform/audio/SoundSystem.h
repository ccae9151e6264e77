// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "components/PCSpk.h"
#include "platform/audio/PulseAudioOutput.h"

#include <functional>
#include <memory>

/// Everything that makes sound in the running program: the audio output thread, the emulated
/// speaker ports in front of it and the default beep. Until the first sound it costs the program
/// an idle thread; without a sound server it is silent. Create, use and destroy on the GUI thread.
class SoundSystem
{
public:
    SoundSystem();
    explicit SoundSystem(const PulseAudioOutput::Settings& settings);
    ~SoundSystem();

    /// The ports a TPCSpeaker drives.
    SpeakerPorts& speakerPorts();

    /// The system's default beep: a short tone, heard the output's constant latency after the
    /// steady-clock moment steadyNs (a threaded timer's TickTimeNs), so that beeps keep their
    /// ticks' spacing. A moment further back than the output can still place sounds at once,
    /// whole. Returns at once.
    void MessageBeep(std::int64_t steadyNs);

    /// Sound will come at any moment (a metronome runs): the output keeps its stream open, so
    /// that the next beep is placed exactly even after a long silence.
    void setSoundExpected(bool expected);

    /// What MessageBeep does while no sound server can be reached (the widgets layer has
    /// QApplication::beep run here). It is called on the GUI thread, and on the audio thread for
    /// a beep that was posted before the output found there was no server, so it must be safe to
    /// call from any thread. Set it before the first sound. Empty: nothing.
    void setFallbackBeep(std::function<void()> beep);

    /// Connected to a sound server, so that tones will sound.
    bool audioOutputConnected() const;

    /// The audio output behind the ports, for its figures.
    const PulseAudioOutput& audioOutput() const;
    PulseAudioOutput& audioOutput();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
