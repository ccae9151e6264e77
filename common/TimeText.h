// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>

/// 0 to 9 as "00" to "09", every other value as its plain decimal text ("100", "-5").
QString TwoDigits(std::int32_t value);

/// Seconds as "hh : mm : ss" (hours widen past two digits), for the countdown display.
QString CountdownText(std::int32_t seconds);

/// Milliseconds as "hh:mm:ss:cc" (cc hundredths), every division truncating toward zero.
QString MillisecondsToText(std::int32_t milliseconds);
