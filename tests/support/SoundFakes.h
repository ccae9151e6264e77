// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/TickSource.h"
#include "components/PCSpk.h"
#include "platform/audio/ToneEvent.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

/// One fake time for both clocks of the sound path: the millisecond tick (which starts near 2^32
/// so that every test crosses the wrap) and the monotonic nanoseconds the ports stamp events with.
class FakeTime final : public TickSource, public MonotonicClock
{
public:
    explicit FakeTime(std::uint32_t firstTick = 0xFFFFFF00u) : m_firstTick(firstTick) { }

    std::int32_t tickCount() const override
    {
        return static_cast<std::int32_t>(m_firstTick + static_cast<std::uint32_t>(m_ns / 1000000));
    }
    TDateTime now() const override { return 45000.0 + static_cast<double>(m_ns) / 86400e9; }
    std::int64_t nowNs() const override { return m_ns; }

    void advanceMs(std::int64_t ms) { m_ns += ms * 1000000; }
    void advanceNs(std::int64_t ns) { m_ns += ns; }

private:
    std::uint32_t m_firstTick;
    std::int64_t m_ns = 1000000000; // not 0, so that a missing time stamp shows
};

/// Stands in for the event queue: each call records the wait it was allowed, lets the fake time
/// pass (the whole wait, or a fixed step as when events keep arriving) and runs a handler.
class FakePump final : public MessagePump
{
public:
    explicit FakePump(FakeTime& time) : m_time(time) { }

    void processMessages(std::int32_t maxWaitMs) override
    {
        if (waits.size() > 100000)
            throw std::runtime_error("the wait never ends");
        waits.push_back(maxWaitMs);
        if (handler)
            handler(static_cast<int>(waits.size()));
        m_time.advanceMs(stepMs < 0 ? maxWaitMs : stepMs);
    }

    std::int64_t stepMs = -1; // < 0: sleep the whole wait; else time per call
    std::function<void(int call)> handler; // runs inside the pump, like a queued handler
    std::vector<std::int32_t> waits;

private:
    FakeTime& m_time;
};

/// Ports that keep port 0x61 as written and record every access as text, for example
/// "in61 out61=03 out43=B6 out42=E2 out42=03".
class RecordingPorts final : public SpeakerPorts
{
public:
    std::uint8_t read(std::uint16_t port) override
    {
        log << QStringLiteral("in") + hex(port);
        return port == 0x61 ? systemControl : 0xFF;
    }

    void write(std::uint16_t port, std::uint8_t value) override
    {
        log << QStringLiteral("out") + hex(port) + QLatin1Char('=') + hex(value);
        if (port == 0x61)
            systemControl = value;
    }

    static QString hex(unsigned value)
    {
        return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }

    QString trace() const { return log.join(QLatin1Char(' ')); }

    std::uint8_t systemControl = 0;
    QStringList log;
};
