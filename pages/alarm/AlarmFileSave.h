// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

/// Writing the three alarm files: all three replaced together, or none, on every local disk
/// (FAT and exFAT, which have no hard links and no modes, included), and putting right a save a
/// kill cut short. Side files take random names that the folder's record (AlarmRecord) notes
/// before they are made; nothing else in the folder is touched. Any thread; one save at a time
/// per folder.
namespace AlarmFileSave {

/// Where a save is, for a test that interrupts it (a failure or a kill there) or a benchmark that
/// times it. Writing: bytes of new file index written so far; Written: that file on the disk;
/// Marked: the record says the renames begin; BackedUp: old file index moved to its side name;
/// Renaming and Renamed: new file index about to take its name, and done; Committed: the record
/// says the new files are the alarms; Cleaned: the old file index's side name removed. A probe
/// that raises makes the save fail at that point. In a folder where no file may be made, the
/// files are rewritten in place, with Writing and Written steps only.
enum class SaveStep { Writing, Written, BackedUp, Marked, Renaming, Renamed, Committed, Cleaned };
using SaveProbe = std::function<void(SaveStep step, int index, qint64 bytes)>;

/// What one save writes, and where.
struct FileSet
{
    /// The alarm folder, absolute.
    QString folder;
    /// The folder of the records (AlarmRecord::DefaultFolder()).
    QString recordFolder;
    /// The messages, the times and the kinds.
    std::array<QStringList, 3> lines;
    /// The locale the times are written in (a QLocale name).
    QString locale;
};

/// Replaces the three files of files.folder with files.lines, all of them or none: after a
/// failure or a kill at any step the files are the three old ones or the three new ones (a kill
/// is put right at the next save or load). Each new file is made under a random side name beside
/// the file it replaces, never through a link or over anything there, no wider than the old file
/// and the umask allow, and flushed before it takes the name. A link on the way is followed when
/// the user or root owns it. In a folder where no new file may be made but the three files may be
/// written, they are rewritten in place, one after the other, which is not all-or-nothing.
/// Raises AppError "Cannot create file <name>" with a line that says what stands in the way (a
/// folder at the name, another user's link, a read-only file, a full disk, ...) when any step
/// before the commit fails; the old files are then as they were. Failures after the commit are
/// put right later and not reported.
void Replace(const FileSet& files, const SaveProbe& probe = {});

/// A save that could not be put right: the file, and why.
struct Stuck
{
    QString name;
    AppError error;
};

/// Puts right a save of folder that a kill cut short, as its record says: the old files back
/// where the renames had begun, the new ones kept where the record says they had become the
/// alarms, and the side files removed either way.
std::optional<Stuck> FinishInterrupted(const QString& folder, const QString& recordFolder);

/// The locales the times file of folder may be in, as its record says, the likeliest first;
/// empty when there is no record.
QStringList RecordedLocales(const QString& folder, const QString& recordFolder);

} // namespace AlarmFileSave
