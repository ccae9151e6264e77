// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

QString SettingsLocation::fileName()
{
    return QStringLiteral("Zelvane.ini");
}

QString SettingsLocation::userConfigHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

bool SettingsLocation::directoryWritable(const QString& directory)
{
    // access() rather than the permission bits: it also knows read-only mounts and root.
    return ::access(QFile::encodeName(directory).constData(), W_OK | X_OK) == 0;
}

QString SettingsLocation::settingsFileName(
    const QString& executableDir, bool executableDirWritable, const QString& configHome)
{
    const QString besideExecutable = QDir(executableDir).absoluteFilePath(fileName());
    if (executableDirWritable)
        return besideExecutable;
    const QString directory = QDir(configHome).absoluteFilePath(QStringLiteral("zelvane"));
    const QString configured = QDir(directory).absoluteFilePath(fileName());
    QDir().mkpath(directory);
    if (!QFileInfo::exists(configured) && QFileInfo(besideExecutable).isFile()
        && QFile::copy(besideExecutable, configured)) {
        // The copy takes the permissions of an installed, read-only original; the user's own
        // copy is the user's to change.
        QFile::setPermissions(configured, QFile::permissions(configured) | QFile::WriteOwner);
    }
    return configured;
}
