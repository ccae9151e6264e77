// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/tempo/TempoRules.h"

#include "common/TickSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

static_assert(std::numeric_limits<long double>::digits >= 64,
    "the tap tempo needs at least the precision of an 80-bit extended number");

long double TapTempo(int multiplier, std::int32_t intervalMs)
{
    // The numerator is exact (at most 5940000); only the division rounds.
    const long double counts = static_cast<long double>(multiplier) * 60000.0L;
    return counts / static_cast<long double>(intervalMs);
}

namespace {

/// The exact decimal digits of a finite non-negative value: the integer part, a point and 100
/// decimals. glibc prints a binary value's exact expansion, which for any tempo that could
/// round to a hundredth ends well within 100 decimals; printf's own rounding goes to even on a
/// tie, so the rounding to hundredths is done on these digits instead.
std::string exactDigits(long double magnitude)
{
    // The largest long double has 4933 integer digits.
    char buffer[5120];
    const int length = std::snprintf(buffer, sizeof buffer, "%.100Lf", magnitude);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, 5119)));
}

/// A finite tempo to the nearest hundredth, an exact half away from zero, without filling.
std::string roundedText(long double tempo)
{
    const std::string exact = exactDigits(std::fabs(tempo));
    const std::size_t point = exact.find('.');
    // The digits kept, without the point: the integer part and two decimals.
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, 2);
    if (exact[point + 3] >= '5') {
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '9')
            digits[--at] = '0';
        if (at == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[at - 1];
    }
    // A tempo that rounds to zero shows no sign.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    const std::size_t whole = digits.size() - 2;
    std::string text;
    text.reserve(digits.size() + 2);
    if (std::signbit(tempo) && !zero)
        text += '-';
    text.append(digits, 0, whole);
    text += '.';
    text.append(digits, whole, std::string::npos);
    return text;
}

} // namespace

std::string TempoText(long double tempo)
{
    // Not a tempo the counter makes (its interval is never 0), but shown as it stands.
    std::string text = std::isfinite(tempo) ? roundedText(tempo)
        : std::isnan(tempo)                 ? std::string("nan")
        : std::signbit(tempo)               ? std::string("-inf")
                                            : std::string("inf");
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

CountCaption CountLabelCaption(int multiplier)
{
    return multiplier == 1 ? CountCaption::Count : CountCaption::Counts;
}

void TapCounterBeat(TapCounterView& view, TapCounterState& state)
{
    state.BeatTick = view.tickCount();
    const int multiplier = view.multiplier();
    // Wraps rather than overflows, like the 32-bit count it is.
    state.totalCount = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(state.totalCount) + static_cast<std::uint32_t>(multiplier));
    view.showTotalCount(state.totalCount);
    if (state.LastBeatTick) {
        const std::int32_t interval = TickDiff(state.BeatTick, *state.LastBeatTick);
        if (interval != 0)
            view.showTempo(TempoText(TapTempo(multiplier, interval)));
    }
    state.LastBeatTick = state.BeatTick;
}

void TapCounterTempoChanged(TapCounterState& state)
{
    state.LastBeatTick.reset();
}

int MetronomeTempo(int shown)
{
    return std::clamp(shown, MinimumTempo, MaximumTempo);
}

std::uint16_t BeatIntervalMs(int shown)
{
    return static_cast<std::uint16_t>(60000 / MetronomeTempo(shown));
}

void MetronomeStartClick(MetronomeView& view)
{
    if (view.caption() == MetronomeCaption::Start) {
        view.setCaption(MetronomeCaption::Stop);
        view.setTimerEnabled(true);
    } else {
        view.setCaption(MetronomeCaption::Start);
        view.setTimerEnabled(false);
    }
}

void MetronomeBeat(MetronomeView& view)
{
    view.beep();
    view.setTimerInterval(BeatIntervalMs(view.tempo()));
}
