// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

/// What the program notes of an alarm folder, in a folder of the user's own apart from it: the
/// locales the times file may be written in, and, while a save runs, the side files that save
/// made and how far it got. A start or a save that finds a save unfinished acts on the names
/// noted here and on no other, so a file the user or a neighbour put beside the alarms, under
/// any name, is never touched. The record lives outside the alarm folder, where nobody else can
/// put one. Any thread; one save at a time per folder (the one running program per folder).
namespace AlarmRecord {

/// How far a save got.
enum class Phase {
    /// No save is under way.
    Idle,
    /// The new files are being written under their side names; the old files are whole.
    Writing,
    /// The old files are moving to their side names and the new ones into place.
    Renaming,
    /// The new files are in place: the old ones under their side names are to go.
    Committed,
    /// The three files are being rewritten in place, in a folder where no file may be made.
    InPlace,
};

/// One of the three files of a save.
struct FileStep
{
    /// The file the save replaces: the alarm file, or what a link of the user's own names.
    QString target;
    /// The new file's side name, beside target.
    QString fresh;
    /// The side name the old file moves to until the save is done.
    QString backup;
    /// Whether target was there when the save began.
    bool existed = false;
};

struct Record
{
    /// The alarm folder, absolute.
    QString folder;
    /// The locales (QLocale names) the times file may be in, the likeliest first. Empty for a
    /// folder with no record: files of an earlier version, or a folder brought from elsewhere.
    QStringList locales;
    Phase phase = Phase::Idle;
    std::array<FileStep, 3> files;
};

/// The folder of the records: $XDG_STATE_HOME/zelvane/alarm-folders when XDG_STATE_HOME is an
/// absolute path, else home/.local/state/zelvane/alarm-folders.
QString DefaultFolder(const QString& home, const QString& xdgStateHome);
/// The same for this process's environment.
QString DefaultFolder();

/// The record of folder in recordFolder; none when there is none or it cannot be read.
std::optional<Record> Read(const QString& recordFolder, const QString& folder);

/// Writes the record of record.folder in recordFolder, replacing the last one, and, when
/// durable, waits until it is on the disk. Makes recordFolder where it is missing, the user's
/// alone. Raises AppError "Cannot create file <name>" with the reason when recordFolder cannot be
/// used or written.
void Write(
    const QString& recordFolder, const Record& record, const QString& name, bool durable = true);

} // namespace AlarmRecord
