// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ApplicationIcon.h"

#include <QString>

// Builds the icon from one resource picture per size, for example :/zelvane/icons/16.png for 16 by
// 16 pixels.
QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128 })
        icon.addFile(QStringLiteral(":/zelvane/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}
