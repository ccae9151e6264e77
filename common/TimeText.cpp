// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TimeText.h"

// Splits a duration into fields by truncating division and remainder, each padded by TwoDigits.
QString TwoDigits(std::int32_t value)
{
    if (value >= 0 && value <= 9)
        return QStringLiteral("0") + QString::number(value);
    return QString::number(value);
}

QString CountdownText(std::int32_t seconds)
{
    const QString separator = QStringLiteral(" : ");
    // 3725 leaves 125 after the hour: "01 : 02 : 05".
    return TwoDigits(seconds / 3600) + separator + TwoDigits((seconds % 3600) / 60) + separator
        + TwoDigits(seconds % 60);
}

QString MillisecondsToText(std::int32_t milliseconds)
{
    const QChar colon = QLatin1Char(':');
    // 3725678 ends in 678 / 10 = 67: "01:02:05:67". Negative input puts a minus on each nonzero
    // field.
    return TwoDigits(milliseconds / 3600000) + colon + TwoDigits((milliseconds % 3600000) / 60000)
        + colon + TwoDigits((milliseconds % 60000) / 1000) + colon
        + TwoDigits((milliseconds % 1000) / 10);
}
