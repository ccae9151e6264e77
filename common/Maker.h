// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// Who makes Zelvane and how to reach them, kept in one place: the About page's caption and
/// links are made from these.
namespace Maker {
inline const QString ProgramCaption = QStringLiteral("Zelvane 1.02");
inline const QString Name = QStringLiteral("Zelvane");
inline const QString HomePage = QStringLiteral("https://zelvane.example.org/");
inline const QString MailAddress = QStringLiteral("zelvane@example.org");
} // namespace Maker
