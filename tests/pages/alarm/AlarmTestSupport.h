// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

/// Small helpers shared by the alarm tests. GUI thread (or the test's one thread) only.

/// The message of the AppError that action raises; an empty text when it raises none.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& error) {
        return error.message();
    }
    return QString();
}

/// The bytes of file name, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
