// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>

/// Which generator a tone event drives. The speaker is a square wave; the default beep is a
/// soft sine of its own, mixed with the speaker so that neither cuts the other off.
enum class ToneVoice : std::uint8_t {
    Speaker,
    Beep,
};

/// One change of what a voice sounds: from timeNs on it plays frequencyHz, or nothing when
/// frequencyHz is 0. Times are monotonic nanoseconds of the clock that stamped the event.
struct ToneEvent
{
    std::int64_t timeNs = 0;
    double frequencyHz = 0.0;
    ToneVoice voice = ToneVoice::Speaker;

    bool operator==(const ToneEvent&) const = default;
};

/// Where tone events go. Implementations say on which thread they may be called.
using ToneEventSink = std::function<void(const ToneEvent&)>;

/// A monotonic time source in nanoseconds. The real one is steadyClock(); tests hand in a fake.
/// Any thread may read it.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual std::int64_t nowNs() const = 0;
};

/// std::chrono::steady_clock (CLOCK_MONOTONIC), the clock the audio output schedules by.
const MonotonicClock& steadyClock();
