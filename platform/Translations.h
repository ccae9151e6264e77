// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DisplayStart.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QCoreApplication;

/// The program's languages: English, the language of its source, and the translations in
/// zelvane_<language>.qm files. The language comes from the environment as gettext reads it,
/// and nothing but the texts changes with it: dates and times keep the locale's formats, and the
/// files keep their keys and kinds. GUI thread only.
namespace Translations {

/// The languages the user asks for, most wanted first, as gettext reads the environment. The
/// locale of messages is the first non-empty one of LC_ALL, LC_MESSAGES and LANG; "C" or
/// "POSIX" (with or without a codeset, as "C.UTF-8") asks for the program's own texts, and then
/// LANGUAGE is not looked at, as gettext does. Otherwise a non-empty LANGUAGE, a list such as
/// "de:en", is the list; else the locale alone. Each entry loses its codeset and modifier
/// ("de_DE.UTF-8@euro" gives "de_DE"); a "C" or "POSIX" entry stands for English.
QStringList RequestedLanguages(const EnvironmentLookup& environment);

/// The translation to load: for each requested language in turn, "ll_CC" then "ll", the first
/// whose zelvane_<name>.qm lies in one of folders (searched in order). English ("en", "C",
/// "POSIX") is the program's own language and ends the search with no translation, so "en:de"
/// shows English. Empty when English is shown.
struct Choice
{
    /// The translation's language as the file names it ("de"); empty for English.
    QString language;
    /// The .qm file to load.
    QString file;
};
Choice Choose(const QStringList& languages, const QStringList& folders);

/// Where the translations are looked for: the build tree's (translations/ beside the folder the
/// executable was built in), then the installed ones (<datadir>/zelvane/translations beside the
/// installed executable's folder, then where this build installs them).
QStringList Folders(const QString& executableDir);

/// Installs the translation the environment asks for on application, with Qt's own for the
/// same language (qtbase_<language>.qm, where the system has it) under it. The texts Qt draws
/// in the program's windows (the message boxes' buttons, the fields' context menus) are in the
/// program's own translations as well, so they show in the language also without Qt's.
/// Returns the language installed, empty for English. The translators live as long as
/// application.
QString Install(QCoreApplication& application, const EnvironmentLookup& environment,
    const QStringList& folders, bool withQtTranslations = true);

/// The texts Qt itself shows in the program's windows, as (context, source text) pairs; each
/// is in the program's translations.
const std::vector<std::pair<const char*, const char*>>& QtTexts();

} // namespace Translations
