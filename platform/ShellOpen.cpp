// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
Shell::Opener& opener()
{
    static Shell::Opener instance;
    return instance;
}
} // namespace

void Shell::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}

void Shell::Open(const QString& target)
{
    if (opener()) {
        opener()(target);
        return;
    }
    // The desktop's opener wants a URL; blanks around the text are no part of it.
    QDesktopServices::openUrl(QUrl(target.trimmed(), QUrl::TolerantMode));
}
