// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ResumeWatcher.h"

ResumeWatcher::ResumeWatcher(QDBusConnection systemBus, QObject* parent) : QObject(parent)
{
    if (!systemBus.isConnected())
        return;
    // Only the owner of logind's name is heard: a look-alike signal from another sender is not.
    systemBus.connect(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void ResumeWatcher::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        Q_EMIT resumed();
}
