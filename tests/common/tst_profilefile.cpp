// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppError.h"
#include "common/ProfileFile.h"
#include "common/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

/// The settings file: the profile rules for reading and writing, and where the file lives.
class TestProfileFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by another.
    void init();
    void readInteger_data();
    void readInteger();
    void valuesAreTheFileAsItWasRead();
    void readBool_data();
    void readBool();
    void writes_data();
    void writes();
    void writeReplacesTheFileWhole();
    void refusedWrite_data();
    void refusedWrite();
    void location_data();
    void location();
    void userConfigHome_data();
    void userConfigHome();

private:
    // Turns a name relative to the temporary directory, which may contain subfolders, into a full
    // path.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Replaces the file if it exists. The folder must already be there, because QFile does not
    // create one; location() therefore makes its folders first.
    void put(const QString& name, const QByteArray& contents);
    QByteArray contents(const QString& name) const;

    // Owns the directory of the current row. Replacing or destroying the object deletes the
    // directory with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {
// Stands for a missing file, as opposed to an empty one. Rows use it for a file that is not to be
// created, and contents() returns it when a file cannot be opened, so the two can be compared
// directly.
const QByteArray kNoFile = "<no file>";

QByteArray position(const QByteArray& lines)
{
    // The last line always gets its line end: "Top=1" becomes "[Position]\nTop=1\n".
    return "[Position]\n" + lines + "\n";
}
} // namespace

void TestProfileFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestProfileFile::put(const QString& name, const QByteArray& contents)
{
    // The file is closed when this object goes out of scope, so the contents are on disk before
    // the caller reads them through another handle.
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray TestProfileFile::contents(const QString& name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : kNoFile;
}

void TestProfileFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("value");
    // Every row reads "Position"/"Top" with the default 114.
    QTest::newRow("Top=0x20") << position("Top=0x20") << 32;
    // The prefixes $ and 0x both mark hexadecimal: 2 * 16 + 0 = 32. A result of 114 in this table
    // means that the text was refused or the key was not found.
    QTest::newRow("Top=$20") << position("Top=$20") << 32;
    QTest::newRow("Top=0X1f") << position("Top=0X1f") << 31;
    QTest::newRow("Top=abc") << position("Top=abc") << 114;
    QTest::newRow("Top=0x, too short for hexadecimal") << position("Top=0x") << 114;
    QTest::newRow("Top=$") << position("Top=$") << 114;
    // A sign is refused on either side of a hexadecimal prefix, although -5 and +7 are read as
    // decimal numbers.
    QTest::newRow("Top=0x-5") << position("Top=0x-5") << 114;
    QTest::newRow("Top=-$20") << position("Top=-$20") << 114;
    // Eight hexadecimal digits fill all 32 bits, and the pattern is taken as a signed number,
    // hence -1. One digit more is refused, not cut down.
    QTest::newRow("Top=$FFFFFFFF, the bit pattern") << position("Top=$FFFFFFFF") << -1;
    QTest::newRow("Top=$100000000, beyond 32 bits") << position("Top=$100000000") << 114;
    QTest::newRow("Top=-5") << position("Top=-5") << -5;
    QTest::newRow("Top=+7") << position("Top=+7") << 7;
    // The whole value must be a number; the leading 12 is not used.
    QTest::newRow("Top=12abc") << position("Top=12abc") << 114;
    QTest::newRow("Top=1.5") << position("Top=1.5") << 114;
    QTest::newRow("Top=2147483647") << position("Top=2147483647") << 2147483647;
    QTest::newRow("Top=2147483648, beyond 32 bits") << position("Top=2147483648") << 114;
    QTest::newRow("Top= empty") << position("Top=") << 114;
    QTest::newRow("blanks around key and value") << position("  Top =\t 42  ") << 42;
    QTest::newRow("value in quotes") << position("Top=\"32\"") << 32;
    // 1021 zeros and "32" make 1023 characters, all of which count. With one more zero, in the
    // next row, the final 2 falls off and the rest reads as 3.
    QTest::newRow("1023 characters read whole")
        << position("Top=" + QByteArray(1021, '0') + "32") << 32;
    QTest::newRow("1024 characters cut to 1023")
        << position("Top=" + QByteArray(1022, '0') + "32") << 3;
    QTest::newRow("mixed-case section and key") << QByteArray("[pOsItIoN]\ntOP=7\n") << 7;
    QTest::newRow("CR LF lines") << QByteArray("[Position]\r\nTop=32\r\n") << 32;
    QTest::newRow("key of another section") << QByteArray("[Timer]\nTop=7\n") << 114;
    QTest::newRow("section ends at the next header")
        << QByteArray("[Position]\n[Timer]\nTop=7\n") << 114;
    QTest::newRow("key before any section") << QByteArray("Top=7\n[Position]\n") << 114;
    QTest::newRow("first of two equal keys") << position("Top=1\ntop=2") << 1;
    // The search ends with the first section of that name. Top stands only in the second one, so
    // the default comes back.
    QTest::newRow("first of two equal sections")
        << QByteArray("[Position]\nLeft=1\n[position]\nTop=2\n") << 114;
    QTest::newRow("commented out") << position(";Top=5\n# Top=6") << 114;
    QTest::newRow("no file") << kNoFile << 114;
}

void TestProfileFile::readInteger()
{
    QFETCH(QByteArray, file);
    QFETCH(int, value);
    const QString name = path(QStringLiteral("Zelvane.ini"));
    if (file != kNoFile)
        put(QStringLiteral("Zelvane.ini"), file);
    const ProfileFile settings(name);
    // Reading straight from the file and reading through values() must follow the same rules, so
    // each row goes through both.
    QCOMPARE(settings.readInteger(u"Position", u"Top", 114), value);
    QCOMPARE(settings.values().readInteger(u"Position", u"Top", 114), value);
    // Reading must leave the file byte for byte as it was, and must not create it in the row
    // without one.
    QCOMPARE(contents(QStringLiteral("Zelvane.ini")), file);
}

void TestProfileFile::valuesAreTheFileAsItWasRead()
{
    const QString name = QStringLiteral("Zelvane.ini");
    put(name, position("Top=1\nLeft=2"));
    const ProfileFile settings(path(name));
    // The values are taken before the file is replaced, so the checks below can tell a copy from a
    // view of the file.
    const ProfileValues before = settings.values();
    put(name, position("Top=3"));
    QCOMPARE(before.readInteger(u"Position", u"Top", 114), 1);
    QCOMPARE(before.readInteger(u"Position", u"Left", 186), 2);
    // A read of its own reads the file as it is now.
    QCOMPARE(settings.readInteger(u"Position", u"Top", 114), 3);
    // The new file has no Left, so a fresh set of values gives the default 186 and not the earlier
    // 2.
    QCOMPARE(settings.values().readInteger(u"Position", u"Left", 186), 186);
}

void TestProfileFile::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("result");
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("any non-zero is true") << QByteArray("-7") << false << true;
    QTest::newRow("hexadecimal zero") << QByteArray("$0") << true << false;
    QTest::newRow("unreadable gives default true") << QByteArray("yes") << true << true;
    QTest::newRow("unreadable gives default false") << QByteArray("yes") << false << false;
    // A null array means that the key is left out altogether; readBool() tests for it with
    // isNull().
    QTest::newRow("absent gives default") << QByteArray() << true << true;
}

void TestProfileFile::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, defaultValue);
    QFETCH(bool, result);
    // The section header is written in both cases, so the row without a value tests a missing key
    // in an existing section.
    put(QStringLiteral("Zelvane.ini"),
        value.isNull() ? QByteArray("[Timer]\n") : "[Timer]\nShowAlarm=" + value + "\n");
    const ProfileFile settings(path(QStringLiteral("Zelvane.ini")));
    QCOMPARE(settings.readBool(u"Timer", u"ShowAlarm", defaultValue), result);
}

void TestProfileFile::writes_data()
{
    QTest::addColumn<QByteArray>("before");
    // Each write is "Section/Key=value"; true and false are written as booleans.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QByteArray>("after");
    // New sections go to the end of the file in the order of their first write, and new keys
    // follow the earlier ones in their section.
    QTest::newRow("file and sections created on first write")
        << kNoFile
        << QStringList { QStringLiteral("Position/Top=114"), QStringLiteral("Position/Left=186"),
               QStringLiteral("Timer/Hours=0") }
        << QByteArray("[Position]\nTop=114\nLeft=186\n[Timer]\nHours=0\n");
    // Only the value changes: the section and key are found whatever their case, and "tOp = "
    // stays as typed, blanks included.
    QTest::newRow("mixed-case key replaced in place, spelling kept")
        << QByteArray("[position]\ntOp = 5\nLeft=1\n")
        << QStringList { QStringLiteral("Position/Top=32") }
        << QByteArray("[position]\ntOp = 32\nLeft=1\n");
    // Left is new and goes after SmallTop=7, the last filled line of its section, so the blank
    // line still separates it from the timer comment. Top is replaced where it stands and loses
    // the blanks after its value. Tempo has no section yet and gets one at the end.
    QTest::newRow("hand-edited file keeps comments and blank lines")
        << QByteArray("; Zelvane, edited by hand\n[Position]\nTop=5   \n; the strip\nSmallTop=7\n"
                      "\n# timer\n[Timer]\nHours=2\n")
        << QStringList { QStringLiteral("Position/Left=9"), QStringLiteral("Position/Top=6"),
               QStringLiteral("Timer/Minutes=-3"), QStringLiteral("Tempo/Tempo=60") }
        << QByteArray("; Zelvane, edited by hand\n[Position]\nTop=6\n; the strip\nSmallTop=7\n"
                      "Left=9\n\n# timer\n[Timer]\nHours=2\nMinutes=-3\n[Tempo]\nTempo=60\n");
    QTest::newRow("empty section gets its key after the header")
        << QByteArray("[Position]\n\n[Timer]\n") << QStringList { QStringLiteral("Position/Top=1") }
        << QByteArray("[Position]\nTop=1\n\n[Timer]\n");
    // Added lines and added headers take the line end the file already uses, so the two kinds are
    // not mixed.
    QTest::newRow("CR LF file stays CR LF")
        << QByteArray("[Position]\r\nTop=1\r\n")
        << QStringList { QStringLiteral("Position/Top=2"), QStringLiteral("Position/Left=3"),
               QStringLiteral("Timer/Hours=4") }
        << QByteArray("[Position]\r\nTop=2\r\nLeft=3\r\n[Timer]\r\nHours=4\r\n");
    // The rewritten last line gains the line end it lacked.
    QTest::newRow("no line end after the last line")
        << QByteArray("[Position]\nTop=1") << QStringList { QStringLiteral("Position/Top=2") }
        << QByteArray("[Position]\nTop=2\n");
    // The Top above the first header is neither changed nor moved; the write creates a section of
    // its own.
    QTest::newRow("key before any section belongs to none")
        << QByteArray("Top=1\n") << QStringList { QStringLiteral("Position/Top=2") }
        << QByteArray("Top=1\n[Position]\nTop=2\n");
    QTest::newRow("booleans") << kNoFile
                              << QStringList { QStringLiteral("Timer/RunOnce=true"),
                                     QStringLiteral("Timer/Repeat=false") }
                              << QByteArray("[Timer]\nRunOnce=1\nRepeat=0\n");
    // The bytes e9 and ff are not valid UTF-8 here. Decoding the file to text and encoding it
    // again would change them, even in a comment that the write does not touch.
    QTest::newRow("bytes of another encoding kept")
        << QByteArray("; caf\xe9 \xff\n[Position]\nTop=1\n")
        << QStringList { QStringLiteral("Position/Top=2") }
        << QByteArray("; caf\xe9 \xff\n[Position]\nTop=2\n");
}

void TestProfileFile::writes()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);
    if (before != kNoFile)
        put(QStringLiteral("Zelvane.ini"), before);
    // One object makes all the writes of a row, so each write has to build on the file the
    // previous one left.
    ProfileFile settings(path(QStringLiteral("Zelvane.ini")));
    for (const QString& write : writes) {
        const QString section = write.section(QLatin1Char('/'), 0, 0);
        // "Position/Top=114" splits into the section before the slash, the key between slash and
        // equals sign, and the value after it.
        const QString key = write.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0);
        const QString value = write.section(QLatin1Char('='), 1);
        if (value == QStringLiteral("true") || value == QStringLiteral("false")) {
            settings.writeBool(section, key, value == QStringLiteral("true"));
            // The default is the opposite of the value written, so a key that did not reach the
            // file cannot pass by way of its default.
            QCOMPARE(settings.readBool(section, key, value != QStringLiteral("true")),
                value == QStringLiteral("true"));
        } else {
            settings.writeInteger(section, key, value.toInt());
            // Each write has reached the file when it returns.
            QCOMPARE(settings.readInteger(section, key, 12345), value.toInt());
        }
    }
    QCOMPARE(contents(QStringLiteral("Zelvane.ini")), after);
    // Nothing is left beside the file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("Zelvane.ini") });
}

void TestProfileFile::writeReplacesTheFileWhole()
{
    // A reader that opened the file before a write reads the whole old file to its end: the
    // write puts a new file in place instead of rewriting the old one.
    put(QStringLiteral("Zelvane.ini"), position("Top=1\nLeft=2"));
    // The file is opened here but not read until after the write, so the old contents cannot come
    // from a buffer filled earlier. The new value is also longer than the old one, which would
    // show if the file were rewritten in place.
    QFile reader(path(QStringLiteral("Zelvane.ini")));
    QVERIFY(reader.open(QIODevice::ReadOnly));
    ProfileFile settings(path(QStringLiteral("Zelvane.ini")));
    settings.writeInteger(u"Position", u"Top", 300);
    QCOMPARE(reader.readAll(), position("Top=1\nLeft=2"));
    QCOMPARE(contents(QStringLiteral("Zelvane.ini")), position("Top=300\nLeft=2"));
}

void TestProfileFile::refusedWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directoryInPlace");
    // The two rows fail for different reasons: here the name is taken by something that is not a
    // file, in the next one there is no folder to write into.
    QTest::newRow("a directory in place of the file") << QStringLiteral("Zelvane.ini") << true;
    QTest::newRow("a missing directory") << QStringLiteral("gone/Zelvane.ini") << false;
}

void TestProfileFile::refusedWrite()
{
    QFETCH(QString, name);
    QFETCH(bool, directoryInPlace);
    if (directoryInPlace)
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    ProfileFile settings(path(name));
    // Reading is lenient where writing is not: a file that cannot be read gives the default and no
    // exception.
    QCOMPARE(settings.readInteger(u"Position", u"Top", 114), 114);
    try {
        settings.writeInteger(u"Position", u"Top", 1);
        QFAIL("the write was reported as done");
    } catch (const AppError& error) {
        // The message must name the full path, which is what the caller passed to ProfileFile.
        QCOMPARE(error.message(), QStringLiteral("Unable to write to ") + path(name));
    }
    QCOMPARE(QFileInfo(path(name)).isDir(), directoryInPlace);
    // The failed write may leave no partial file behind and may not create the missing folder: one
    // entry, the directory itself, or none.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(),
        directoryInPlace ? 1 : 0);
}

void TestProfileFile::location_data()
{
    // Whether the program folder is writable is passed in as a plain flag, so the rows do not
    // depend on file permissions or on the user running the test.
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QByteArray>("besideExecutable");
    QTest::addColumn<QByteArray>("configured");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("chosenContents");
    QTest::newRow("writable: beside the executable")
        << true << position("Top=1") << kNoFile << QStringLiteral("bin/Zelvane.ini")
        << position("Top=1");
    // With nothing to copy, the path is still chosen but no file is made.
    QTest::newRow("read-only, nothing yet")
        << false << kNoFile << kNoFile << QStringLiteral("config/zelvane/Zelvane.ini") << kNoFile;
    QTest::newRow("read-only: seeded from beside the executable")
        << false << position("Top=1") << kNoFile << QStringLiteral("config/zelvane/Zelvane.ini")
        << position("Top=1");
    // Copying happens only when the user has no file yet; otherwise each start would undo the
    // saved settings.
    QTest::newRow("read-only: the user's file is kept")
        << false << position("Top=1") << position("Top=2")
        << QStringLiteral("config/zelvane/Zelvane.ini") << position("Top=2");
}

void TestProfileFile::location()
{
    QFETCH(bool, writable);
    QFETCH(QByteArray, besideExecutable);
    QFETCH(QByteArray, configured);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, chosenContents);
    QDir dir(m_dir->path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")));
    if (besideExecutable != kNoFile)
        put(QStringLiteral("bin/Zelvane.ini"), besideExecutable);
    if (configured != kNoFile) {
        // Made only for the row with a file of the user's own. In the other read-only rows
        // settingsFileName() has to make the folder itself.
        QVERIFY(dir.mkpath(QStringLiteral("config/zelvane")));
        put(QStringLiteral("config/zelvane/Zelvane.ini"), configured);
    }
    const QString name = SettingsLocation::settingsFileName(
        path(QStringLiteral("bin")), writable, path(QStringLiteral("config")));
    QCOMPARE(name, path(chosen));
    QCOMPARE(contents(chosen), chosenContents);
    // The configuration folder is made only when it is used, so the first save can go there.
    QCOMPARE(QFileInfo(path(QStringLiteral("config/zelvane"))).isDir(), !writable);
    if (!writable) {
        // A save to the chosen file must leave the one beside the executable alone, or still
        // absent if there was none.
        ProfileFile settings(name);
        settings.writeInteger(u"Position", u"Left", 5);
        QCOMPARE(contents(QStringLiteral("bin/Zelvane.ini")), besideExecutable);
    }
}

void TestProfileFile::userConfigHome_data()
{
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("expected");
    // The slash at the end is dropped. In the other rows HOME stands for the temporary directory,
    // which is known only when the row runs.
    QTest::newRow("absolute") << QByteArray("/srv/users/ada/conf/") << "/srv/users/ada/conf";
    // A null array leaves the variable unset, while the empty array in the next row sets it to an
    // empty string. Both must lead to the same folder.
    QTest::newRow("unset") << QByteArray() << "HOME/.config";
    QTest::newRow("empty") << QByteArray("") << "HOME/.config";
    QTest::newRow("relative, which the rules ignore") << QByteArray("conf") << "HOME/.config";
}

void TestProfileFile::userConfigHome()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expected);
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Tells an unset variable from an empty one, so the restore below can bring back exactly the
    // earlier state.
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", m_dir->path().toUtf8());
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
    const QString home = SettingsLocation::userConfigHome();
    // The environment belongs to the whole process, so it is restored before the comparison: a
    // failing QCOMPARE returns at once and would leave the changed values to the rows that follow.
    qputenv("HOME", savedHome);
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", savedConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(home, QString(expected).replace(QStringLiteral("HOME"), m_dir->path()));
}

// Runs the slots under a QCoreApplication, without a GUI. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
