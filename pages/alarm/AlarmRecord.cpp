// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmRecord.h"

#include "pages/alarm/AlarmFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read treats a larger file as no record, so the buffer it sizes from st_size stays bounded.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

// Indexed by the value of Phase, so the order must match the enum: Phase::Committed is 3 and is
// stored as "committed". A new phase needs its name here, since Write indexes without a check.
// Changing a name makes Read take records already holding the old one as Idle.
const char* const kPhaseNames[] = { "idle", "writing", "renaming", "committed", "in-place" };

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

/// One file per alarm folder, named after a digest of its path: paths hold any character.
QString recordPath(const QString& recordFolder, const QString& folder)
{
    // The path is hashed as given, so two spellings of one folder get two records. 32 of the 64
    // hex digits are kept.
    const QByteArray digest
        = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(recordFolder).filePath(QString::fromLatin1(digest) + QStringLiteral(".json"));
}

// Syncing a file covers its contents; the name a rename gives it is an entry of the folder, which
// needs this sync of its own.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

QString AlarmRecord::DefaultFolder(const QString& home, const QString& xdgStateHome)
{
    // A relative XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
    const QString base = !xdgStateHome.isEmpty() && QDir::isAbsolutePath(xdgStateHome)
        ? QDir::cleanPath(xdgStateHome)
        : QDir(home).filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("zelvane/alarm-folders"));
}

QString AlarmRecord::DefaultFolder()
{
    return DefaultFolder(QDir::homePath(), qEnvironmentVariable("XDG_STATE_HOME"));
}

std::optional<AlarmRecord::Record> AlarmRecord::Read(
    const QString& recordFolder, const QString& folder)
{
    // O_NOFOLLOW makes a symbolic link at the record's name fail to open. O_NONBLOCK keeps a FIFO
    // there from blocking the open before the type check below can turn it down.
    const int fd = ::open(native(recordPath(recordFolder, folder)).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    // Filled from the open descriptor rather than the path, so the checks hold for the very file
    // that is read.
    struct stat file
    {
    };
    // Only a record of the user's own: the folder is, but a record is acted on, so once more.
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid()
        || file.st_size > kMaxRecordBytes)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(file.st_size), '\0');
    if (::read(fd, bytes.data(), static_cast<std::size_t>(bytes.size())) != bytes.size())
        return std::nullopt;
    // Bytes that are not a JSON object give an empty object, whose folder reads as an empty string
    // and fails the comparison below. That comparison also turns down a record of another folder
    // whose digest is the same.
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    if (json.value(QLatin1String("folder")).toString() != folder)
        return std::nullopt;
    Record record;
    record.folder = folder;
    for (const QJsonValue& locale : json.value(QLatin1String("locales")).toArray())
        record.locales << locale.toString();
    const QString phase = json.value(QLatin1String("phase")).toString();
    // An absent or unknown phase name matches nothing and leaves the default, Idle.
    for (std::size_t i = 0; i < std::size(kPhaseNames); ++i) {
        if (phase == QLatin1String(kPhaseNames[i]))
            record.phase = static_cast<Phase>(i);
    }
    const QJsonArray files = json.value(QLatin1String("files")).toArray();
    // Stops at the shorter of the two lists. An idle record has no "files", so its steps keep
    // their empty defaults.
    for (std::size_t i = 0; i < record.files.size() && i < std::size_t(files.size()); ++i) {
        const QJsonObject step = files.at(static_cast<qsizetype>(i)).toObject();
        FileStep& noted = record.files[i];
        noted.target = step.value(QLatin1String("target")).toString();
        noted.fresh = step.value(QLatin1String("fresh")).toString();
        noted.backup = step.value(QLatin1String("backup")).toString();
        noted.existed = step.value(QLatin1String("existed")).toBool();
    }
    return record;
}

void AlarmRecord::Write(
    const QString& recordFolder, const Record& record, const QString& name, bool durable)
{
    if (const std::optional<AppError> refused = AlarmFiles::MakePrivateFolder(recordFolder)) {
        // Without its record a save could not be put right after a kill: none is begun. The
        // reason names the record's folder.
        throw AlarmFiles::CannotCreate(name, refused->reasonText(), refused->reasonArguments());
    }
    QJsonObject json;
    json.insert(QLatin1String("folder"), record.folder);
    json.insert(QLatin1String("locales"), QJsonArray::fromStringList(record.locales));
    json.insert(
        QLatin1String("phase"), QLatin1String(kPhaseNames[static_cast<std::size_t>(record.phase)]));
    // An idle record drops the steps, so the names of a finished save are not kept for a later
    // start to act on.
    if (record.phase != Phase::Idle) {
        QJsonArray files;
        for (const FileStep& step : record.files) {
            QJsonObject noted;
            noted.insert(QLatin1String("target"), step.target);
            noted.insert(QLatin1String("fresh"), step.fresh);
            noted.insert(QLatin1String("backup"), step.backup);
            noted.insert(QLatin1String("existed"), step.existed);
            files.append(noted);
        }
        json.insert(QLatin1String("files"), files);
    }
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
    const QString path = recordPath(recordFolder, record.folder);
    // The folder is the user's alone, so a fixed side name is safe there.
    const QString written = path + QStringLiteral(".new");
    // Callers pass errno as an argument, so it is read before the unlink here can change it.
    const auto failed = [&](int error) {
        ::unlink(native(written).constData());
        return AlarmFiles::CannotCreateErrno(name, path, error);
    };
    const int fd = ::open(
        native(written).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failed(errno);
    // A write may take only part of the bytes; each round goes on from what was taken.
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t done = ::write(fd, bytes.constData() + at, std::size_t(bytes.size() - at));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported in its place.
            const int error = done < 0 ? errno : ENOSPC;
            ::close(fd);
            throw failed(error);
        }
        at += done;
    }
    if (durable && ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw failed(error);
    }
    ::close(fd);
    // The rename replaces the old record in one step, so Read finds either the old or the new one
    // whole. The sync comes before it, so that the name does not reach the disk ahead of the
    // contents.
    if (::rename(native(written).constData(), native(path).constData()) != 0)
        throw failed(errno);
    // A failure here comes after the rename: Write throws, yet the new record is already in place.
    if (durable && !syncFolder(recordFolder))
        throw failed(errno);
}
