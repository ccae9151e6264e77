// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFileSave.h"

#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using AlarmFiles::CannotCreate;
using AlarmFiles::CannotCreateErrno;
using AlarmFiles::Names;
using AlarmRecord::FileStep;
using AlarmRecord::Phase;
using AlarmRecord::Record;

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

bool entryAt(const QString& path, struct stat& entry)
{
    return ::lstat(native(path).constData(), &entry) == 0;
}

/// A regular file (no link) of the user's own, or of the owner of the folder it lies in: the only
/// kind of side file acted on. A disk without owners (FAT, exFAT) shows every file as the owner
/// its mount gives, which need not be the user, and the folder the same; in a shared folder a
/// neighbour's file is neither the user's nor the folder owner's.
bool ownFile(const QString& path)
{
    struct stat entry
    {
    };
    if (path.isEmpty() || !entryAt(path, entry) || !S_ISREG(entry.st_mode))
        return false;
    struct stat folder
    {
    };
    return entry.st_uid == ::geteuid()
        || (entryAt(folderOf(path), folder) && entry.st_uid == folder.st_uid);
}

void removeOwnFile(const QString& path)
{
    if (ownFile(path))
        ::unlink(native(path).constData());
}

/// Each folder once; fsync of a folder makes the names in it last.
void syncFolders(const std::array<FileStep, 3>& files)
{
    QSet<QString> done;
    for (const FileStep& file : files) {
        const QString folder = folderOf(file.target);
        if (done.contains(folder))
            continue;
        done.insert(folder);
        const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

/// A side name beside target that no one can guess: ".ZVAlarms.txt.3f9a0c2b71d4e5a8.new".
QString sideName(const QString& target, const char* ending)
{
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .filePath(QStringLiteral(".%1.%2.%3")
                      .arg(info.fileName())
                      .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                      .arg(QLatin1String(ending)));
}

/// Writes bytes to fd and flushes them to the disk; errno of the failure, 0 when all went well.
int writeAll(int fd, const QByteArray& bytes, const std::function<void(qint64)>& progress)
{
    constexpr qint64 kChunk = 64 * 1024;
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 length = std::min(kChunk, bytes.size() - at);
        const ssize_t done = ::write(fd, bytes.constData() + at, static_cast<std::size_t>(length));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? errno : ENOSPC;
        at += done;
        progress(at);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

/// What a save of one file replaces, found before anything is written.
struct Target
{
    QString path;
    bool existed = false;
    mode_t mode = 0666;
};

/// Finds what the save of file name in folder replaces, and refuses with the reason when
/// something stands in the way.
Target findTarget(const QString& folder, const QString& name)
{
    const AlarmFiles::Resolved resolved = AlarmFiles::ResolveLinks(QDir(folder).filePath(name));
    if (resolved.refusal)
        throw CannotCreate(name, resolved.refusal, resolved.refusalArguments);
    Target target { resolved.path };
    struct stat old
    {
    };
    if (entryAt(target.path, old)) {
        if (S_ISDIR(old.st_mode))
            throw CannotCreate(
                name, QT_TRANSLATE_NOOP("AppError", "%1 is a folder."), { target.path });
        if (!S_ISREG(old.st_mode))
            throw CannotCreate(
                name, QT_TRANSLATE_NOOP("AppError", "%1 is not a regular file."), { target.path });
        // A file the user may not write was made read-only on purpose.
        if (::faccessat(AT_FDCWD, native(target.path).constData(), W_OK, AT_EACCESS) != 0)
            throw CannotCreateErrno(name, target.path, errno);
        target.existed = true;
        target.mode = old.st_mode & 0777;
        return target;
    }
    if (errno != ENOENT)
        throw CannotCreateErrno(name, target.path, errno);
    struct stat parent
    {
    };
    const QString parentFolder = folderOf(target.path);
    if (::stat(native(parentFolder).constData(), &parent) != 0)
        throw CannotCreateErrno(name, parentFolder, errno);
    if (!S_ISDIR(parent.st_mode))
        throw CannotCreate(
            name, QT_TRANSLATE_NOOP("AppError", "%1 is not a folder."), { parentFolder });
    return target;
}

/// Undoes or completes the save the record describes, as far as the disk shows it got; the
/// file that could not be put back otherwise.
std::optional<AlarmFileSave::Stuck> putRight(const Record& record)
{
    switch (record.phase) {
    case Phase::Idle:
    case Phase::InPlace:
        // Rewritten in place: nothing to move, and the record keeps both locales for the load.
        return std::nullopt;
    case Phase::Writing:
        for (const FileStep& file : record.files)
            removeOwnFile(file.fresh);
        return std::nullopt;
    case Phase::Committed:
        for (const FileStep& file : record.files) {
            removeOwnFile(file.backup);
            removeOwnFile(file.fresh);
        }
        syncFolders(record.files);
        return std::nullopt;
    case Phase::Renaming:
        break;
    }
    // The renames had begun: each old file goes back, and a file that was not there before the
    // save goes.
    for (std::size_t i = 0; i < record.files.size(); ++i) {
        const FileStep& file = record.files[i];
        if (file.target.isEmpty())
            continue;
        if (file.existed && ownFile(file.backup)) {
            if (::rename(native(file.backup).constData(), native(file.target).constData()) != 0)
                return AlarmFileSave::Stuck { Names[i],
                    CannotCreateErrno(Names[i], file.target, errno) };
        } else if (!file.existed && !ownFile(file.fresh) && ownFile(file.target)) {
            ::unlink(native(file.target).constData());
        }
        removeOwnFile(file.fresh);
    }
    syncFolders(record.files);
    return std::nullopt;
}

/// The record with no save under way.
Record idle(const QString& folder, QStringList locales)
{
    Record record;
    record.folder = folder;
    record.locales = std::move(locales);
    return record;
}

/// Rewrites the three files in place, where the folder lets no file be made.
void rewriteInPlace(const AlarmFileSave::FileSet& files, const std::array<QByteArray, 3>& bytes,
    const std::array<Target, 3>& targets, const QStringList& oldLocales,
    const AlarmFileSave::SaveProbe& step)
{
    using AlarmFileSave::SaveStep;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i].existed) {
            throw CannotCreate(Names[i],
                QT_TRANSLATE_NOOP("AppError",
                    "The folder %1 lets no file be made, and %2 is not there to be rewritten."),
                { folderOf(targets[i].path), Names[i] });
        }
    }
    // Until all three are rewritten the times may be in either locale.
    Record record = idle(files.folder, QStringList { files.locale } + oldLocales);
    record.locales.removeDuplicates();
    record.phase = Phase::InPlace;
    for (std::size_t i = 0; i < targets.size(); ++i)
        record.files[i].target = targets[i].path;
    AlarmRecord::Write(files.recordFolder, record, Names[0]);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const int index = static_cast<int>(i);
        const int fd
            = ::open(native(targets[i].path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw CannotCreateErrno(Names[i], targets[i].path, errno);
        int error = 0;
        {
            const auto closeFd = qScopeGuard([fd] { ::close(fd); });
            error = ::ftruncate(fd, 0) == 0 ? 0 : errno;
            if (error == 0)
                error = writeAll(
                    fd, bytes[i], [&](qint64 at) { step(SaveStep::Writing, index, at); });
        }
        if (error != 0)
            throw CannotCreateErrno(Names[i], targets[i].path, error);
        step(SaveStep::Written, index, 0);
    }
    AlarmRecord::Write(files.recordFolder, idle(files.folder, { files.locale }), Names[0]);
}

/// Whether a failure to make or move a file means that the folder lets no file be made.
bool noNewFilesAllowed(int error)
{
    return error == EACCES || error == EPERM;
}

} // namespace

std::optional<AlarmFileSave::Stuck> AlarmFileSave::FinishInterrupted(
    const QString& folder, const QString& recordFolder)
{
    const std::optional<Record> record = AlarmRecord::Read(recordFolder, folder);
    if (!record || record->phase == Phase::Idle || record->phase == Phase::InPlace)
        return std::nullopt;
    if (std::optional<Stuck> stuck = putRight(*record))
        return stuck;
    try {
        AlarmRecord::Write(recordFolder, idle(folder, record->locales), Names[0]);
    } catch (const AppError& error) {
        return Stuck { Names[0], error };
    }
    return std::nullopt;
}

QStringList AlarmFileSave::RecordedLocales(const QString& folder, const QString& recordFolder)
{
    const std::optional<Record> record = AlarmRecord::Read(recordFolder, folder);
    return record ? record->locales : QStringList();
}

void AlarmFileSave::Replace(const FileSet& files, const SaveProbe& probe)
{
    const SaveProbe step = [&probe](SaveStep at, int index, qint64 bytes) {
        if (probe)
            probe(at, index, bytes);
    };
    // What an earlier save left half done is put right first.
    if (std::optional<Stuck> stuck = FinishInterrupted(files.folder, files.recordFolder))
        throw stuck->error;

    std::array<QByteArray, 3> bytes;
    std::array<Target, 3> targets;
    for (std::size_t i = 0; i < Names.size(); ++i) {
        bytes[i] = AlarmFiles::EncodeLines(files.lines[i]);
        // A start reads no larger file: such a file would lose every alarm at the next start.
        if (files.lines[i].size() > AlarmFiles::MaxAlarms
            || bytes[i].size() > AlarmFiles::MaxFileBytes)
            throw CannotCreate(Names[i],
                QT_TRANSLATE_NOOP(
                    "AppError", "%1 would hold more than a start reads: 100,000 lines or 16 MiB."),
                { Names[i] });
        // A folder at a name, another user's link or a read-only file is refused before
        // anything is replaced.
        targets[i] = findTarget(files.folder, Names[i]);
    }
    const std::optional<Record> before = AlarmRecord::Read(files.recordFolder, files.folder);
    const QStringList oldLocales = before ? before->locales : QStringList();

    Record record = idle(files.folder, oldLocales);
    record.phase = Phase::Writing;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        record.files[i] = { targets[i].path, sideName(targets[i].path, "new"),
            targets[i].existed ? sideName(targets[i].path, "old") : QString(), targets[i].existed };
    }
    // Noted before any side file is made, so that a kill leaves none that is not known.
    AlarmRecord::Write(files.recordFolder, record, Names[0]);

    std::size_t current = 0; // the file a failure is reported for
    bool inPlace = false;
    try {
        for (current = 0; current < targets.size(); ++current) {
            const FileStep& file = record.files[current];
            // The kernel takes the umask off the old file's mode (or 0666 for a new file).
            const int fd = ::open(native(file.fresh).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, targets[current].mode);
            if (fd < 0) {
                const int error = errno;
                if (noNewFilesAllowed(error)) {
                    inPlace = true;
                    throw CannotCreateErrno(Names[current], file.fresh, error);
                }
                throw CannotCreateErrno(Names[current], folderOf(file.fresh), error);
            }
            const int index = static_cast<int>(current);
            int error = 0;
            {
                // Closed before anything else happens to the file, also when a step raises.
                const auto closeFd = qScopeGuard([fd] { ::close(fd); });
                error = writeAll(
                    fd, bytes[current], [&](qint64 at) { step(SaveStep::Writing, index, at); });
            }
            if (error != 0)
                throw CannotCreateErrno(Names[current], targets[current].path, error);
            step(SaveStep::Written, index, 0);
        }
        // The new files' names need not last yet: until the record says that the renames are
        // done, a start takes the old files, and the syncs after the renames make the new names
        // last before it does.
        current = 0;
        record.phase = Phase::Renaming;
        AlarmRecord::Write(files.recordFolder, record, Names[0]);
        step(SaveStep::Marked, 0, 0);
        for (current = 0; current < targets.size(); ++current) {
            const FileStep& file = record.files[current];
            const int index = static_cast<int>(current);
            if (file.existed) {
                if (::rename(native(file.target).constData(), native(file.backup).constData())
                    != 0) {
                    const int error = errno;
                    // A sticky folder lets no other user's file be moved, a folder may let
                    // files be written but not renamed: the files are rewritten in place.
                    inPlace = current == 0 && noNewFilesAllowed(error);
                    throw CannotCreateErrno(Names[current], file.target, error);
                }
            }
            step(SaveStep::BackedUp, index, 0);
            step(SaveStep::Renaming, index, 0);
            if (::rename(native(file.fresh).constData(), native(file.target).constData()) != 0)
                throw CannotCreateErrno(Names[current], file.target, errno);
            step(SaveStep::Renamed, index, 0);
        }
        syncFolders(record.files);
        // The commit: once the record says so, the new files are the alarms.
        current = 0;
        record.phase = Phase::Committed;
        record.locales = QStringList { files.locale };
        AlarmRecord::Write(files.recordFolder, record, Names[0]);
    } catch (...) {
        // The old files back where the renames had begun, and the side files gone.
        if (record.phase != Phase::Committed) {
            if (putRight(record))
                record.phase = Phase::Renaming; // left for the next save or start
            else
                record = idle(files.folder, oldLocales);
            try {
                AlarmRecord::Write(files.recordFolder, record, Names[0]);
            } catch (const AppError&) {
                // The record still says what to put right; the failure above is the report.
            }
        }
        if (!inPlace)
            throw;
    }
    if (inPlace) {
        rewriteInPlace(files, bytes, targets, oldLocales, step);
        return;
    }
    // Saved: what fails from here on is no failure of the save. The side names go; one left by a
    // failure here goes at the next save or start.
    const auto afterCommit = [&step](SaveStep at, int index) {
        try {
            step(at, index, 0);
        } catch (...) { }
    };
    afterCommit(SaveStep::Committed, 0);
    for (std::size_t index = 0; index < record.files.size(); ++index) {
        removeOwnFile(record.files[index].backup);
        afterCommit(SaveStep::Cleaned, static_cast<int>(index));
    }
    syncFolders(record.files);
    // Not waited for: a record lost to a crash here still says "committed", and the next save or
    // start removes what is left and notes it idle.
    try {
        AlarmRecord::Write(
            files.recordFolder, idle(files.folder, { files.locale }), Names[0], false);
    } catch (const AppError&) { }
}
