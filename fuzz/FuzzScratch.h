// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace FuzzTargets {

/// A directory of the process's own for the files of the targets (in the temporary folder,
/// which the fuzz script points at a memory file system), removed when the process ends.
const QString& ScratchDirectory();

/// Writes bytes as the whole of the file at path, or reports a fuzz failure.
void PutFile(const QString& path, const char* data, qsizetype size);

} // namespace FuzzTargets
