// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmFolder.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/pages/alarm/SaveInterruption.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QVERIFY ends only the function it stands in, so a failed open marks the test as failed but the
// caller goes on with its next step. Truncate makes a second put to the same path replace the old
// bytes, and the file is flushed and closed as it leaves scope.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives the permission bits alone: a folder's 040700 is masked to 0700. A path that cannot be
// examined gives 0, which no test here expects, so a missing folder fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat entry
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & 07777 : 0;
}

// The three lists belong together by position: the first alarm is "Dentist", 21 Dec 2026 09:00:00,
// "Date". The tests compare copies with these bytes exactly, so the CR LF ends must survive as
// well.
const QByteArray kMessages = "Dentist\r\nStand-up\r\n";
const QByteArray kTimes = "21 Dec 2026 09:00:00\r\n22 Dec 2026 10:30:00\r\n";
const QByteArray kKinds = "Date\r\nEvDay\r\n";

} // namespace

/// Where the alarm files live: the data folder for a start in the home folder, the working
/// folder anywhere else, and the one copy of an earlier version's files from the home folder.
class TestAlarmFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void userDataFolder_data();
    void userDataFolder();
    void choose_data();
    void choose();
    void copiesTheHomeFilesOnce();
    void leavesADataFolderThatHoldsAlarms();
    void makesNoFilesWithoutOldOnes();
    void unreadableOldFilesAreNotHalfCopied();
    void folderThatCannotBeMade();
    void copyCutShortIsMadeAgain_data();
    void copyCutShortIsMadeAgain();
    void dataFolderNotTheUsersAloneIsRefused_data();
    void dataFolderNotTheUsersAloneIsRefused();

private:
    // This path and the ones below hang from m_root, so they can be used only once init() has run.
    QString home() const { return m_root->filePath(QStringLiteral("home")); }
    QString data() const { return m_root->filePath(QStringLiteral("home/.local/share/zelvane")); }
    QString inHome(const QString& name) const { return QDir(home()).filePath(name); }
    QString inData(const QString& name) const { return QDir(data()).filePath(name); }
    // Passed both to the child that is killed and to the start after it, so that the second can
    // see what the first recorded. The tests do not make this path themselves.
    QString records() const { return m_root->filePath(QStringLiteral("records")); }
    void putOldFiles();

    // Replaced before each test and each data row; letting go of the old directory deletes it with
    // its files, so no row sees another's.
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestAlarmFolder::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // Makes the home folder and "work" in it, but nothing of the data folder's path: a test that
    // needs the data folder beforehand makes it itself.
    QVERIFY(QDir().mkpath(home() + QStringLiteral("/work")));
    QVERIFY(QFile::link(home(), m_root->filePath(QStringLiteral("link-to-home"))));
}

void TestAlarmFolder::putOldFiles()
{
    put(inHome(AlarmFiles::MessagesFile), kMessages);
    put(inHome(AlarmFiles::TimesFile), kTimes);
    put(inHome(AlarmFiles::KindsFile), kKinds);
}

void TestAlarmFolder::userDataFolder_data()
{
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("folder");
    QTest::newRow("unset") << QString() << QStringLiteral("/home/u/.local/share/zelvane");
    // The slash at the end must not be doubled: "/srv/data/" gives "/srv/data/zelvane".
    QTest::newRow("absolute") << QStringLiteral("/srv/data/")
                              << QStringLiteral("/srv/data/zelvane");
    // A relative value is not a base directory at all.
    QTest::newRow("relative") << QStringLiteral("data")
                              << QStringLiteral("/home/u/.local/share/zelvane");
}

void TestAlarmFolder::userDataFolder()
{
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, folder);
    QCOMPARE(AlarmFolder::UserDataFolder(QStringLiteral("/home/u"), xdgDataHome), folder);
}

void TestAlarmFolder::choose_data()
{
    // QTest builds this table before init() makes the root for a row, so the rows hold names
    // relative to the root and choose() turns them into full paths.
    QTest::addColumn<QString>("working");
    QTest::addColumn<bool>("dataFolder");
    QTest::newRow("home") << QStringLiteral("home") << true;
    QTest::newRow("home with a slash") << QStringLiteral("home/") << true;
    QTest::newRow("home through a link") << QStringLiteral("link-to-home") << true;
    // Differs from the home path as text but leads to the same folder, as the link does, so
    // comparing the strings alone would fail these rows.
    QTest::newRow("home by a longer path") << QStringLiteral("home/work/..") << true;
    QTest::newRow("a folder in home") << QStringLiteral("home/work") << false;
    QTest::newRow("elsewhere") << QString() << false;
}

void TestAlarmFolder::choose()
{
    QFETCH(QString, working);
    QFETCH(bool, dataFolder);
    const QString path = m_root->filePath(working);
    // Outside the home folder the path must come back just as it was passed in.
    QCOMPARE(AlarmFolder::Choose(path, home(), data()), dataFolder ? data() : path);
}

void TestAlarmFolder::copiesTheHomeFilesOnce()
{
    putOldFiles();
    AlarmFolder::Prepare(data(), home());
    // The user's alone, with each folder made on the way.
    QCOMPARE(modeOf(data()), mode_t(0700));
    // init() leaves ".local" out, so this mode is the one Prepare gave it.
    QCOMPARE(modeOf(m_root->filePath(QStringLiteral("home/.local"))), mode_t(0700));
    QCOMPARE(contents(inData(AlarmFiles::MessagesFile)), kMessages);
    QCOMPARE(contents(inData(AlarmFiles::TimesFile)), kTimes);
    QCOMPARE(contents(inData(AlarmFiles::KindsFile)), kKinds);
    // The originals stay; once the data folder has its own alarms, later starts leave them.
    QCOMPARE(contents(inHome(AlarmFiles::TimesFile)), kTimes);
    // Both sides now differ from the first copy and from each other, so a second copy would show
    // as "Old" in place of "Changed".
    put(inData(AlarmFiles::MessagesFile), "Changed\r\n");
    put(inHome(AlarmFiles::MessagesFile), "Old\r\n");
    AlarmFolder::Prepare(data(), home());
    QCOMPARE(contents(inData(AlarmFiles::MessagesFile)), QByteArray("Changed\r\n"));
}

void TestAlarmFolder::leavesADataFolderThatHoldsAlarms()
{
    putOldFiles();
    QVERIFY(QDir().mkpath(data()));
    // Any one of the three counts: an emptied list is three empty files, or one left alone.
    put(inData(AlarmFiles::KindsFile), QByteArray());
    AlarmFolder::Prepare(data(), home());
    QVERIFY(!QFile::exists(inData(AlarmFiles::MessagesFile)));
    QCOMPARE(contents(inData(AlarmFiles::KindsFile)), QByteArray());
}

void TestAlarmFolder::makesNoFilesWithoutOldOnes()
{
    AlarmFolder::Prepare(data(), home());
    // The folder is made even with nothing to copy, while the files are not.
    QVERIFY(QFileInfo(data()).isDir());
    QVERIFY(!AlarmFiles::AnyExists(data()));
}

void TestAlarmFolder::unreadableOldFilesAreNotHalfCopied()
{
    put(inHome(AlarmFiles::MessagesFile), kMessages);
    // A folder under the file's name cannot be opened as a file, even by root, whom file
    // permissions would not stop. The messages stay readable, so the failure comes with part of
    // the set available.
    QVERIFY(QDir().mkdir(inHome(AlarmFiles::TimesFile)));
    QCOMPARE(errorOf([this] { AlarmFolder::Prepare(data(), home()); }),
        QStringLiteral("Cannot open file ZVAlarmTimes.txt"));
    // A messages file left here alone would count as the data folder's own alarms, and later
    // starts would then never copy the rest.
    QVERIFY(!AlarmFiles::AnyExists(data()));
}

void TestAlarmFolder::folderThatCannotBeMade()
{
    putOldFiles();
    // Only the parent is made, as put() can create a file but not the folders above it.
    QVERIFY(QDir().mkpath(inHome(QStringLiteral(".local/share"))));
    put(data(), "a file where the folder goes");
    QCOMPARE(errorOf([this] { AlarmFolder::Prepare(data(), home()); }),
        QStringLiteral("Cannot create folder %1\n%1 is not a folder.").arg(data()));
}

// Lets the test table carry a SavePoint. It has to stand outside any namespace and ahead of the
// first use of the type as a column.
Q_DECLARE_METATYPE(SavePoint)

void TestAlarmFolder::copyCutShortIsMadeAgain_data()
{
    using Step = AlarmFileSave::SaveStep;
    QTest::addColumn<SavePoint>("point");
    // The fields are step, file index and bytes, with the index counted from 0: { Writing, 0, 1 }
    // stops in the first file at 1 byte, and index 2 below is the third file.
    QTest::newRow("the messages half copied") << SavePoint { Step::Writing, 0, 1 };
    QTest::newRow("all three written") << SavePoint { Step::Written, 2, 0 };
    QTest::newRow("the first renamed into place") << SavePoint { Step::Renamed, 0, 0 };
    QTest::newRow("all three renamed") << SavePoint { Step::Renamed, 2, 0 };
    QTest::newRow("committed") << SavePoint { Step::Committed, 0, 0 };
}

// The copy runs in a child process because SIGKILL ends the whole process at once, with no
// destructor to tidy up. The child's arguments are text, so the point is passed as three numbers,
// followed by the same folders that the second start is given.
void TestAlarmFolder::copyCutShortIsMadeAgain()
{
    QFETCH(SavePoint, point);
    putOldFiles();
    // The first start is killed in the middle of its copy.
    const ChildRun child
        = RunSaveChild({ QString::number(int(point.step)), QString::number(point.index),
            QString::number(point.bytes), QStringLiteral("copy"), data(), home(), records() });
    // Proves that the child did reach the chosen point. Had it ended normally, the checks below
    // would pass on an uninterrupted copy and show nothing.
    QCOMPARE(child.signal, SIGKILL);

    // The next start finds the copy whole, or undoes it and copies again: the alarms are there.
    AlarmFolder::Prepare(data(), home(), records());
    QCOMPARE(contents(inData(AlarmFiles::MessagesFile)), kMessages);
    QCOMPARE(contents(inData(AlarmFiles::TimesFile)), kTimes);
    QCOMPARE(contents(inData(AlarmFiles::KindsFile)), kKinds);
    // Hidden entries are counted too, so anything left over from the interrupted copy would make
    // this more than 3.
    QCOMPARE(
        QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    QCOMPARE(contents(inHome(AlarmFiles::MessagesFile)), kMessages);
}

void TestAlarmFolder::dataFolderNotTheUsersAloneIsRefused_data()
{
    QTest::addColumn<bool>("anotherUsers");
    // The %1 stays open here because the data folder's path changes with each row's root; the test
    // fills it in.
    QTest::addColumn<QString>("reason");
    QTest::newRow("others may write to it")
        << false << QStringLiteral("Other users may write to %1.");
    QTest::newRow("another user's") << true << QStringLiteral("%1 belongs to another user.");
}

void TestAlarmFolder::dataFolderNotTheUsersAloneIsRefused()
{
    QFETCH(bool, anotherUsers);
    QFETCH(QString, reason);
    putOldFiles();
    // A neighbour's folder at the data folder's place, with an alarm of theirs in it.
    QVERIFY(QDir().mkpath(data()));
    put(inData(AlarmFiles::MessagesFile), "Theirs\r\n");
    // Set explicitly, since the mode mkpath gives depends on the umask.
    QCOMPARE(::chmod(QFile::encodeName(data()).constData(), 0777), 0);
    if (anotherUsers) {
        // Takes the others' write permission away again, so that the owner is the only ground left
        // for refusing the folder.
        QCOMPARE(::chmod(QFile::encodeName(data()).constData(), 0755), 0);
        if (::chown(QFile::encodeName(data()).constData(), 65534, 65534) != 0)
            QSKIP("giving the folder to another user needs root");
    }
    QCOMPARE(errorOf([this] { AlarmFolder::Prepare(data(), home(), records()); }),
        QStringLiteral("Cannot create folder %1\n").arg(data()) + reason.arg(data()));
    // Nothing of the user's goes in.
    QCOMPARE(QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { AlarmFiles::MessagesFile });
    // The file must keep its content as well as its name: a copy over it would leave the listing
    // above unchanged.
    QCOMPARE(contents(inData(AlarmFiles::MessagesFile)), QByteArray("Theirs\r\n"));
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestAlarmFolder)
#include "tst_alarmfolder.moc"
