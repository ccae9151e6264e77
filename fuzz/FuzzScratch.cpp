// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz/FuzzScratch.h"

#include "fuzz/FuzzTargets.h"

#include <QFile>
#include <QTemporaryDir>

// Makes one temporary directory on first use and overwrites files whole, reporting failures
// through FuzzFailure.
const QString& FuzzTargets::ScratchDirectory()
{
    static const QTemporaryDir directory;
    // FuzzFailure does not return; the QString() after it only gives both branches one type.
    static const QString path = directory.isValid()
        ? directory.path()
        : (FuzzFailure(QStringLiteral("no scratch directory")), QString());
    return path;
}

void FuzzTargets::PutFile(const QString& path, const char* data, qsizetype size)
{
    QFile file(path);
    // Truncating drops the tail of a longer earlier file; a short write also fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data, size) != size)
        FuzzFailure(QStringLiteral("cannot write %1").arg(path));
}
