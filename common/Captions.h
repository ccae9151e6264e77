#pragma once

#include <QString>

/// Captions that carry a button's state: handlers compare with them, so every page uses the
/// same texts.
namespace Captions {
inline const QString Start = QStringLiteral("Start");
inline const QString Stop = QStringLiteral("Stop");
inline const QString OK = QStringLiteral("OK");
/// The compact-mode button: "Small" shows the full window, "Big" the compact strip.
inline const QString Small = QStringLiteral("Small");
inline const QString Big = QStringLiteral("Big");
} // namespace Captions
