// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/audio/SpeakerPortModel.h"

#include <chrono>
#include <utility>

namespace {

using SpeakerHardware::ControlPort;
using SpeakerHardware::CounterPort;
using SpeakerHardware::SystemControlPort;

constexpr std::uint8_t GateBits = 0x03; // bit 0: counter 2 gate, bit 1: speaker data enable

class SteadyClock final : public MonotonicClock
{
public:
    std::int64_t nowNs() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// A 16-bit BCD count as a number; 0 stands for 10000, as 0 stands for 65536 in binary.
std::uint32_t decodeBcd(std::uint16_t count)
{
    std::uint32_t value = 0;
    for (int shift = 12; shift >= 0; shift -= 4)
        value = value * 10 + ((count >> shift) & 0x0F) % 10;
    return value == 0 ? 10000 : value;
}

} // namespace

const MonotonicClock& steadyClock()
{
    static const SteadyClock clock;
    return clock;
}

SpeakerPortModel::SpeakerPortModel(const MonotonicClock& clock, ToneEventSink sink)
    : m_clock(clock), m_sink(std::move(sink))
{ }

std::uint8_t SpeakerPortModel::read(std::uint16_t port)
{
    if (port == SystemControlPort)
        return m_systemControl;
    return 0xFF; // nothing else drives the bus here
}

void SpeakerPortModel::write(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case SystemControlPort:
        m_systemControl = value;
        break;
    case ControlPort:
        writeControlWord(value);
        break;
    case CounterPort:
        writeCounter(value);
        break;
    default:
        return;
    }
    update();
}

void SpeakerPortModel::writeControlWord(std::uint8_t value)
{
    if ((value >> 6) != 2)
        return; // another counter, or a read-back command: channel 2 is unaffected
    const auto access = static_cast<std::uint8_t>((value >> 4) & 0x03);
    if (access == 0)
        return; // counter latch: the count goes on as it is
    m_access = static_cast<Access>(access);
    m_mode = static_cast<std::uint8_t>((value >> 1) & 0x07);
    if (m_mode >= 6)
        m_mode -= 4; // modes 6 and 7 are aliases of 2 and 3
    m_bcd = (value & 0x01) != 0;
    // A control word stops the counter until a new count is complete.
    m_countLoaded = false;
    m_highByteNext = false;
}

void SpeakerPortModel::writeCounter(std::uint8_t value)
{
    // A count takes effect once complete; until then the counter runs on with the old one.
    switch (m_access) {
    case Access::LowOnly:
        m_count = value;
        break;
    case Access::HighOnly:
        m_count = static_cast<std::uint16_t>(value << 8);
        break;
    case Access::LowThenHigh:
        if (!m_highByteNext) {
            m_lowByte = value;
            m_highByteNext = true;
            return;
        }
        m_count = static_cast<std::uint16_t>(m_lowByte | (value << 8));
        m_highByteNext = false;
        break;
    }
    m_countLoaded = true;
}

double SpeakerPortModel::computeFrequency() const
{
    if ((m_systemControl & GateBits) != GateBits || !m_countLoaded || m_mode != 3)
        return 0.0;
    const std::uint32_t count = m_bcd ? decodeBcd(m_count) : (m_count == 0 ? 65536u : m_count);
    return static_cast<double>(SpeakerHardware::InputClockHz) / count;
}

void SpeakerPortModel::update()
{
    const double frequency = computeFrequency();
    if (frequency == m_sounding)
        return;
    m_sounding = frequency;
    if (m_sink)
        m_sink(ToneEvent { m_clock.nowNs(), frequency, ToneVoice::Speaker });
}
