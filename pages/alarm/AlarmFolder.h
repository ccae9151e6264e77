// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/alarm/AlarmFileSave.h"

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

/// Makes the data folder where need be (user-only) and checks that it is the user's own and
/// that no one else may write to it; then, when it holds no alarm files, moves in a copy of the
/// alarm files that an earlier version left in the home folder, all three together or none,
/// through the store's own load and save (a copy a kill cut short is undone first and made
/// again). The home folder's files are left as they are. Run under the data folder's one-instance
/// lock, so that two first starts never copy at once. Raises AppError ("Cannot create folder
/// <path>" and the reason, or the files' own "Cannot open file <name>" and "Cannot create file
/// <name>") when the folder cannot be used or the copy cannot be read or written; the data
/// folder then holds no alarm files of the copy. recordFolder: where the folders' records are
/// kept (empty: the user's state folder); probe: the copy's save steps (tests).
void Prepare(const QString& dataFolder, const QString& home, const QString& recordFolder = {},
    const AlarmFileSave::SaveProbe& probe = {});

} // namespace AlarmFolder
