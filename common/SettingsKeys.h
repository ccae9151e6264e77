// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringView>

/// The sections and keys of the settings file, and the defaults of the window positions.
namespace SettingsKeys {

inline constexpr QStringView Position = u"Position";
inline constexpr QStringView Top = u"Top";
inline constexpr QStringView Left = u"Left";
inline constexpr QStringView SmallTop = u"SmallTop";
inline constexpr QStringView SmallLeft = u"SmallLeft";
/// Every window position key falls back to this place.
inline constexpr int DefaultTop = 114;
inline constexpr int DefaultLeft = 186;

inline constexpr QStringView Timer = u"Timer";
inline constexpr QStringView Hours = u"Hours";
inline constexpr QStringView Minutes = u"Minutes";
inline constexpr QStringView Seconds = u"Seconds";
inline constexpr QStringView RunOnce = u"RunOnce";
inline constexpr QStringView Repeat = u"Repeat";
inline constexpr QStringView RunXTimes = u"RunXTimes";
inline constexpr QStringView Times = u"Times";
inline constexpr QStringView ShowAlarm = u"ShowAlarm";

inline constexpr QStringView Tempo = u"Tempo";
inline constexpr QStringView Multiplier = u"Multiplier";
inline constexpr QStringView TempoKey = u"Tempo";

} // namespace SettingsKeys
