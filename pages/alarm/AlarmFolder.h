// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// Which folder holds the alarm files. A program started from the desktop's menu runs in the
/// user's home folder, where three files of its own would only clutter; there the alarms live in
/// the user's data folder instead. Started from any other folder, the alarms are that folder's,
/// so that sets of alarms kept per folder and started from a terminal work as ever. The one
/// running program per alarm folder follows the same choice. Any thread; touches only the
/// folders it names.
namespace AlarmFolder {

/// $XDG_DATA_HOME/zelvane when XDG_DATA_HOME is an absolute path, else
/// home/.local/share/zelvane.
QString UserDataFolder(const QString& home, const QString& xdgDataHome);

/// The alarm folder of a start in workingDirectory: dataFolder when workingDirectory is the home
/// folder (by any path that leads there), else workingDirectory itself.
QString Choose(const QString& workingDirectory, const QString& home, const QString& dataFolder);

/// Makes the data folder where need be (user-only) and, when it holds no alarm files, moves in
/// a copy of the alarm files that an earlier version left in the home folder, all three
/// together or none, through the files' own save. The home folder's files are left as they are.
/// Raises AppError ("Cannot create folder <path>", or the files' own "Cannot open file <name>"
/// and "Cannot create file <name>") when the folder cannot be made or the copy cannot be read or
/// written; the data folder then holds no alarm files of the copy.
void Prepare(const QString& dataFolder, const QString& home);

} // namespace AlarmFolder
