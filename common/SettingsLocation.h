// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// Where the settings file lives. Beside the executable, as a program unpacked into a folder of
/// its own expects; where that folder cannot be written (an installed program), in the user's
/// configuration folder, so that the settings can still be saved and the window closed. Any
/// thread; touches only the files it names.
namespace SettingsLocation {

/// The settings file's own name.
QString fileName();

/// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString userConfigHome();

/// Whether files can be created and replaced in directory (false for a read-only file system).
bool directoryWritable(const QString& directory);

/// The full name of the settings file: in executableDir when it is writable, else
/// configHome/zelvane/, which is created if need be and, when it holds no settings file yet,
/// seeded with a copy of the one beside the executable. A failure to create or seed is not
/// reported: the settings then start from their defaults, and saving reports what fails.
QString settingsFileName(
    const QString& executableDir, bool executableDirWritable, const QString& configHome);

} // namespace SettingsLocation
