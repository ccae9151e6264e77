// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QObject>

/// Tells when the machine has resumed from suspend or hibernation, by logind's PrepareForSleep
/// signal (false: the sleep is over) on the system bus. Where there is no system bus or no
/// logind, it never tells. GUI thread only.
class ResumeWatcher final : public QObject
{
    Q_OBJECT

public:
    explicit ResumeWatcher(QDBusConnection systemBus, QObject* parent = nullptr);

Q_SIGNALS:
    void resumed();

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
};
