// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// An environment of the given variables; every other one is unset.
EnvironmentLookup environment(const QHash<QByteArray, QByteArray>& variables)
{
    // The hash is captured by copy because callers pass temporaries, as
    // installedTranslationSpeaks() does. A captured reference would dangle once the lookup is used
    // after the call that made it.
    return [variables](const char* name) {
        return variables.value(QByteArray(name));
    };
}

using Variables = QHash<QByteArray, QByteArray>;

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Variables)

/// Which language the program speaks: the environment read as gettext reads it, and the
/// translations found in the build tree before the installed ones.
class TestLanguageChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void languageFromTheEnvironment_data();
    void languageFromTheEnvironment();
    void buildTreeBeforeInstalled();
    void installedTranslationSpeaks();

private:
    /// Two folders of translations: the build tree's with German, French and Spanish, the
    /// installed one with German only.
    QTemporaryDir m_dir;
    QString m_build;
    QString m_installed;
};

void TestLanguageChoice::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test skip the test functions, so none runs without
    // its folders.
    QVERIFY(m_dir.isValid());
    m_build = m_dir.filePath(QStringLiteral("build"));
    m_installed = m_dir.filePath(QStringLiteral("installed"));
    QVERIFY(QDir().mkpath(m_build));
    QVERIFY(QDir().mkpath(m_installed));
    for (const char* language : { "de", "fr", "es" }) {
        QFile file(
            QDir(m_build).filePath(QStringLiteral("zelvane_%1.qm").arg(QLatin1String(language))));
        // Opening for writing creates the file and nothing is written to it. Choose() therefore
        // has only names to go by here, and the language tests need no real translations.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // German is in both folders on purpose: buildTreeBeforeInstalled() can only tell the search
    // order from a language that both have.
    QFile german(QDir(m_installed).filePath(QStringLiteral("zelvane_de.qm")));
    QVERIFY(german.open(QIODevice::WriteOnly));
}

void TestLanguageChoice::languageFromTheEnvironment_data()
{
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<QString>("language");
    // An empty language stands for English, the language of the source texts, which needs no
    // translation file.
    QTest::newRow("nothing set: English") << Variables {} << QString();
    QTest::newRow("LANG") << Variables { { "LANG", "de_DE.UTF-8" } } << QStringLiteral("de");
    QTest::newRow("territory and modifier dropped")
        << Variables { { "LANG", "fr_CA.UTF-8@euro" } } << QStringLiteral("fr");
    QTest::newRow("LC_MESSAGES before LANG") << Variables { { "LC_MESSAGES", "es_ES.UTF-8" },
        { "LANG", "de_DE.UTF-8" } } << QStringLiteral("es");
    QTest::newRow("LC_ALL before LC_MESSAGES") << Variables { { "LC_ALL", "fr_FR.UTF-8" },
        { "LC_MESSAGES", "es_ES.UTF-8" } } << QStringLiteral("fr");
    QTest::newRow("an empty LC_ALL is unset")
        << Variables { { "LC_ALL", "" }, { "LANG", "es_MX.UTF-8" } } << QStringLiteral("es");
    QTest::newRow("LANGUAGE before the locale")
        << Variables { { "LANGUAGE", "fr" }, { "LANG", "de_DE.UTF-8" } } << QStringLiteral("fr");
    // "pt_BR" and "pt" have no file in either folder, "es" has one, and the search ends there
    // without reaching "de".
    QTest::newRow("LANGUAGE list: the first one there")
        << Variables { { "LANGUAGE", "pt_BR:pt:es:de" }, { "LANG", "pt_BR.UTF-8" } }
        << QStringLiteral("es");
    QTest::newRow("LANGUAGE list with English after")
        << Variables { { "LANGUAGE", "de:en" }, { "LANG", "en_US.UTF-8" } } << QStringLiteral("de");
    // English ends the search although it has no file: "en_GB" comes first, so the German
    // translation that is there is not taken.
    QTest::newRow("English first: English")
        << Variables { { "LANGUAGE", "en_GB:de" }, { "LANG", "de_DE.UTF-8" } } << QString();
    // Split at the colons, "::es:" gives two empty entries, "es" and another empty one.
    QTest::newRow("empty entries skipped")
        << Variables { { "LANGUAGE", "::es:" }, { "LANG", "fr_FR.UTF-8" } } << QStringLiteral("es");
    QTest::newRow("no translation of any asked: English")
        << Variables { { "LANGUAGE", "pt_BR:it" }, { "LANG", "pt_BR.UTF-8" } } << QString();
    QTest::newRow("C locale: LANGUAGE not looked at")
        << Variables { { "LANGUAGE", "de" }, { "LANG", "C" } } << QString();
    // LC_ALL decides the locale, so the German LANG does not bring LANGUAGE back into play.
    QTest::newRow("C.UTF-8 locale too")
        << Variables { { "LANGUAGE", "de" }, { "LC_ALL", "C.UTF-8" }, { "LANG", "de_DE.UTF-8" } }
        << QString();
    // LC_MESSAGES outranks LANG here too: the locale is POSIX, not "fr_FR", and LANGUAGE is passed
    // over.
    QTest::newRow("POSIX locale") << Variables { { "LANGUAGE", "fr" }, { "LC_MESSAGES", "POSIX" },
        { "LANG", "fr_FR" } } << QString();
    // With none of LC_ALL, LC_MESSAGES and LANG set, the locale counts as C, so "de" is ignored
    // just as it is with LANG set to "C".
    QTest::newRow("LANGUAGE without a locale: C")
        << Variables { { "LANGUAGE", "de" } } << QString();
}

void TestLanguageChoice::languageFromTheEnvironment()
{
    QFETCH(Variables, variables);
    QFETCH(QString, language);
    // Both steps run as a chain: RequestedLanguages() turns the variables into a list of wishes,
    // and Choose() matches that list against the folders in the order given.
    const Translations::Choice choice = Translations::Choose(
        Translations::RequestedLanguages(environment(variables)), { m_build, m_installed });
    QCOMPARE(choice.language, language);
    // The file is empty exactly when the language is, so English never comes with a file and
    // another language never without one.
    QCOMPARE(choice.file.isEmpty(), language.isEmpty());
}

void TestLanguageChoice::buildTreeBeforeInstalled()
{
    // No file is named for "de_AT", so the match has to fall back to plain "de".
    const QStringList german { QStringLiteral("de_AT") };
    QCOMPARE(Translations::Choose(german, { m_build, m_installed }).file,
        QDir(m_build).filePath(QStringLiteral("zelvane_de.qm")));
    // The first folder does not exist. It is passed over without an error and the installed file
    // is found.
    QCOMPARE(
        Translations::Choose(german, { m_dir.filePath(QStringLiteral("none")), m_installed }).file,
        QDir(m_installed).filePath(QStringLiteral("zelvane_de.qm")));
    // The build tree is translations/ beside the executable's own build folder.
    const QStringList folders = Translations::Folders(QStringLiteral("/opt/zelvane/build/app"));
    // The last part of "/opt/zelvane/build/app" is replaced: the folder is a sibling of "app", not
    // inside it.
    QCOMPARE(folders.first(), QStringLiteral("/opt/zelvane/build/translations"));
    // At least one more folder has to follow, or an installed program would have nowhere else to
    // look.
    QVERIFY(folders.size() >= 2);
}

void TestLanguageChoice::installedTranslationSpeaks()
{
    // The real translations of the build, installed and taken away again.
    const QStringList folders { QStringLiteral(ZELVANE_BUILD_TRANSLATIONS) };
    // The application object comes from QTEST_GUILESS_MAIN below.
    QCoreApplication& application = *QCoreApplication::instance();
    // The order of the three Install() calls matters: each later one has to replace what the one
    // before it installed.
    QCOMPARE(Translations::Install(
                 application, environment({ { "LANG", "de_DE.UTF-8" } }), folders, false),
        QStringLiteral("de"));
    QCOMPARE(QCoreApplication::translate("TimerPage", "Stop"), QStringLiteral("Stopp"));
    // "QPlatformTheme" is a context of Qt's own texts, so this checks that standard button labels
    // are translated along with the program's.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    QCOMPARE(Translations::Install(
                 application, environment({ { "LANG", "es_ES.UTF-8" } }), folders, false),
        QStringLiteral("es"));
    QCOMPARE(QCoreApplication::translate("TimerPage", "Stop"), QStringLiteral("Detener"));
    // The C locale chooses no language, yet the call still has work to do: the Spanish texts have
    // to go. translate() gives back the source text when no translator has an entry, hence "Stop"
    // below.
    QCOMPARE(Translations::Install(application, environment({ { "LANG", "C" } }), folders, false),
        QString());
    QCOMPARE(QCoreApplication::translate("TimerPage", "Stop"), QStringLiteral("Stop"));
}

QTEST_GUILESS_MAIN(TestLanguageChoice)
#include "tst_languagechoice.moc"
