// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "components/PCSpk.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using SpeakerHardware::ControlPort;
using SpeakerHardware::CounterPort;
using SpeakerHardware::InputClockHz;
using SpeakerHardware::SystemControlPort;
constexpr std::uint8_t GateMask = 0x03; // bit 0 gates counter 2, bit 1 feeds it to the speaker
constexpr std::uint16_t SquareWaveControlWord = 0xB6; // counter 2, low then high byte, mode 3
constexpr std::uint16_t LowestFrequencyHz = 19; // the largest count that fits is 62799

/// Runs the GUI thread's event queue. When nothing is waiting it sleeps in the event dispatcher
/// until an event arrives (a posted event from another thread wakes it) or a one-shot timer at
/// the deadline fires, so a wait costs no processor time.
class ApplicationMessagePump final : public MessagePump
{
public:
    void processMessages(std::int32_t maxWaitMs) override
    {
        QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
        if (!dispatcher) {
            // No event loop on this thread: nothing to service, only the wait.
            if (maxWaitMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(maxWaitMs));
            return;
        }
        if (maxWaitMs <= 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return;
        }
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        deadline.start(maxWaitMs);
        // Returns once at least one event was handled: ours at the deadline, or anything sooner.
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
};

} // namespace

TPCSpeaker::TPCSpeaker(
    QObject* owner, SpeakerPorts& ports, const TickSource& ticks, MessagePump& pump)
    : QObject(owner), m_ports(ports), m_ticks(ticks), m_pump(pump)
{ }

void TPCSpeaker::Sound(std::uint16_t frequency)
{
    if (frequency < LowestFrequencyHz)
        return; // the count would not fit in 16 bits; a sounding tone goes on
    const std::uint32_t count = InputClockHz / frequency;
    const std::uint8_t gate = ReadPort(SystemControlPort);
    if ((gate & GateMask) == 0) {
        // Switch the gate on first, then program the counter.
        WritePort(SystemControlPort, gate | GateMask);
        WritePort(ControlPort, SquareWaveControlWord);
    }
    WritePort(CounterPort, count & 0xFF);
    WritePort(CounterPort, (count >> 8) & 0xFF);
}

void TPCSpeaker::NoSound()
{
    const std::uint8_t gate = ReadPort(SystemControlPort);
    WritePort(SystemControlPort, gate & 0xFC);
}

void TPCSpeaker::Delay(std::int32_t milliseconds)
{
    const std::int32_t start = m_ticks.tickCount();
    std::int32_t elapsed = 0;
    do {
        // Wait for events at most until the time is up; the queue is serviced at least once.
        const std::int32_t left = std::max<std::int32_t>(0, milliseconds - elapsed);
        m_pump.processMessages(left);
        elapsed = TickDiff(m_ticks.tickCount(), start);
    } while (elapsed < milliseconds);
}

void TPCSpeaker::Play(std::uint16_t frequency, std::int32_t milliseconds)
{
    Sound(frequency);
    Delay(milliseconds);
    NoSound();
}

std::uint8_t TPCSpeaker::ReadPort(std::uint16_t port)
{
    return m_ports.read(port);
}

void TPCSpeaker::WritePort(std::uint16_t port, std::uint16_t value)
{
    m_ports.write(port, static_cast<std::uint8_t>(value & 0xFF));
}

MessagePump& applicationMessagePump()
{
    static ApplicationMessagePump pump;
    return pump;
}
