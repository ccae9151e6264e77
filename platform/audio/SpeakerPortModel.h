// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "components/PCSpk.h"
#include "platform/audio/ToneEvent.h"

#include <cstdint>

/// A software stand-in for the speaker hardware: channel 2 of the 8254 interval timer (control
/// port 0x43, counter port 0x42) and the two speaker gate bits of system control port 0x61.
/// Every write that changes what the speaker sounds becomes a ToneEvent stamped with the clock at
/// the time of the write. Used on the GUI thread only; the sink decides where events go.
class SpeakerPortModel final : public SpeakerPorts
{
public:
    SpeakerPortModel(const MonotonicClock& clock, ToneEventSink sink);

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

    /// What the speaker sounds now: the tone frequency, or 0 for silence.
    double soundingFrequency() const { return m_sounding; }

private:
    enum class Access : std::uint8_t { LowOnly = 1, HighOnly = 2, LowThenHigh = 3 };

    void writeControlWord(std::uint8_t value);
    void writeCounter(std::uint8_t value);
    double computeFrequency() const;
    void update();

    const MonotonicClock& m_clock;
    ToneEventSink m_sink;

    std::uint8_t m_systemControl = 0; // port 0x61 as last written
    Access m_access = Access::LowThenHigh;
    std::uint8_t m_mode = 0;
    bool m_bcd = false;
    bool m_countLoaded = false; // a complete count has been written since the control word
    bool m_highByteNext = false; // low-then-high access: the low byte is in, the high one due
    std::uint8_t m_lowByte = 0; // low byte of a count still being written
    std::uint16_t m_count = 0; // the count the counter runs with, once loaded
    double m_sounding = 0.0;
};
