// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFolder.h"

#include "common/AppError.h"
#include "pages/alarm/AlarmFileSave.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmRecord.h"
#include "pages/alarm/AlarmStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString AlarmFolder::UserDataFolder(const QString& home, const QString& xdgDataHome)
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    const QString base = !xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome)
        ? QDir::cleanPath(xdgDataHome)
        : QDir(home).filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("zelvane"));
}

QString AlarmFolder::Choose(
    const QString& workingDirectory, const QString& home, const QString& dataFolder)
{
    const QString here = QFileInfo(workingDirectory).canonicalFilePath();
    const bool inHome = !here.isEmpty() && here == QFileInfo(home).canonicalFilePath();
    return inHome ? dataFolder : workingDirectory;
}

void AlarmFolder::Prepare(const QString& dataFolder, const QString& home,
    const QString& recordFolder, const AlarmFileSave::SaveProbe& probe)
{
    // Another user's folder would show their alarms and keep the user's where they can read them.
    if (const std::optional<AppError> refused = AlarmFiles::MakePrivateFolder(dataFolder))
        throw *refused;
    const QString records = recordFolder.isEmpty() ? AlarmRecord::DefaultFolder() : recordFolder;
    const QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    // A copy a kill cut short is undone here, so that it is made again below.
    if (const std::optional<AlarmFileSave::Stuck> stuck
        = AlarmFileSave::FinishInterrupted(folder, records))
        throw stuck->error;
    if (AlarmFiles::AnyExists(folder) || !AlarmFiles::AnyExists(home))
        return;
    // Read with the files' own rules (a save that a kill interrupted put right first, the times
    // in this run's locale), written with their all-or-nothing save.
    AlarmStore copy;
    copy.SetRecordFolder(records);
    copy.LoadAlarmFiles(home);
    copy.SaveAlarmFiles(folder, probe);
}
