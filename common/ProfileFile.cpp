// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/ProfileFile.h"

#include "common/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

constexpr qsizetype kMaxValueLength = 1023;

/// One line of the file as the rules see it. Lines are kept as raw bytes so that whatever the
/// file holds besides the values it is written back unchanged.
struct ProfileLine
{
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString name;
    /// Where the value starts in the line (a key line only), and the value, trimmed.
    qsizetype valueStart = 0;
    QByteArray value;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// The line without the CR of a CR LF line end.
QByteArray lineBody(const QByteArray& line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

ProfileLine classify(const QByteArray& rawLine)
{
    const QByteArray body = lineBody(rawLine);
    const QByteArray trimmed = body.trimmed();
    ProfileLine line;
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
        return line;
    if (trimmed.startsWith('[')) {
        const qsizetype end = trimmed.indexOf(']');
        line.kind = ProfileLine::Section;
        line.name = QString::fromUtf8(trimmed.mid(1, end < 0 ? -1 : end - 1).trimmed());
        return line;
    }
    const qsizetype equals = body.indexOf('=');
    if (equals < 0)
        return line;
    line.name = QString::fromUtf8(body.left(equals).trimmed());
    if (line.name.isEmpty())
        return line;
    line.kind = ProfileLine::Key;
    line.valueStart = equals + 1;
    while (line.valueStart < body.size() && isBlank(body.at(line.valueStart)))
        ++line.valueStart;
    line.value = body.mid(line.valueStart).trimmed();
    return line;
}

bool sameName(const QString& name, QStringView wanted)
{
    return QStringView(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

/// The file split into lines, each without its LF (a CR LF line keeps its CR).
QList<QByteArray> splitLines(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    QList<QByteArray> lines = data.split('\n');
    if (data.endsWith('\n'))
        lines.removeLast();
    return lines;
}

/// The lines of the section, as [first, end): the line after its header up to the next header.
/// first is -1 when the file has no such section; the first of equal sections counts.
std::pair<qsizetype, qsizetype> findSection(const QList<QByteArray>& lines, QStringView section)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ProfileLine line = classify(lines.at(i));
        if (line.kind != ProfileLine::Section)
            continue;
        if (first >= 0)
            return { first, i };
        if (sameName(line.name, section))
            first = i + 1;
    }
    return { first, lines.size() };
}

AppError unableToWrite(const QString& fileName)
{
    return AppError(QT_TRANSLATE_NOOP("AppError", "Unable to write to %1"), { fileName });
}

} // namespace

ProfileFile::ProfileFile(QString fileName) : m_fileName(std::move(fileName)) { }

std::optional<std::int32_t> ProfileFile::parseInteger(QStringView text)
{
    bool hex = false;
    if (text.size() >= 3 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        text = text.mid(2);
        hex = true;
    } else if (text.startsWith(QLatin1Char('$'))) {
        text = text.mid(1);
        hex = true;
    }
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    if (hex) {
        // Hexadecimal digits only: no sign, no second prefix, at most 32 bits.
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                return std::nullopt;
        }
        const qulonglong bits = text.toULongLong(&ok, 16);
        if (!ok || bits > 0xffffffffULL)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    }
    const QChar first = text.at(0);
    const QStringView digits
        = first == QLatin1Char('+') || first == QLatin1Char('-') ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

ProfileValues ProfileFile::values() const
{
    ProfileValues values;
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly))
        values.m_lines = splitLines(file.readAll());
    return values;
}

std::optional<QString> ProfileValues::readValue(QStringView section, QStringView key) const
{
    const auto [first, end] = findSection(m_lines, section);
    if (first < 0)
        return std::nullopt;
    for (qsizetype i = first; i < end; ++i) {
        const ProfileLine line = classify(m_lines.at(i));
        if (line.kind != ProfileLine::Key || !sameName(line.name, key))
            continue;
        QByteArray value = line.value;
        // A value in matching quotes stands for the text between them.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value).left(kMaxValueLength);
    }
    return std::nullopt;
}

std::int32_t ProfileValues::readInteger(
    QStringView section, QStringView key, std::int32_t defaultValue) const
{
    const std::optional<QString> text = readValue(section, key);
    if (!text)
        return defaultValue;
    return ProfileFile::parseInteger(*text).value_or(defaultValue);
}

bool ProfileValues::readBool(QStringView section, QStringView key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::int32_t ProfileFile::readInteger(
    QStringView section, QStringView key, std::int32_t defaultValue) const
{
    return values().readInteger(section, key, defaultValue);
}

bool ProfileFile::readBool(QStringView section, QStringView key, bool defaultValue) const
{
    return values().readBool(section, key, defaultValue);
}

void ProfileFile::writeInteger(QStringView section, QStringView key, std::int32_t value)
{
    writeValue(section, key, QString::number(value));
}

void ProfileFile::writeBool(QStringView section, QStringView key, bool value)
{
    writeValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void ProfileFile::writeValue(QStringView section, QStringView key, const QString& value)
{
    QByteArray data;
    QFile current(m_fileName);
    if (current.open(QIODevice::ReadOnly)) {
        data = current.readAll();
        current.close();
    } else if (QFileInfo::exists(m_fileName)) {
        // A file that is there but cannot be read is not replaced by one holding only this key.
        throw unableToWrite(m_fileName);
    }

    QList<QByteArray> lines = splitLines(data);
    // New lines end as the file's first line does, so a file from either kind of system keeps
    // one kind of line end.
    const bool crlf = !lines.isEmpty() && lines.front().endsWith('\r');
    const QByteArray cr = crlf ? QByteArray("\r") : QByteArray();
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8() + cr;

    const auto [first, end] = findSection(lines, section);
    if (first < 0) {
        lines.append(QByteArray("[") + section.toUtf8() + ']' + cr);
        lines.append(keyLine);
    } else {
        qsizetype insertAt = first;
        bool replaced = false;
        for (qsizetype i = first; i < end; ++i) {
            const ProfileLine line = classify(lines.at(i));
            if (line.kind != ProfileLine::Key)
                continue;
            if (sameName(line.name, key)) {
                // The key keeps its spelling and spacing; only the value changes.
                QByteArray& text = lines[i];
                const bool keepCr = text.endsWith('\r');
                text = text.left(line.valueStart) + value.toUtf8() + (keepCr ? "\r" : "");
                replaced = true;
                break;
            }
            insertAt = i + 1;
        }
        // A new key follows the section's last key, ahead of the blank lines and comments
        // that lead to the next section.
        if (!replaced)
            lines.insert(insertAt, keyLine);
    }

    QSaveFile file(m_fileName);
    const QByteArray contents = lines.join('\n') + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()
        || !file.commit())
        throw unableToWrite(m_fileName);
}
