// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TickSource.h"

#include "common/DateTimeText.h"

#include <QDateTime>
#include <ctime>

namespace {

// Asks the system for both times on each call and keeps no state, so one shared instance can serve
// all callers.
class SystemTickSource final : public TickSource
{
public:
    std::int32_t tickCount() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u
            + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
        // Keeps the low 32 bits: 2147483648 ms, about 24.9 days, reads as -2147483648, so elapsed
        // time needs TickDiff.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
    }

    TDateTime now() const override { return DateTimeFromQt(QDateTime::currentDateTime()); }
};

} // namespace

TickSource& systemTickSource()
{
    static SystemTickSource source;
    return source;
}
