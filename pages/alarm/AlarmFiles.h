// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

/// The three line files of the alarm store: their names, their text form, the bounds of what a
/// load may cost, the rule for links on the way to them, and reading one of them. No widgets and
/// no state; any thread.
namespace AlarmFiles {

inline const QString MessagesFile = QStringLiteral("ZVAlarms.txt");
inline const QString TimesFile = QStringLiteral("ZVAlarmTimes.txt");
inline const QString KindsFile = QStringLiteral("ZVAlarmSet.txt");
/// The three names in the order they are read and written.
inline const std::array<QString, 3> Names = { MessagesFile, TimesFile, KindsFile };

/// The most alarms kept: a file of more lines is refused at start, and a change that would make
/// more is refused. 100,000 alarms load in well under a second and a few tens of MiB.
inline constexpr qsizetype MaxAlarms = 100'000;
/// The largest alarm file read or written: room for 100,000 alarms with messages of 160 bytes.
inline constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

/// The lines of a file's bytes. A NUL byte ends the text; each line is UTF-8, or Windows-1252
/// when it is not valid UTF-8 (its five unassigned bytes read as Latin-1). A line ends at CR LF,
/// a lone CR or a lone LF; a last line without an end is a line; an empty line is an entry.
QStringList DecodeLines(QByteArray bytes);

/// The lines DecodeLines finds in bytes, counted without decoding them.
qsizetype CountLines(const QByteArray& bytes);

/// The bytes of a file holding lines: each line in UTF-8 followed by CR LF; no lines, no bytes.
/// A line break or NUL inside an entry is written as a blank, so that line i stays entry i; a
/// first entry that starts with U+FEFF is preceded by a byte-order mark, so that it reads back.
QByteArray EncodeLines(const QStringList& lines);

/// The bytes one line takes in a file EncodeLines writes, its CR LF included (a first line's
/// byte-order mark aside).
qint64 EncodedLineBytes(const QString& line);

/// The path of a file name inside directory; an empty directory is the current one.
QString PathIn(const QString& directory, const QString& name);

/// What a path leads to once its links are followed, or why it may not be used.
struct Resolved
{
    /// The path with every link on the way replaced by what it names; a missing last part (or
    /// a link to a missing file) is kept as the path a new file would take.
    QString path;
    /// Empty when the path may be used; else the marked text that says why, and its values.
    const char* refusal = nullptr;
    QStringList refusalArguments;
};

/// Follows the links on the way to path, each only when the user or root owns it (the rule a
/// kernel with protected links applies in shared folders, applied here whatever the kernel
/// does): another user's link could turn an alarm file onto any file of the user's. At most 40
/// links, as the kernel.
Resolved ResolveLinks(const QString& path);

/// Reads the lines of file name in directory into lines if the file exists, and returns whether
/// it did. Only a regular file of at most MaxFileBytes and MaxAlarms lines is read, through
/// links of the user's own or root's only, without blocking; anything else that is there (a
/// folder, a FIFO, another user's link, a larger file) or cannot be read raises AppError "Cannot
/// open file <name>".
bool ReadLines(const QString& directory, const QString& name, QStringList& lines);

/// Whether any of the three files (or anything under one of their names) is in directory.
bool AnyExists(const QString& directory);

/// Makes folder and the folders on the way to it where they are missing, each readable by the
/// user alone, then checks that it is a folder of the user's own that no one else may write to:
/// files another user could change or plant there would be the user's alarms. Empty when all is
/// well; else the error that says why ("Cannot create folder <path>" and a line why).
std::optional<AppError> MakePrivateFolder(const QString& folder);

/// The error "Cannot create file <name>" with the line that says what stands in the way.
AppError CannotCreate(const QString& name, const char* reason, QStringList reasonArguments);
/// The same with the system's own words for errno as the reason, said of path.
AppError CannotCreateErrno(const QString& name, const QString& path, int error);

} // namespace AlarmFiles
