// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/TickSource.h"

#include <QObject>
#include <cstdint>

/// The speaker hardware's ports and clock: channel 2 of the 8254 interval timer and the gate bits
/// of the system control port. Shared by the speaker component and the emulated ports.
namespace SpeakerHardware {
constexpr std::uint16_t CounterPort = 0x42; // 8254 counter 2
constexpr std::uint16_t ControlPort = 0x43; // 8254 control word register
constexpr std::uint16_t SystemControlPort = 0x61;
constexpr std::uint32_t InputClockHz = 1193181;
} // namespace SpeakerHardware

/// The hardware behind the speaker: byte-wide I/O ports (0x42, 0x43, 0x61).
class SpeakerPorts
{
public:
    virtual ~SpeakerPorts() = default;
    virtual std::uint8_t read(std::uint16_t port) = 0;
    virtual void write(std::uint16_t port, std::uint8_t value) = 0;
};

/// Runs the GUI thread's waiting events; waits at most maxWaitMs for one to arrive when none is
/// waiting (0: do not wait).
class MessagePump
{
public:
    virtual ~MessagePump() = default;
    virtual void processMessages(std::int32_t maxWaitMs) = 0;
};

/// Sounds tones on the PC speaker through channel 2 of the 8254 and the gate bits of port 0x61.
/// GUI thread only.
class TPCSpeaker : public QObject
{
    Q_OBJECT

public:
    TPCSpeaker(QObject* owner, SpeakerPorts& ports, const TickSource& ticks, MessagePump& pump);

    void Sound(std::uint16_t frequency);
    void NoSound();
    void Delay(std::int32_t milliseconds);
    void Play(std::uint16_t frequency, std::int32_t milliseconds);

private:
    std::uint8_t ReadPort(std::uint16_t port);
    void WritePort(std::uint16_t port, std::uint16_t value);

    SpeakerPorts& m_ports;
    const TickSource& m_ticks;
    MessagePump& m_pump;
};

/// The GUI thread's own message pump (QCoreApplication's event dispatcher).
MessagePump& applicationMessagePump();
