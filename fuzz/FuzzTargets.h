// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

/// The fuzz targets of the readers of outside input: the settings file, date-time text and the
/// alarm files. Each takes one input, runs it through the real reading code and checks what must
/// hold for every input; a broken rule goes to FuzzFailure. The libFuzzer programs and the test
/// that replays the kept inputs share them. GUI thread (or the one thread of a fuzzer) only.
namespace FuzzTargets {

/// The input as a settings file, read key by key as the main window reads it, then written.
void ProfileFileInput(const std::uint8_t* data, std::size_t size);

/// The first byte picks one of sixteen locales, or with bit 6 any locale Qt knows by the two
/// bytes after it, and with its top bit UTF-16 for the rest; the rest is date-time text read in
/// that locale.
void DateTimeTextInput(const std::uint8_t* data, std::size_t size);

/// The input split into the three alarm files (which of them exist: bits 0 to 2 of the first
/// byte; the locale of their times: bits 3 to 5), loaded into an alarm store, searched, walked,
/// saved and loaded again; the alarm check run at a moment the second and third bytes pick, and
/// what it raises acknowledged or snoozed; and the three parts, split at U+001E, saved as lists
/// of any text and loaded again.
void AlarmFilesInput(const std::uint8_t* data, std::size_t size);

/// Reports a rule that the input broke and does not return: the fuzzer aborts, so that the
/// input is kept as a crash; the replaying test throws, so that it fails with the input's name.
/// Defined by each of the two.
[[noreturn]] void FuzzFailure(const QString& what);

} // namespace FuzzTargets
