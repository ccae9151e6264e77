// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFolder.h"

#include "common/AppError.h"
#include "pages/alarm/AlarmFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <sys/stat.h>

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

void AlarmFolder::Prepare(const QString& dataFolder, const QString& home)
{
    // Each folder that is missing is made the user's alone, as the base directory rules want.
    QString path;
    for (const QString& name : QDir::cleanPath(QDir(dataFolder).absolutePath())
                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            ::mkdir(QFile::encodeName(path).constData(), 0700);
    }
    if (!QFileInfo(dataFolder).isDir())
        throw AppError(QT_TRANSLATE_NOOP("AppError", "Cannot create folder %1"), { dataFolder });
    if (AlarmFiles::AnyExists(dataFolder) || !AlarmFiles::AnyExists(home))
        return;
    // Read with the files' own rules (a save that a kill interrupted put right first), written
    // with their all-or-nothing save: a copy cut short leaves the data folder without alarms,
    // and the next start copies again.
    if (const QString stuck = AlarmFiles::FinishInterruptedSave(home); !stuck.isEmpty())
        throw AppError(QT_TRANSLATE_NOOP("AppError", "Cannot open file %1"), { stuck });
    std::array<QStringList, 3> lines;
    const std::array<const QString*, 3> names
        = { &AlarmFiles::MessagesFile, &AlarmFiles::TimesFile, &AlarmFiles::KindsFile };
    for (std::size_t i = 0; i < names.size(); ++i)
        AlarmFiles::ReadLines(home, *names[i], lines[i]);
    AlarmFiles::ReplaceAll(dataFolder,
        { AlarmFiles::FileLines { *names[0], &lines[0] },
            AlarmFiles::FileLines { *names[1], &lines[1] },
            AlarmFiles::FileLines { *names[2], &lines[2] } });
}
