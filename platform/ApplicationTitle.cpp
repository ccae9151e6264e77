// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ApplicationTitle.h"

namespace {
// Keeps the title in a function-local static, built at first use, which the reader copies and the
// setter replaces.
QString& applicationTitle()
{
    static QString title = QStringLiteral("Zelvane");
    return title;
}
} // namespace

QString ApplicationTitle::text()
{
    return applicationTitle();
}

void ApplicationTitle::setText(const QString& title)
{
    applicationTitle() = title;
}
