// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/TickSource.h"

/// A tick source the test moves by hand. The tick starts just below 2^32, so every test that
/// runs for more than a few seconds of fake time also crosses the wrap of the tick count.
class FakeTickSource final : public TickSource
{
public:
    explicit FakeTickSource(std::uint32_t start = 0xFFFFF000u, TDateTime now = 46376.5)
        : m_tick(start), m_now(now)
    { }

    std::int32_t tickCount() const override { return static_cast<std::int32_t>(m_tick); }
    TDateTime now() const override { return m_now; }

    void advance(std::uint32_t milliseconds)
    {
        m_tick += milliseconds;
        m_now += milliseconds / 86400000.0;
    }
    void setNow(TDateTime now) { m_now = now; }

private:
    std::uint32_t m_tick;
    TDateTime m_now;
};
