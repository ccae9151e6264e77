// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

/// A date-time value: days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

/// The two time sources of the program: the millisecond tick count and the local "now".
/// The real one is systemTickSource(); tests hand in a fake. Any thread may read it.
class TickSource
{
public:
    virtual ~TickSource() = default;

    /// Milliseconds since the system started, suspend included, modulo 2^32 and read as signed.
    virtual std::int32_t tickCount() const = 0;

    /// The current local date and time as a date-time value.
    virtual TDateTime now() const = 0;
};

/// The tick source of the running system (CLOCK_BOOTTIME and the local wall clock).
TickSource& systemTickSource();

/// later - earlier, taken modulo 2^32 and read as signed: elapsed milliseconds across a wrap.
constexpr std::int32_t TickDiff(std::int32_t later, std::int32_t earlier)
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}
