// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFiles.h"

#include "common/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

AppError cannotCreate(const QString& name)
{
    return AppError(QT_TRANSLATE_NOOP("AppError", "Cannot create file %1"), { name });
}

} // namespace

QStringList AlarmFiles::DecodeLines(QByteArray bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);

    // Each line is UTF-8 or, where it is not, Latin-1: one line of a single-byte system among
    // UTF-8 lines leaves the others as they are. CR and LF are the same bytes in both.
    const auto decodeLine = [&bytes](qsizetype start, qsizetype end) {
        const QByteArrayView line(bytes.constData() + start, end - start);
        // Only the file's first line drops a byte-order mark; elsewhere U+FEFF is text. Stateless:
        // a sequence cut off at the line's end is an error, not kept for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8,
            QStringDecoder::Flag::Stateless
                | (start == 0 ? QStringDecoder::Flag::Default
                              : QStringDecoder::Flag::ConvertInitialBom));
        QString text = utf8.decode(line);
        return utf8.hasError() ? QString::fromLatin1(line) : text;
    };
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << decodeLine(start, i);
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << decodeLine(start, bytes.size());
    return lines;
}

QByteArray AlarmFiles::EncodeLines(const QStringList& lines)
{
    QByteArray bytes;
    // Reading drops a byte-order mark at the start of a file; a first entry that starts with
    // that character keeps it behind one written for reading to drop.
    if (!lines.isEmpty() && lines.front().startsWith(QChar(0xFEFF)))
        bytes += "\xef\xbb\xbf";
    for (QString line : lines) {
        for (QChar& c : line) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
                c = QLatin1Char(' ');
        }
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QString AlarmFiles::PathIn(const QString& directory, const QString& name)
{
    return directory.isEmpty() ? name : QDir(directory).filePath(name);
}

bool AlarmFiles::AnyExists(const QString& directory)
{
    for (const QString* name : { &MessagesFile, &TimesFile, &KindsFile }) {
        struct stat entry
        {
        };
        if (::lstat(QFile::encodeName(PathIn(directory, *name)).constData(), &entry) == 0
            || errno != ENOENT)
            return true;
    }
    return false;
}

namespace {

/// The name a save keeps an old file under until the new ones are all in place.
QString backupOf(const QString& path)
{
    return path + QStringLiteral(".old");
}

/// Present while a save renames: which of the three files existed before it ("100": only the
/// messages). A start that finds it puts the old files back.
QString markerIn(const QString& directory)
{
    return AlarmFiles::PathIn(directory, AlarmFiles::MessagesFile + QStringLiteral(".saving"));
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

/// lstat of path; false when nothing is there (or it cannot be looked at).
bool entryAt(const QString& path, struct stat& entry)
{
    return ::lstat(native(path).constData(), &entry) == 0;
}

/// A regular file of this user's own (not a link): only such a marker or backup is acted on, so
/// that files another user plants in a shared folder are never renamed over the alarms.
bool ownFile(const QString& path)
{
    struct stat entry
    {
    };
    return entryAt(path, entry) && S_ISREG(entry.st_mode) && entry.st_uid == ::geteuid();
}

/// The file a save replaces for name: the name itself, or the target of a link of the user's
/// own, so that a linked alarm file stays linked. Empty for another user's link, which is never
/// followed.
QString replacedPath(const QString& directory, const QString& name)
{
    const QString path = AlarmFiles::PathIn(directory, name);
    struct stat entry
    {
    };
    if (!entryAt(path, entry) || !S_ISLNK(entry.st_mode))
        return path;
    if (entry.st_uid != ::geteuid())
        return {};
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

/// Creates a new file beside path under a name of its own, never through a link and never over
/// a file that is there (one planted under a guessed name included); its descriptor, -1 when
/// none could be made.
int createBeside(const QString& path, mode_t mode, QString& created)
{
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name
            = QStringLiteral(".%1.new-%2")
                  .arg(info.fileName())
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString candidate = QDir(info.absolutePath()).filePath(name);
        const int fd = ::open(native(candidate).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            created = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

/// Removes this user's own new files that a killed save left beside path.
void removeLeftNewFiles(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder(info.absolutePath());
    const QString prefix = QStringLiteral(".%1.new-").arg(info.fileName());
    for (const QString& name : folder.entryList(
             { prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString left = folder.filePath(name);
        if (ownFile(left))
            ::unlink(native(left).constData());
    }
}

bool writeAll(int fd, const QByteArray& bytes, const std::function<void(qint64)>& progress)
{
    constexpr qint64 kChunk = 64 * 1024;
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 length = std::min(kChunk, bytes.size() - at);
        const ssize_t done = ::write(fd, bytes.constData() + at, static_cast<std::size_t>(length));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        at += done;
        progress(at);
    }
    return ::fsync(fd) == 0;
}

} // namespace

bool AlarmFiles::ReadLines(const QString& directory, const QString& name, QStringList& lines)
{
    const AppError cannotOpen(QT_TRANSLATE_NOOP("AppError", "Cannot open file %1"), { name });
    // In a shared folder another user's link could show any file of this user's as alarms.
    const QString path = replacedPath(directory, name);
    if (path.isEmpty())
        throw cannotOpen;
    // Not blocking: a FIFO in a file's place would hold the start until a writer came.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false; // no file, or a link to nothing
        throw cannotOpen;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat file
    {
    };
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_size > MaxFileBytes)
        throw cannotOpen;
    QByteArray bytes;
    // One byte more than the cap: a file that grows past it while read is refused as well.
    for (char buffer[64 * 1024];;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + got > MaxFileBytes)
            throw cannotOpen;
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    lines = DecodeLines(std::move(bytes));
    return true;
}

QString AlarmFiles::FinishInterruptedSave(const QString& directory)
{
    const QString marker = markerIn(directory);
    const bool renaming = ownFile(marker);
    QByteArray existed;
    if (renaming) {
        QFile file(marker);
        if (file.open(QIODevice::ReadOnly))
            existed = file.read(3);
    }
    QStringList folders { folderOf(marker) };
    bool changed = renaming;
    const std::array<const QString*, 3> names { &MessagesFile, &TimesFile, &KindsFile };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString path = replacedPath(directory, *names[i]);
        if (path.isEmpty())
            continue;
        removeLeftNewFiles(path);
        folders << folderOf(path);
        const QString backup = backupOf(path);
        const bool backedUp = ownFile(backup);
        struct stat entry
        {
        };
        if (renaming || (backedUp && !entryAt(path, entry))) {
            // The renames had begun: the old file goes back, and a file that was not there
            // before the save goes.
            if (backedUp) {
                // rename() leaves both names of one file in place: the old file is still there,
                // and only its second name goes.
                struct stat kept
                {
                };
                const bool same = entryAt(path, entry) && entryAt(backup, kept)
                    && entry.st_dev == kept.st_dev && entry.st_ino == kept.st_ino;
                if (same ? ::unlink(native(backup).constData()) != 0
                         : ::rename(native(backup).constData(), native(path).constData()) != 0)
                    return *names[i];
                changed = true;
            } else if (renaming && existed.size() == 3
                && existed.at(static_cast<qsizetype>(i)) == '0' && entryAt(path, entry)) {
                if (::unlink(native(path).constData()) != 0)
                    return *names[i];
            }
        } else if (backedUp) {
            // Before the renames, or after the last of them: the file in place is whole.
            ::unlink(native(backup).constData());
            changed = true;
        }
    }
    if (renaming) {
        for (const QString& folder : folders)
            syncFolder(folder);
        if (::unlink(native(marker).constData()) != 0)
            return MessagesFile;
    }
    if (changed)
        syncFolder(folderOf(marker));
    return {};
}

void AlarmFiles::ReplaceAll(
    const QString& directory, const std::array<FileLines, 3>& files, const SaveProbe& probe)
{
    const auto step = [&probe](SaveStep at, int index, qint64 bytes = 0) {
        if (probe)
            probe(at, index, bytes);
    };
    // What an earlier save left half done is finished first.
    if (const QString stuck = FinishInterruptedSave(directory); !stuck.isEmpty())
        throw cannotCreate(stuck);

    struct Target
    {
        QString path;
        bool existed = false;
        mode_t mode = 0666;
        QString fresh;
    };
    std::array<Target, 3> targets;
    const QString marker = markerIn(directory);
    std::size_t current = 0; // the file a failure is reported for
    try {
        for (current = 0; current < files.size(); ++current) {
            Target& target = targets[current];
            target.path = replacedPath(directory, files[current].name);
            if (target.path.isEmpty())
                throw cannotCreate(files[current].name); // another user's link
            struct stat old
            {
            };
            target.existed = entryAt(target.path, old);
            // A name taken by a folder, or a file the user may not write (made read-only on
            // purpose), is refused before anything is replaced.
            if (target.existed
                && (!S_ISREG(old.st_mode)
                    || ::faccessat(AT_FDCWD, native(target.path).constData(), W_OK, AT_EACCESS)
                        != 0))
                throw cannotCreate(files[current].name);
            if (target.existed)
                target.mode = old.st_mode & 07777;
        }
        for (current = 0; current < files.size(); ++current) {
            Target& target = targets[current];
            const int fd = createBeside(target.path, 0666, target.fresh);
            if (fd < 0)
                throw cannotCreate(files[current].name);
            const auto closeFd = qScopeGuard([fd] { ::close(fd); });
            const int index = static_cast<int>(current);
            if ((target.existed && ::fchmod(fd, target.mode) != 0)
                || !writeAll(fd, EncodeLines(*files[current].lines),
                    [&](qint64 bytes) { step(SaveStep::Writing, index, bytes); }))
                throw cannotCreate(files[current].name);
            step(SaveStep::Written, index);
        }
        // The old files stay under a second name until the new ones are all in place.
        for (current = 0; current < files.size(); ++current) {
            const Target& target = targets[current];
            if (target.existed
                && ::link(
                       native(target.path).constData(), native(backupOf(target.path)).constData())
                    != 0)
                throw cannotCreate(files[current].name);
            step(SaveStep::BackedUp, static_cast<int>(current));
        }
        current = 0;
        QByteArray existed;
        for (const Target& target : targets)
            existed += target.existed ? '1' : '0';
        const int fd = ::open(
            native(marker).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw cannotCreate(files[0].name);
        const bool markerWritten = writeAll(fd, existed + '\n', [](qint64) {});
        ::close(fd);
        if (!markerWritten)
            throw cannotCreate(files[0].name);
        for (const Target& target : targets)
            syncFolder(folderOf(target.path));
        syncFolder(folderOf(marker));
        step(SaveStep::Marked, 0);
        for (current = 0; current < files.size(); ++current) {
            Target& target = targets[current];
            step(SaveStep::Renaming, static_cast<int>(current));
            if (::rename(native(target.fresh).constData(), native(target.path).constData()) != 0)
                throw cannotCreate(files[current].name);
            target.fresh.clear();
            step(SaveStep::Renamed, static_cast<int>(current));
        }
        for (const Target& target : targets)
            syncFolder(folderOf(target.path));
        // The commit: with the marker gone, the new files are the alarms.
        current = 0;
        if (::unlink(native(marker).constData()) != 0)
            throw cannotCreate(files[0].name);
        syncFolder(folderOf(marker));
    } catch (...) {
        for (const Target& target : targets) {
            if (!target.fresh.isEmpty())
                ::unlink(native(target.fresh).constData());
        }
        // The old files back where the renames had begun, and the second names gone.
        FinishInterruptedSave(directory);
        throw cannotCreate(files[std::min(current, files.size() - 1)].name);
    }
    // Saved: what fails from here on is no failure of the save. The second names go; one left
    // by a failure here goes at the next save or start.
    const auto afterCommit = [&step](SaveStep at, int index) {
        try {
            step(at, index);
        } catch (...) { }
    };
    afterCommit(SaveStep::Committed, 0);
    for (std::size_t index = 0; index < targets.size(); ++index) {
        if (targets[index].existed)
            ::unlink(native(backupOf(targets[index].path)).constData());
        afterCommit(SaveStep::Cleaned, static_cast<int>(index));
    }
}
