// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

/// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves unassigned read as Latin-1.
constexpr char16_t kWindows1252High[32]
    = { u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
          u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
          u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
          u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178' };

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252High[byte - 0x80])
                                             : QChar(char16_t(byte));
    }
    return text;
}

} // namespace

QStringList AlarmFiles::DecodeLines(QByteArray bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);

    // Each line is UTF-8 or, where it is not, Windows-1252, the single-byte code page such files
    // were written in: one line of it among UTF-8 lines leaves the others as they are. CR and LF
    // are the same bytes in both.
    const auto decodeLine = [&bytes](qsizetype start, qsizetype end) {
        const QByteArrayView line(bytes.constData() + start, end - start);
        // Only the file's first line drops a byte-order mark; elsewhere U+FEFF is text. Stateless:
        // a sequence cut off at the line's end is an error, not kept for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8,
            QStringDecoder::Flag::Stateless
                | (start == 0 ? QStringDecoder::Flag::Default
                              : QStringDecoder::Flag::ConvertInitialBom));
        QString text = utf8.decode(line);
        return utf8.hasError() ? fromWindows1252(line) : text;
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

qsizetype AlarmFiles::CountLines(const QByteArray& bytes)
{
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    qsizetype lines = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        ++lines;
        if (c == '\r' && i + 1 < end && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    return lines + (start < end ? 1 : 0);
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

qint64 AlarmFiles::EncodedLineBytes(const QString& line)
{
    // UTF-8 takes one byte below U+0080, two below U+0800, three for the rest of the plane and
    // four for a pair of surrogates (two UTF-16 units of three bytes each would overcount).
    qint64 bytes = 2;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t unit = line.at(i).unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < line.size()
            && line.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

QString AlarmFiles::PathIn(const QString& directory, const QString& name)
{
    return directory.isEmpty() ? name : QDir(directory).filePath(name);
}

AlarmFiles::Resolved AlarmFiles::ResolveLinks(const QString& path)
{
    constexpr int kMaxLinks = 40;
    QStringList pending = QDir::cleanPath(QDir::current().absoluteFilePath(path))
                              .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done; // the part resolved so far, without links; empty for the root
    int links = 0;
    const auto withRest = [&done, &pending] {
        QString rest = pending.join(QLatin1Char('/'));
        return rest.isEmpty() ? (done.isEmpty() ? QStringLiteral("/") : done)
                              : done + QLatin1Char('/') + rest;
    };
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // done has no links in it, so its parent is the parent on the disk too.
            done.truncate(std::max<qsizetype>(0, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString candidate = done + QLatin1Char('/') + part;
        struct stat entry
        {
        };
        if (::lstat(native(candidate).constData(), &entry) != 0) {
            // Nothing there (or nothing to be seen): the rest is where a new file would go, and
            // opening it says what is wrong.
            pending.prepend(part);
            return { withRest(), nullptr, {} };
        }
        if (!S_ISLNK(entry.st_mode)) {
            done = candidate;
            continue;
        }
        if (entry.st_uid != ::geteuid() && entry.st_uid != 0) {
            return { candidate,
                QT_TRANSLATE_NOOP(
                    "AppError", "%1 is a link of another user's; it is not followed."),
                { candidate } };
        }
        if (++links > kMaxLinks)
            return { candidate, QT_TRANSLATE_NOOP("AppError", "%1 leads through too many links."),
                { candidate } };
        QByteArray target(static_cast<qsizetype>(entry.st_size) + 1, '\0');
        const ssize_t length = ::readlink(
            native(candidate).constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length < 0 || length >= target.size()) {
            // Changed while looked at: taken as it is now at the next save.
            pending.prepend(part);
            return { withRest(), nullptr, {} };
        }
        target.truncate(length);
        const QString to = QFile::decodeName(target);
        if (to.startsWith(QLatin1Char('/')))
            done.clear();
        pending = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    return { done.isEmpty() ? QStringLiteral("/") : done, nullptr, {} };
}

bool AlarmFiles::ReadLines(const QString& directory, const QString& name, QStringList& lines)
{
    const AppError cannotOpen(QT_TRANSLATE_NOOP("AppError", "Cannot open file %1"), { name });
    // In a shared folder another user's link could show any file of this user's as alarms.
    const Resolved resolved = ResolveLinks(PathIn(directory, name));
    if (resolved.refusal)
        throw cannotOpen;
    // Not blocking: a FIFO in a file's place would hold the start until a writer came. The last
    // part is no link any more, unless one was put there since.
    const int fd = ::open(native(resolved.path).constData(),
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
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
    bytes.reserve(static_cast<qsizetype>(file.st_size));
    // A file that grows past the cap while read is refused as well.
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
    // Counted before a string is made of any line: a file of empty lines would take far more
    // memory as entries than as bytes.
    if (CountLines(bytes) > MaxAlarms)
        throw cannotOpen;
    lines = DecodeLines(std::move(bytes));
    return true;
}

bool AlarmFiles::AnyExists(const QString& directory)
{
    for (const QString& name : Names) {
        struct stat entry
        {
        };
        if (::lstat(native(PathIn(directory, name)).constData(), &entry) == 0 || errno != ENOENT)
            return true;
    }
    return false;
}

std::optional<AppError> AlarmFiles::MakePrivateFolder(const QString& folder)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    const AppError cannot(QT_TRANSLATE_NOOP("AppError", "Cannot create folder %1"), { absolute });
    QString path;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        struct stat entry
        {
        };
        if (::stat(native(path).constData(), &entry) == 0)
            continue;
        // Each folder that is missing is made the user's alone, as the base directory rules want.
        if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST) {
            AppError error = cannot;
            char buffer[256];
            return error.because(QT_TRANSLATE_NOOP("AppError", "%1: %2"),
                { path, QString::fromLocal8Bit(::strerror_r(errno, buffer, sizeof buffer)) });
        }
    }
    const Resolved resolved = ResolveLinks(absolute);
    if (resolved.refusal) {
        AppError error = cannot;
        return error.because(resolved.refusal, resolved.refusalArguments);
    }
    struct stat entry
    {
    };
    if (::stat(native(resolved.path).constData(), &entry) != 0 || !S_ISDIR(entry.st_mode)) {
        AppError error = cannot;
        return error.because(QT_TRANSLATE_NOOP("AppError", "%1 is not a folder."), { absolute });
    }
    if (entry.st_uid != ::geteuid()) {
        AppError error = cannot;
        return error.because(
            QT_TRANSLATE_NOOP("AppError", "%1 belongs to another user."), { absolute });
    }
    if ((entry.st_mode & 022) != 0) {
        AppError error = cannot;
        return error.because(
            QT_TRANSLATE_NOOP("AppError", "Other users may write to %1."), { absolute });
    }
    return std::nullopt;
}

AppError AlarmFiles::CannotCreate(
    const QString& name, const char* reason, QStringList reasonArguments)
{
    AppError error(QT_TRANSLATE_NOOP("AppError", "Cannot create file %1"), { name });
    error.because(reason, std::move(reasonArguments));
    return error;
}

AppError AlarmFiles::CannotCreateErrno(const QString& name, const QString& path, int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return CannotCreate(
            name, QT_TRANSLATE_NOOP("AppError", "The disk that holds %1 is full."), { path });
    case EROFS:
        return CannotCreate(
            name, QT_TRANSLATE_NOOP("AppError", "The disk that holds %1 is read-only."), { path });
    case EACCES:
    case EPERM:
        return CannotCreate(
            name, QT_TRANSLATE_NOOP("AppError", "%1 may not be written to."), { path });
    default: {
        char buffer[256];
        return CannotCreate(name, QT_TRANSLATE_NOOP("AppError", "%1: %2"),
            { path, QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer)) });
    }
    }
}
