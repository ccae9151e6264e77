// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

/// A settings file's values as they were when it was read, for a caller that wants several at
/// once (a window's creation reads a dozen): read the file once, then each value from here, by
/// the same rules as ProfileFile's own reads.
class ProfileValues
{
public:
    /// The key's value read as an integer (at most 1023 characters of it); defaultValue when the
    /// file, the section or the key is missing, or the value is no integer.
    std::int32_t readInteger(QStringView section, QStringView key, std::int32_t defaultValue) const;
    /// An integer read with default 1 or 0; any non-zero value is true.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

private:
    friend class ProfileFile;
    std::optional<QString> readValue(QStringView section, QStringView key) const;

    QList<QByteArray> m_lines; // without their LF; empty for a missing file
};

/// A settings file with the rules of a classic profile file: "[Section]" and "Key=Value" lines,
/// sections and keys matched without regard to case, the file and its sections created on the
/// first write. Nothing is cached: every read (and every values()) reads the file, and every write
/// replaces the whole file atomically before it returns, keeping every other line (comments, blank
/// lines, unknown keys) byte for byte. Lines starting with ';' or '#' are comments. One object per
/// file, used on the GUI thread only.
class ProfileFile
{
public:
    /// Remembers the full file name; the file itself is not touched until the first read or write.
    explicit ProfileFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    /// The integer a value text stands for: decimal with an optional sign, hexadecimal after "$",
    /// or after "0x"/"0X" when the text is at least three characters long; 32 bits, hexadecimal
    /// taken as the bit pattern. Nothing for any other text.
    static std::optional<std::int32_t> parseInteger(QStringView text);

    /// The file's values as it is now.
    ProfileValues values() const;
    /// One value read from the file as it is now, by the rules of ProfileValues.
    std::int32_t readInteger(QStringView section, QStringView key, std::int32_t defaultValue) const;
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

    /// Writes the decimal text. Raises AppError "Unable to write to <file name>" when the system
    /// refuses; the file is then as it was.
    void writeInteger(QStringView section, QStringView key, std::int32_t value);
    /// Writes "1" or "0", as writeInteger.
    void writeBool(QStringView section, QStringView key, bool value);

private:
    void writeValue(QStringView section, QStringView key, const QString& value);

    QString m_fileName;
};
