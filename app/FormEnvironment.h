// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class MessagePump;
class SpeakerPorts;
class TickSource;
class TimerClock;

/// What the main window gets from the running system; tests hand in fakes.
struct FormEnvironment
{
    const TickSource& ticks;
    /// The time base of the threaded timers.
    TimerClock& timerClock;
    SpeakerPorts& speakerPorts;
    MessagePump& messagePump;
    /// The system's default beep, sounded at a steady-clock moment in nanoseconds (a threaded
    /// timer's TickTimeNs); a moment already past sounds at once.
    std::function<void(std::int64_t steadyNs)> messageBeep;
    /// The full name of the settings file.
    QString settingsFile;
    /// The Timer, Alarm, Stopwatch and Tempo pages are built, and the settings and alarm files
    /// read, by FinishCreation once the window has been shown, so that the window appears
    /// without waiting for them; only its position is read before. The program does this; tests
    /// build everything in the constructor.
    bool hiddenPagesAfterShow = false;
};
