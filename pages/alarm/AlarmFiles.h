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

/// Where a save is, for a test that interrupts it or a benchmark that times it: writing file
/// index (bytes of it written so far), about to rename file index over its old version, or just
/// done with that rename.
enum class SaveStep { Writing, Renaming, Renamed };
using SaveProbe = std::function<void(SaveStep step, int index, qint64 bytes)>;

/// Replaces the files in directory with the given lines. Each new file is written beside the old
/// one and flushed to the disk; only when all of them are written are they renamed over the old
/// ones, in the given order. A failure before the renames leaves every old file as it was and
/// raises AppError "Cannot create file <name>" for the file that failed.
void ReplaceAll(
    const QString& directory, const std::array<FileLines, 3>& files, const SaveProbe& probe = {});

} // namespace AlarmFiles
