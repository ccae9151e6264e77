// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QPointer>
#include <QTranslator>

namespace {

/// Whether an entry or a locale names the C locale, whose texts are the program's own.
bool isCLocale(const QString& name)
{
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    return base == QLatin1String("C") || base == QLatin1String("POSIX");
}

/// A locale name without its codeset and modifier: "de_DE.UTF-8@euro" gives "de_DE".
QString withoutCodeset(const QString& name)
{
    // Cutting at "@" and then at "." also handles names that have only one of the two:
    // "de_DE@euro" gives "de_DE". A name that starts with either sign becomes empty, which
    // RequestedLanguages skips.
    return name.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
}

/// "de_AT" then "de"; "de" alone.
QStringList fileNamesOf(const QString& language)
{
    QStringList names { language };
    const QString bare = language.section(QLatin1Char('_'), 0, 0);
    // A name without "_" equals its bare form and is not listed twice. A leading "_" leaves an
    // empty bare form, which would otherwise ask for "zelvane_.qm".
    if (bare != language && !bare.isEmpty())
        names << bare;
    return names;
}

bool isEnglish(const QString& language)
{
    // The underscore in the prefix keeps other language codes that merely begin with "en", such as
    // "enm", from counting as English.
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

/// The translators installed last, removed before others take their place.
QList<QPointer<QTranslator>>& installed()
{
    // The application owns the translators as their parent and may delete them first; each
    // QPointer then turns null, so Install does not touch a dead object.
    static QList<QPointer<QTranslator>> translators;
    return translators;
}

} // namespace

QStringList Translations::RequestedLanguages(const EnvironmentLookup& environment)
{
    QString locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        locale = QString::fromLocal8Bit(environment(name));
        if (!locale.isEmpty())
            break;
    }
    // No locale at all counts as C too, so LANGUAGE set on its own selects nothing.
    if (locale.isEmpty() || isCLocale(locale))
        return { QStringLiteral("C") };
    const QString list = QString::fromLocal8Bit(environment("LANGUAGE"));
    // Empty parts are dropped, so "de::en" reads as "de:en". A LANGUAGE of ":" leaves an empty
    // list, for which Choose finds no translation.
    const QStringList entries = list.isEmpty() ? QStringList { locale }
                                               : list.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList languages;
    for (const QString& entry : entries) {
        const QString language = isCLocale(entry) ? QStringLiteral("C") : withoutCodeset(entry);
        if (!language.isEmpty())
            languages << language;
    }
    return languages;
}

Translations::Choice Translations::Choose(const QStringList& languages, const QStringList& folders)
{
    for (const QString& language : languages) {
        // Checked in list order, before any file is looked for: with "fr:en:de" and no French
        // file, the search stops at "en" and never reaches "de".
        if (isCLocale(language) || isEnglish(language))
            return {};
        // Names are the outer loop and folders the inner one, so "de_AT" in the last folder still
        // wins over "de" in the first.
        for (const QString& name : fileNamesOf(language)) {
            for (const QString& folder : folders) {
                const QString file
                    = QDir(folder).filePath(QStringLiteral("zelvane_%1.qm").arg(name));
                // The name returned is the one that matched, not the one requested: "de_AT" with
                // only zelvane_de.qm present gives "de", and Install builds the qtbase_ name from
                // it.
                if (QFileInfo(file).isFile())
                    return { name, file };
            }
        }
    }
    return {};
}

QStringList Translations::Folders(const QString& executableDir)
{
    const QDir executable(executableDir);
    // cleanPath resolves ".." in the text alone, so "/b/bin/../translations" becomes
    // "/b/translations" whether or not the folder exists.
    return { QDir::cleanPath(executable.filePath(QStringLiteral("../translations"))),
        QDir::cleanPath(executable.filePath(QStringLiteral(ZELVANE_TRANSLATIONS_RELATIVE))),
        QStringLiteral(ZELVANE_TRANSLATIONS_INSTALLED) };
}

QString Translations::Install(QCoreApplication& application, const EnvironmentLookup& environment,
    const QStringList& folders, bool withQtTranslations)
{
    // The old translators go before the new choice is made, so a change to English, which returns
    // early below, really leaves the program's source texts showing.
    for (const QPointer<QTranslator>& translator : std::as_const(installed())) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    installed().clear();

    const Choice choice = Choose(RequestedLanguages(environment), folders);
    if (choice.language.isEmpty())
        return {};
    auto* own = new QTranslator(&application);
    // The program's own file is loaded before Qt's is tried, so a file that fails to load leaves
    // everything in English rather than only Qt's texts translated.
    if (!own->load(choice.file)) {
        delete own;
        return {};
    }
    // Qt asks the translator installed last first: the program's own texts for what Qt draws
    // come before Qt's.
    if (withQtTranslations) {
        auto* qt = new QTranslator(&application);
        const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // QTranslator::load tries shorter names by itself, so "qtbase_de_AT" can fall back to
        // "qtbase_de". Failure here is not an error: the program's own translation is still
        // installed.
        if (qt->load(QStringLiteral("qtbase_") + choice.language, qtFolder)) {
            QCoreApplication::installTranslator(qt);
            installed() << qt;
        } else {
            delete qt;
        }
    }
    QCoreApplication::installTranslator(own);
    installed() << own;
    return choice.language;
}

// QT_TRANSLATE_NOOP yields the source text unchanged at run time and only marks it for extraction
// under its context. Context and text, "&" included, together form the lookup key, so both must
// match what Qt itself asks for.
const std::vector<std::pair<const char*, const char*>>& Translations::QtTexts()
{
    // The message boxes' buttons, and the context menus of the edits and the spin boxes.
    static const std::vector<std::pair<const char*, const char*>> texts {
        { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "OK") },
        { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes") },
        { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "&No") },
        { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Undo") },
        { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Redo") },
        { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Cu&t") },
        { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Copy") },
        { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Paste") },
        { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Delete") },
        { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Select All") },
        { "QAbstractSpinBox", QT_TRANSLATE_NOOP("QAbstractSpinBox", "&Select All") },
        { "QAbstractSpinBox", QT_TRANSLATE_NOOP("QAbstractSpinBox", "&Step up") },
        { "QAbstractSpinBox", QT_TRANSLATE_NOOP("QAbstractSpinBox", "Step &down") },
    };
    return texts;
}
