// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The Tempo page's rules: the tap-tempo counter and the metronome, as small state machines
/// whose views are the page's controls. No Qt; GUI thread only.

// -- Tap tempo ------------------------------------------------------------------------------

/// The counter's state, kept for the whole run.
struct TapCounterState
{
    /// Tick count of the latest press of "Beat".
    std::int32_t BeatTick = 0;
    /// Tick count of the press before; empty when there is none, so that the next press starts
    /// a new measurement. (Any tick count, 0 included, can be a press.)
    std::optional<std::int32_t> LastBeatTick;
    /// Counts tapped since the program started.
    std::int32_t totalCount = 0;
};

/// What the counter reads and writes of the page.
class TapCounterView
{
public:
    virtual ~TapCounterView() = default;

    /// The millisecond tick count now.
    virtual std::int32_t tickCount() const = 0;
    /// Counts per press, 1 to 99.
    virtual int multiplier() const = 0;
    virtual void showTotalCount(std::int32_t total) = 0;
    virtual void showTempo(const std::string& text) = 0;
};

/// The tempo of presses intervalMs apart, each worth multiplier counts, in beats per minute:
/// (multiplier x 60000) / intervalMs in extended precision. intervalMs must not be 0.
long double TapTempo(int multiplier, std::int32_t intervalMs);

/// A tempo as the page shows it: to the nearest hundredth (an exact half away from zero), a
/// full stop as the decimal point, two decimals, a minus sign when it rounds to a negative
/// hundredth, filled on the left with spaces to at least 5 characters.
std::string TempoText(long double tempo);

/// The caption beside the multiplier: "count." (Count) for 1, else "counts." (Counts). The page
/// shows either in the user's language.
enum class CountCaption { Count, Counts };
CountCaption CountLabelCaption(int multiplier);

/// A press of "Beat". The tick is read first, before any display work, so the interval is the
/// one between the presses as they reach the handler. Two presses on the same tick give no
/// tempo: the press counts, the shown tempo stays, and it becomes the previous press.
void TapCounterBeat(TapCounterView& view, TapCounterState& state);

/// The metronome's tempo changed: the next press starts a new measurement.
void TapCounterTempoChanged(TapCounterState& state);

// -- Metronome ------------------------------------------------------------------------------

constexpr int MinimumTempo = 1;
constexpr int MaximumTempo = 300;

/// The captions of the metronome's button, which carry whether it runs.
enum class MetronomeCaption { Start, Stop };

/// What the metronome reads and writes of the page and of its threaded timer.
class MetronomeView
{
public:
    virtual ~MetronomeView() = default;

    virtual MetronomeCaption caption() const = 0;
    virtual void setCaption(MetronomeCaption caption) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setTimerInterval(std::uint16_t milliseconds) = 0;
    /// The number the tempo field shows now, which may lie outside 1 to 300 while it is typed.
    virtual int tempo() const = 0;
    /// Sounds the default beep for the tick being delivered; returns at once.
    virtual void beep() = 0;
};

/// The tempo the metronome keeps for the number the field shows: the nearest of 1 to 300.
int MetronomeTempo(int shown);

/// The wait between beats for the number the field shows: 60000 div the metronome tempo, so
/// always 200 to 60000 ms.
std::uint16_t BeatIntervalMs(int shown);

/// A click on the metronome's button: Start or Stop, by its caption.
void MetronomeStartClick(MetronomeView& view);

/// One tick of the metronome's timer: the beep, then the wait before the next beat.
void MetronomeBeat(MetronomeView& view);
