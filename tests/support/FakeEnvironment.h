// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "components/PCSpk.h"
#include "tests/support/FakeTickSource.h"
#include "tests/support/FakeTimerClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <vector>

/// Speaker ports that record every access and keep port 0x61 as written.
class RecordingPorts final : public SpeakerPorts
{
public:
    struct Access
    {
        bool write;
        std::uint16_t port;
        std::uint8_t value;
    };

    std::uint8_t read(std::uint16_t port) override
    {
        const std::uint8_t value = port == 0x61 ? m_port61 : 0;
        accesses.push_back({ false, port, value });
        return value;
    }
    void write(std::uint16_t port, std::uint8_t value) override
    {
        if (port == 0x61)
            m_port61 = value;
        accesses.push_back({ true, port, value });
    }

    std::vector<Access> accesses;

private:
    std::uint8_t m_port61 = 0;
};

/// A message pump that runs the real event queue without waiting, and moves a fake tick count
/// on by a millisecond each time, so that a speaker's Delay ends after that many passes.
class ImmediatePump final : public MessagePump
{
public:
    explicit ImmediatePump(FakeTickSource& ticks) : m_ticks(ticks) { }
    void processMessages(std::int32_t) override
    {
        m_ticks.advance(1);
        QCoreApplication::processEvents();
    }

private:
    FakeTickSource& m_ticks;
};

/// Everything the main window and its pages need, faked: the tick source, the threaded timers'
/// clock (which stands still unless a test moves it), the speaker ports, the beep and a settings
/// file in a folder of its own, which is not there until a test or the form writes it.
struct FakeEnvironment
{
    FakeTickSource ticks;
    FakeTimerClock timerClock;
    RecordingPorts ports;
    ImmediatePump pump { ticks };
    /// The moments every beep was asked to sound at.
    std::vector<std::int64_t> beepTimes;
    QTemporaryDir settingsDir;
    const QString settingsFile = settingsDir.filePath(QStringLiteral("Zelvane.ini"));

    /// The beep, as a page or the window takes it.
    std::function<void(std::int64_t steadyNs)> beep()
    {
        return [this](std::int64_t steadyNs) {
            beepTimes.push_back(steadyNs);
        };
    }
};
