#include "pages/alarm/AlarmFiles.h"

#include "common/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    return AppError(QStringLiteral("Cannot create file %1").arg(name));
}

/// The file a save replaces: the target of a symbolic link rather than the link itself, so that a
/// linked alarm file stays linked.
QString replacedPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    return info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
}

void syncDirectoryOf(const QString& path)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

bool AlarmFiles::ReadLines(const QString& directory, const QString& name, QStringList& lines)
{
    const QByteArray path = QFile::encodeName(PathIn(directory, name));
    const AppError cannotOpen(QStringLiteral("Cannot open file %1").arg(name));
    struct stat entry
    {
    };
    if (::lstat(path.constData(), &entry) != 0) {
        if (errno == ENOENT)
            return false;
        throw cannotOpen;
    }
    // In a shared folder another user's link could show any file of this user's as alarms.
    if (S_ISLNK(entry.st_mode) && entry.st_uid != ::geteuid())
        throw cannotOpen;
    // Not blocking: a FIFO in a file's place would hold the start until a writer came.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false; // a link to nothing: no file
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

void AlarmFiles::ReplaceAll(
    const QString& directory, const std::array<FileLines, 3>& files, const SaveProbe& probe)
{
    struct Written
    {
        QString target;
        QString fresh;
    };
    std::vector<Written> written;
    const auto discard = [&written] {
        for (const Written& file : written)
            QFile::remove(file.fresh);
    };
    constexpr qint64 kChunk = 64 * 1024;

    for (int index = 0; index < static_cast<int>(files.size()); ++index) {
        const FileLines& lines = files[static_cast<std::size_t>(index)];
        const QString target = replacedPath(PathIn(directory, lines.name));
        const QString fresh = target + QStringLiteral(".new");
        const QFileInfo old(target);
        QFile file(fresh);
        // The name taken by a directory would only fail at the rename, after the files before it
        // had been replaced; it is refused before anything is replaced. So is a file the user
        // may not write (made read-only on purpose): replacing it would undo that choice.
        const bool writable = !old.exists()
            || ::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK, AT_EACCESS) == 0;
        bool ok = writable && !old.isDir()
            && file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        if (ok)
            written.push_back({ target, fresh });
        if (ok && old.exists())
            file.setPermissions(old.permissions());
        const QByteArray bytes = ok ? EncodeLines(*lines.lines) : QByteArray();
        for (qint64 at = 0; ok && at < bytes.size();) {
            const qint64 length = std::min(kChunk, bytes.size() - at);
            ok = file.write(bytes.constData() + at, length) == length;
            at += length;
            if (ok && probe)
                probe(SaveStep::Writing, index, at);
        }
        ok = ok && file.flush() && ::fsync(file.handle()) == 0;
        if (file.isOpen())
            file.close();
        ok = ok && file.error() == QFileDevice::NoError;
        if (!ok) {
            discard();
            throw cannotCreate(lines.name);
        }
    }

    // Every new file is whole on the disk. Only these renames can leave the three files from
    // different saves, and only for as long as the renames take.
    for (std::size_t index = 0; index < written.size(); ++index) {
        if (probe)
            probe(SaveStep::Renaming, static_cast<int>(index), 0);
        const Written& file = written[index];
        if (std::rename(QFile::encodeName(file.fresh).constData(),
                QFile::encodeName(file.target).constData())
            != 0) {
            for (std::size_t rest = index; rest < written.size(); ++rest)
                QFile::remove(written[rest].fresh);
            throw cannotCreate(files[index].name);
        }
        if (probe)
            probe(SaveStep::Renamed, static_cast<int>(index), 0);
    }
    if (!written.empty())
        syncDirectoryOf(written.front().target);
}
