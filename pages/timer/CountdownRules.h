// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

/// The countdown's rules, as a small state machine whose views are the Timer page's controls.
/// The rules read the views and write them in the order the page's behaviour needs, so that a
/// handler running inside the siren sees every change made before it. No Qt; GUI thread only.

/// The three period fields.
struct TimerFields
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    std::int32_t period() const { return hours * 3600 + minutes * 60 + seconds; }
    bool anyNonZero() const { return hours != 0 || minutes != 0 || seconds != 0; }
};

/// Which repeat-mode switch is checked; None when a stored set-up checked none of them.
enum class RepeatMode { RunOnce, Repeat, RunXTimes, None };

/// The captions of the Start button, which carry its mode.
enum class StartCaption { Start, Stop, OK };

/// What the rules read and write of the page.
class CountdownView
{
public:
    virtual ~CountdownView() = default;

    virtual TimerFields fields() const = 0;
    virtual RepeatMode repeatMode() const = 0;
    virtual int runCount() const = 0;
    virtual void setRunCount(int count) = 0;
    virtual bool showAlarm() const = 0;

    /// Whether the one-second timer is enabled.
    virtual bool running() const = 0;
    virtual void setRunning(bool running) = 0;

    virtual StartCaption caption() const = 0;
    virtual void setCaption(StartCaption caption) = 0;
    virtual void setStartEnabled(bool enabled) = 0;

    /// Shows seconds in the countdown display.
    virtual void showCountdown(std::int32_t seconds) = 0;

    /// Shows seconds at the end of a tick that ends there. The text may follow once the tick's
    /// handler has returned, still within the tick: the one-second timer's next sleep, which
    /// begins when the handler returns, then does not wait for the display.
    virtual void showCountdownAtTickEnd(std::int32_t seconds) { showCountdown(seconds); }

    /// Shows (true) or takes away (false) the Time's Up display.
    virtual void showTimesUp(bool shown) = 0;

    /// Brings the window forward and plays the siren; returns when the siren is over. Other
    /// handlers may run meanwhile.
    virtual void alert() = 0;

    /// Brings the Timer page to the front.
    virtual void showTimerPage() = 0;
};

/// The enabling rule: Start is enabled exactly when a field is non-zero.
void CountdownFieldsChanged(CountdownView& view);

/// A click on the Start button: OK, Stop or Start, tested in that order.
void CountdownStartClick(CountdownView& view, std::int32_t& remainingSeconds);

/// Reset: loads the set period if there is one, then shows the countdown.
void CountdownReset(CountdownView& view, std::int32_t& remainingSeconds);

/// One tick of the one-second timer.
void CountdownTick(CountdownView& view, std::int32_t& remainingSeconds);
