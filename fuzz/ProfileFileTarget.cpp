// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppError.h"
#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <array>
#include <utility>

namespace {

namespace Key = SettingsKeys;
using KeyName = std::pair<QStringView, QStringView>;

/// Every key the program reads and writes, in the order it reads them.
constexpr std::array<KeyName, 14> kKeys { {
    { Key::Position, Key::Top },
    { Key::Position, Key::Left },
    { Key::Position, Key::SmallTop },
    { Key::Position, Key::SmallLeft },
    { Key::Timer, Key::Hours },
    { Key::Timer, Key::Minutes },
    { Key::Timer, Key::Seconds },
    { Key::Timer, Key::RunOnce },
    { Key::Timer, Key::Repeat },
    { Key::Timer, Key::RunXTimes },
    { Key::Timer, Key::Times },
    { Key::Timer, Key::ShowAlarm },
    { Key::Tempo, Key::Multiplier },
    { Key::Tempo, Key::TempoKey },
} };

/// A default no value text can give, so that "read as the default" is told from "read".
constexpr std::int32_t kUnread = -1234567;

std::array<std::int32_t, kKeys.size()> readEveryKey(const ProfileFile& settings)
{
    std::array<std::int32_t, kKeys.size()> values {};
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        values[i] = settings.readInteger(kKeys[i].first, kKeys[i].second, kUnread);
    return values;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FuzzTargets::FuzzFailure(QStringLiteral("the settings file went away"));
    return file.readAll();
}

// PutFile has just written this file, so a refused write counts as a broken rule whatever the
// input holds.
void writeChecked(ProfileFile& settings, std::size_t written, std::int32_t value)
{
    try {
        settings.writeInteger(kKeys[written].first, kKeys[written].second, value);
    } catch (const AppError& error) {
        FuzzTargets::FuzzFailure(
            QStringLiteral("a write to a writable file failed: %1").arg(error.message()));
    }
}

} // namespace

void FuzzTargets::ProfileFileInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = QDir(ScratchDirectory()).filePath(QStringLiteral("Zelvane.ini"));
    // Truncates what the previous input left at this path, so that each run starts from its own
    // bytes.
    PutFile(path, reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ProfileFile settings(path);
    const auto before = readEveryKey(settings);

    // A write changes its key alone: it reads back, and every other key reads as before.
    const std::size_t written = size % kKeys.size();
    // Size 16 writes 16 to key 2; size 17 writes the lowest 32-bit value to key 3, spelt as a
    // subtraction because 2147483648 does not fit an int.
    const std::int32_t value = size % 2 ? -2147483647 - 1 : static_cast<std::int32_t>(size);
    writeChecked(settings, written, value);
    auto after = readEveryKey(settings);
    if (after[written] != value)
        FuzzFailure(QStringLiteral("%1 reads %2 after %3 was written")
                        .arg(kKeys[written].second)
                        .arg(after[written])
                        .arg(value));
    // The default passed is the opposite of the right answer, so a fall back to it is caught too.
    if (settings.readBool(kKeys[written].first, kKeys[written].second, value == 0) != (value != 0))
        FuzzFailure(QStringLiteral("%1 reads as the wrong boolean").arg(kKeys[written].second));
    // With the one allowed difference undone, a single comparison covers the other thirteen keys.
    after[written] = before[written];
    if (after != before)
        FuzzFailure(QStringLiteral("writing %1 changed another key").arg(kKeys[written].second));

    // Writing the same value again changes no byte of the file.
    const QByteArray once = fileBytes(path);
    // The bytes to match are those after the first write, not the input, which that write may have
    // changed.
    writeChecked(settings, written, value);
    if (fileBytes(path) != once)
        FuzzFailure(QStringLiteral("a second equal write changed the file"));
}
