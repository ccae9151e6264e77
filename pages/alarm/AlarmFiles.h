// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

/// The three line files of the alarm store: their text form, reading one of them, and replacing
/// all three together. No widgets; used on the GUI thread.
namespace AlarmFiles {

inline const QString MessagesFile = QStringLiteral("ZVAlarms.txt");
inline const QString TimesFile = QStringLiteral("ZVAlarmTimes.txt");
inline const QString KindsFile = QStringLiteral("ZVAlarmSet.txt");

/// The lines of a file's bytes. A NUL byte ends the text; each line is UTF-8, or Latin-1 when it
/// is not valid UTF-8. A line ends at CR LF, a lone CR or a lone LF; a last line without an end
/// is a line; an empty line is an entry.
QStringList DecodeLines(QByteArray bytes);

/// The bytes of a file holding lines: each line in UTF-8 followed by CR LF; no lines, no bytes.
/// A line break or NUL inside an entry is written as a blank, so that line i stays entry i; a
/// first entry that starts with U+FEFF is preceded by a byte-order mark, so that it reads back.
QByteArray EncodeLines(const QStringList& lines);

/// The path of a file name inside directory; an empty directory is the current one.
QString PathIn(const QString& directory, const QString& name);

/// The largest alarm file read: far above the bytes of 100,000 alarms.
inline constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

/// Reads the lines of file name in directory into lines if the file exists, and returns whether
/// it did. Only a regular file of at most MaxFileBytes is read, directly or through a link of the
/// user's own, without blocking; anything else that is there (a folder, a FIFO, another user's
/// link, a larger file) or cannot be read raises AppError "Cannot open file <name>".
bool ReadLines(const QString& directory, const QString& name, QStringList& lines);

/// Whether any of the three files (or anything under one of their names) is in directory.
bool AnyExists(const QString& directory);

/// One file of a save: its name and its lines.
struct FileLines
{
    QString name;
    const QStringList* lines = nullptr;
};

/// Where a save is, for a test that interrupts it (a failure or a kill there) or a benchmark that
/// times it. Writing: bytes of new file index written so far; Written: that file flushed to the
/// disk; BackedUp: old file index kept under a second name; Marked: the marker that the renames
/// begin is on the disk; Renaming and Renamed: new file index about to replace the old, and done;
/// Committed: the marker removed, the new files are the alarms; Cleaned: the second name of old
/// file index removed. A probe that raises makes the save fail at that point.
enum class SaveStep { Writing, Written, BackedUp, Marked, Renaming, Renamed, Committed, Cleaned };
using SaveProbe = std::function<void(SaveStep step, int index, qint64 bytes)>;

/// Replaces the three files in directory with the given lines, all of them or none: after a
/// failure or a kill at any step, the files are the three old ones or the three new ones (a kill
/// is put right at the next save or load, FinishInterruptedSave). Each new file is created under
/// a name of its own beside the old one (never through a link or over a planted file), written
/// and flushed; the old ones stay under a second name ("<name>.old") until the last rename.
/// A file's link is followed when the link is the user's own; another user's link, a folder in a
/// file's place, or a file the user may not write raises AppError "Cannot create file <name>"
/// before anything is replaced, as does any failure before the commit. Failures after it (a
/// second name that stays) are put right later and not reported.
void ReplaceAll(
    const QString& directory, const std::array<FileLines, 3>& files, const SaveProbe& probe = {});

/// Puts right a save that was killed: the old files back where its renames had begun, its second
/// names and left new files removed otherwise. Acts only on files of the user's own. Returns the
/// name of a file it could not put right, empty when all is well.
QString FinishInterruptedSave(const QString& directory);

} // namespace AlarmFiles
