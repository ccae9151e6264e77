// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFileSave.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmRecord.h"
#include "pages/alarm/AlarmSaver.h"
#include "pages/alarm/AlarmStore.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/pages/alarm/SaveInterruption.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// In the order of the index that the save reports with its steps: 0 messages, 1 times, 2 kinds.
// The table of interrupted saves looks up the file named in the error by that index.
const QStringList kFiles
    = { AlarmFiles::MessagesFile, AlarmFiles::TimesFile, AlarmFiles::KindsFile };

// Each item ends at its first NUL, so an entry that contains one has to be built with an explicit
// length instead.
QStringList lines(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Follows a link at that name, as any plain open does. A failed QVERIFY here returns to the
// caller, which goes on, but the test is marked as failed. The bytes are on file once the function
// has returned, as the QFile closes then.
void put(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void fill(AlarmStore& store, int n, const QString& generation)
{
    FillGeneration(store, n, generation);
}

/// Saves three alarms of an "old" generation and returns the bytes of the three files.
std::array<QByteArray, 3> saveOldAlarms(AlarmStore& store)
{
    // The store keeps the old generation after the call; interruptedSaveLeavesOldOrNewFiles uses
    // it as the expected content.
    fill(store, 3, QStringLiteral("old"));
    store.SaveAlarmFiles();
    std::array<QByteArray, 3> old;
    for (int i = 0; i < 3; ++i)
        old[i] = contents(kFiles[i]);
    return old;
}

constexpr uid_t kNobody = 65534;

/// Whether the test's disk keeps links, FIFOs, owners and modes (not FAT or exFAT).
bool diskHasLinksAndModes()
{
    const QString kind = qEnvironmentVariable("ZELVANE_TEST_DISK_KIND");
    return kind != QLatin1String("vfat") && kind != QLatin1String("exfat");
}

/// Every entry of the current folder, hidden ones included, sorted.
QStringList allEntries()
{
    return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
}

mode_t modeOf(const QString& path)
{
    struct stat entry
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & 07777 : 0;
}

/// Saves alarms of a generation into the current folder as a user without root's powers who
/// owns the folder and the given files (root passes every permission check): nobody, in a child
/// process, when the test runs as root, with a folder of records of nobody's own apart from the
/// alarm folder. The save's error, empty when it saved; "<no child>" when none could be run.
QString saveUnprivileged(const QStringList& owned, int alarms, const QString& generation)
{
    const QTemporaryDir records;
    const bool root = ::geteuid() == 0;
    if (!records.isValid()
        || (root && ::chown(QFile::encodeName(records.path()).constData(), kNobody, kNobody) != 0))
        return QStringLiteral("<no child>");
    if (root) {
        if (::chown(".", kNobody, kNobody) != 0)
            return QStringLiteral("<no child>");
        for (const QString& name : owned) {
            if (::chown(QFile::encodeName(name).constData(), kNobody, kNobody) != 0)
                return QStringLiteral("<no child>");
        }
    }
    const ChildRun child
        = RunSaveChild({ QStringLiteral("unprivileged"), QString::number(alarms), generation },
            { QStringLiteral("XDG_STATE_HOME=") + records.path() });
    const bool ran = child.exited && child.exitCode == 0;
    // The folder back to the test.
    if (root && ::chown(".", 0, 0) != 0)
        return QStringLiteral("<no child>");
    return ran ? QString::fromUtf8(child.output) : QStringLiteral("<no child>");
}

} // namespace

// Lets a SavePoint travel through a test data column.
Q_DECLARE_METATYPE(SavePoint)

class TestAlarmFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void decodeLines_data();
    void decodeLines();
    void encodeLines_data();
    void encodeLines();
    void longMessagesAndOtherScriptsRoundTrip();
    void loadsEachFileThatExists();
    void unreadableFileLeavesTheStoreEmptyAndUnsaved_data();
    void unreadableFileLeavesTheStoreEmptyAndUnsaved();
    void ownLinkIsFollowed();
    void whatStandsInTheWayIsNamed_data();
    void whatStandsInTheWayIsNamed();
    void folderWhereNoFileCanBeCreated();
    void readOnlyFileIsNotReplaced();
    void writeFailureLeavesTheOldFiles();
    void interruptedSaveLeavesOldOrNewFiles_data();
    void interruptedSaveLeavesOldOrNewFiles();
    void cutShortWhereTheDiskGivesFilesAnotherOwner_data();
    void cutShortWhereTheDiskGivesFilesAnotherOwner();
    void noFileEverHasASecondName();
    void folderWhereOnlyTheThreeFilesMayBeWritten();
    void replacingKeepsLinksAndModesWithinTheUmask();
    void linksOfOtherUsersAreNeverFollowed_data();
    void linksOfOtherUsersAreNeverFollowed();
    void filesTheProgramDidNotMakeAreLeftAlone_data();
    void filesTheProgramDidNotMakeAreLeftAlone();
    void boundsOfWhatAStoreHolds();
    void timesReadWhateverLocaleWroteThem_data();
    void timesReadWhateverLocaleWroteThem();
    void filesWithoutARecordAreReadInTheFirstLocaleThatFits_data();
    void filesWithoutARecordAreReadInTheFirstLocaleThatFits();
    void saverWritesTheNewestSnapshotInOrder();
    void backgroundFailureStandsUntilALaterSave();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    /// A folder for the records apart from the disk under test, which may have no modes.
    std::unique_ptr<QTemporaryDir> m_records;
    QString m_previousDir;
};

void TestAlarmFiles::init()
{
    // ZELVANE_TEST_DISK: a folder on a disk of another kind (FAT, exFAT) to run in.
    const QString disk = qEnvironmentVariable("ZELVANE_TEST_DISK");
    m_dir = disk.isEmpty() ? std::make_unique<QTemporaryDir>()
                           : std::make_unique<QTemporaryDir>(disk + QStringLiteral("/t-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_records = std::make_unique<QTemporaryDir>();
    QVERIFY(m_records->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestAlarmFiles::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
    m_records.reset();
}

void TestAlarmFiles::decodeLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << lines({ "a", "b" });
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << lines({ "a", "b" });
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << lines({ "a", "b" });
    QTest::newRow("mixed, LF CR is two ends")
        << QByteArray("a\n\rb\r\nc") << lines({ "a", "", "b", "c" });
    QTest::newRow("no end after the last line") << QByteArray("a\r\nb") << lines({ "a", "b" });
    QTest::newRow("empty file") << QByteArray() << QStringList {};
    QTest::newRow("empty lines are entries")
        << QByteArray("\r\n\r\nx\r\n") << lines({ "", "", "x" });
    QTest::newRow("a NUL ends the text")
        << QByteArray("a\r\nb\0c\r\nd\r\n", 11) << lines({ "a", "b" });
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac\r\n")
                           << QStringList { QStringLiteral("Café €") };
    QTest::newRow("not UTF-8: Windows-1252")
        << QByteArray("Caf\xe9\r\nna\xefve\r\n5 \x80 \x96 \x93ok\x94 \x85\r\n")
        << QStringList { QStringLiteral("Café"), QStringLiteral("naïve"),
               QStringLiteral("5 € – “ok” …") };
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252.
    QTest::newRow("Windows-1252's unassigned bytes: Latin-1")
        << QByteArray("\x81\x8d\x8f\x90\x9d\x9f\r\n")
        << QStringList { QStringLiteral("\u0081\u008D\u008F\u0090\u009D\u0178") };
    QTest::newRow("one line not UTF-8 leaves the UTF-8 lines intact")
        << QByteArray("Caf\xc3\xa9 call\r\nna\xefve\r\n\xe2\x82\xac\r\n")
        << QStringList { QStringLiteral("Café call"), QStringLiteral("naïve"),
               QStringLiteral("€") };
    QTest::newRow("U+FEFF after the first line is text") << QByteArray(
        "a\r\n\xef\xbb\xbf"
        "b\r\n") << QStringList { QStringLiteral("a"), QStringLiteral("\uFEFFb") };
    QTest::newRow("a UTF-8 byte-order mark is not text") << QByteArray("\xef\xbb\xbf"
                                                                       "a\r\n")
                                                         << lines({ "a" });
}

void TestAlarmFiles::decodeLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(AlarmFiles::DecodeLines(bytes), lines);
}

void TestAlarmFiles::encodeLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CR LF after every line") << lines({ "a", "b" }) << QByteArray("a\r\nb\r\n");
    QTest::newRow("no entries: no bytes") << QStringList {} << QByteArray();
    QTest::newRow("empty entries") << lines({ "", "" }) << QByteArray("\r\n\r\n");
    QTest::newRow("UTF-8") << QStringList { QStringLiteral("Café") }
                           << QByteArray("Caf\xc3\xa9\r\n");
    // Each CR, LF or NUL becomes one space, so CR LF leaves two. Written as they are, a break
    // would split the entry in two and shift it against the other lists, and a NUL would end the
    // text at the next load.
    QTest::newRow("a line break inside an entry stays on its line") << QStringList {
        QStringLiteral("a\r\nb"), QStringLiteral("c\nd"), QString::fromUtf16(u"e\0f", 3)
    } << QByteArray("a  b\r\nc d\r\ne f\r\n");
    // Reading drops one byte-order mark at the start of a file, so one is written in front of
    // a first entry that starts with U+FEFF; U+FEFF elsewhere is plain text.
    QTest::newRow("first entry starting with U+FEFF")
        << QStringList { QStringLiteral("\uFEFFa"), QStringLiteral("\uFEFFb") }
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                      "a\r\n\xef\xbb\xbf"
                      "b\r\n");
}

void TestAlarmFiles::encodeLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    QCOMPARE(AlarmFiles::EncodeLines(lines), bytes);
}

void TestAlarmFiles::longMessagesAndOtherScriptsRoundTrip()
{
    AlarmStore store;
    const QString longMessage
        = QString(5000, QLatin1Char('x')) + QStringLiteral("ž") + QString(5000, QChar(0x4E2D));
    store.Append(longMessage, 46377.5, AlarmStore::OneDateKind);
    store.Append(QStringLiteral("<b>x</b> 😀"), 46378, AlarmStore::EveryDayKind);
    store.SaveAlarmFiles();
    AlarmStore loaded;
    loaded.LoadAlarmFiles();
    QCOMPARE(loaded.AlarmMessages(), store.AlarmMessages());
    QCOMPARE(loaded.Message(0).size(), 10001);
    QCOMPARE(loaded.AlarmTimes(), store.AlarmTimes());
    QCOMPARE(loaded.AlarmKinds(), store.AlarmKinds());
}

void TestAlarmFiles::loadsEachFileThatExists()
{
    AlarmStore store;
    store.LoadAlarmFiles();
    QVERIFY(store.AlarmMessages().isEmpty() && store.AlarmTimes().isEmpty());

    // Lists of different lengths load as they stand; a missing file leaves its list empty.
    put(AlarmFiles::MessagesFile, "one\r\ntwo\r\nthree");
    put(AlarmFiles::TimesFile, "21 Dec 2026 07:30:00\n");
    store.LoadAlarmFiles();
    QCOMPARE(store.AlarmMessages(), (lines({ "one", "two", "three" })));
    QCOMPARE(store.AlarmTimes(), lines({ "21 Dec 2026 07:30:00" }));
    QVERIFY(store.AlarmKinds().isEmpty());
    QCOMPARE(errorOf([&] { store.Kind(0); }), QStringLiteral("List index out of bounds"));
    QCOMPARE(errorOf([&] { store.Time(1); }), QStringLiteral("List index out of bounds"));

    // Closing writes the lists back as they are, with CR LF, an empty list as an empty file.
    store.SaveAlarmFiles();
    QCOMPARE(contents(AlarmFiles::MessagesFile), QByteArray("one\r\ntwo\r\nthree\r\n"));
    QCOMPARE(contents(AlarmFiles::TimesFile), QByteArray("21 Dec 2026 07:30:00\r\n"));
    QCOMPARE(contents(AlarmFiles::KindsFile), QByteArray());
}

namespace {
/// What stands in the times file's place.
enum class InThePlace { Folder, Fifo, LargerThanTheCap, AnotherUsersLink };
} // namespace

void TestAlarmFiles::unreadableFileLeavesTheStoreEmptyAndUnsaved_data()
{
    QTest::addColumn<int>("inThePlace");
    QTest::newRow("a folder") << int(InThePlace::Folder);
    QTest::newRow("a FIFO: refused without waiting for a writer") << int(InThePlace::Fifo);
    QTest::newRow("a file over 16 MiB") << int(InThePlace::LargerThanTheCap);
    QTest::newRow("another user's link") << int(InThePlace::AnotherUsersLink);
}

void TestAlarmFiles::unreadableFileLeavesTheStoreEmptyAndUnsaved()
{
    QFETCH(int, inThePlace);
    // FAT has no FIFOs, links or owners, and no sparse files to grow a file with.
    if (!diskHasLinksAndModes() && inThePlace != int(InThePlace::Folder))
        QSKIP("this disk has no FIFOs, links or sparse files");
    put(AlarmFiles::MessagesFile, "one\r\n");
    put(AlarmFiles::KindsFile, "Date\r\n");
    const QByteArray times = QFile::encodeName(AlarmFiles::TimesFile);
    switch (static_cast<InThePlace>(inThePlace)) {
    case InThePlace::Folder:
        QVERIFY(QDir().mkdir(AlarmFiles::TimesFile));
        break;
    case InThePlace::Fifo:
        QCOMPARE(::mkfifo(times.constData(), 0600), 0);
        break;
    case InThePlace::LargerThanTheCap: {
        // Sparse: the size without the disk space.
        QFile file(AlarmFiles::TimesFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(AlarmFiles::MaxFileBytes + 1));
        break;
    }
    case InThePlace::AnotherUsersLink:
        put(QStringLiteral("target"), "21 Dec 2026 07:30:00\r\n");
        QVERIFY(QFile::link(QStringLiteral("target"), AlarmFiles::TimesFile));
        if (::lchown(times.constData(), 65534, 65534) != 0)
            QSKIP("giving the link to another user needs root");
        break;
    }
    AlarmStore store;
    QCOMPARE(errorOf([&] { store.LoadAlarmFiles(); }),
        QStringLiteral("Cannot open file ZVAlarmTimes.txt"));
    QVERIFY(store.AlarmMessages().isEmpty());
    QVERIFY(store.AlarmTimes().isEmpty() && store.AlarmKinds().isEmpty());
    QVERIFY(!store.SavesAllowed());

    // The run's alarms are not written over the ones that could not be read, and not in
    // silence: the first save of a change says why, once.
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }), QString());
    store.Append(QStringLiteral("new"), 46377, AlarmStore::OneDateKind);
    QVERIFY(store.UnsavedChanges());
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }),
        QStringLiteral("The alarms of this run cannot be saved: ZVAlarmTimes.txt could not be read "
                       "at start."));
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }), QString());
    QCOMPARE(contents(AlarmFiles::MessagesFile), QByteArray("one\r\n"));
    QCOMPARE(contents(AlarmFiles::KindsFile), QByteArray("Date\r\n"));
}

void TestAlarmFiles::ownLinkIsFollowed()
{
    if (!diskHasLinksAndModes())
        QSKIP("this disk has no links");
    QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
    put(QStringLiteral("elsewhere/times"), "21 Dec 2026 07:30:00\r\n");
    QVERIFY(QFile::link(QStringLiteral("elsewhere/times"), AlarmFiles::TimesFile));
    // A link to nothing is no file, as a missing one.
    QVERIFY(QFile::link(QStringLiteral("elsewhere/none"), AlarmFiles::KindsFile));
    AlarmStore store;
    QCOMPARE(errorOf([&] { store.LoadAlarmFiles(); }), QString());
    QCOMPARE(store.AlarmTimes(), QStringList { QStringLiteral("21 Dec 2026 07:30:00") });
    QVERIFY(store.AlarmKinds().isEmpty());
    QVERIFY(store.SavesAllowed());
}

namespace {
/// What stands at a name a save uses.
enum class InTheWay { Folder, Fifo, LinkLoop, AnotherUsersLink };
} // namespace

void TestAlarmFiles::whatStandsInTheWayIsNamed_data()
{
    QTest::addColumn<int>("inTheWay");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder at the times' name")
        << int(InTheWay::Folder) << QStringLiteral("%1 is a folder.");
    QTest::newRow("a FIFO at the times' name")
        << int(InTheWay::Fifo) << QStringLiteral("%1 is not a regular file.");
    QTest::newRow("a link to itself")
        << int(InTheWay::LinkLoop) << QStringLiteral("%1 leads through too many links.");
    QTest::newRow("another user's link")
        << int(InTheWay::AnotherUsersLink)
        << QStringLiteral("%1 is a link of another user's; it is not followed.");
}

void TestAlarmFiles::whatStandsInTheWayIsNamed()
{
    QFETCH(int, inTheWay);
    QFETCH(QString, reason);
    if (!diskHasLinksAndModes() && inTheWay != int(InTheWay::Folder))
        QSKIP("this disk has no links, FIFOs or owners");
    AlarmStore store;
    const std::array<QByteArray, 3> old = saveOldAlarms(store);
    const QByteArray times = QFile::encodeName(AlarmFiles::TimesFile);
    QVERIFY(QFile::remove(AlarmFiles::TimesFile));
    switch (static_cast<InTheWay>(inTheWay)) {
    case InTheWay::Folder:
        QVERIFY(QDir().mkdir(AlarmFiles::TimesFile));
        break;
    case InTheWay::Fifo:
        QCOMPARE(::mkfifo(times.constData(), 0600), 0);
        break;
    case InTheWay::LinkLoop:
        QVERIFY(QFile::link(AlarmFiles::TimesFile, AlarmFiles::TimesFile));
        break;
    case InTheWay::AnotherUsersLink:
        put(QStringLiteral("victim"), "the victim's own\r\n");
        QVERIFY(QFile::link(QStringLiteral("victim"), AlarmFiles::TimesFile));
        if (::lchown(times.constData(), kNobody, kNobody) != 0)
            QSKIP("giving the link to another user needs root");
        break;
    }
    fill(store, 2, QStringLiteral("new"));
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }),
        QStringLiteral("Cannot create file ZVAlarmTimes.txt\n")
            + reason.arg(QDir::current().absoluteFilePath(AlarmFiles::TimesFile)));
    // Nothing replaced, and no side file left.
    QCOMPARE(contents(AlarmFiles::MessagesFile), old[0]);
    QCOMPARE(contents(AlarmFiles::KindsFile), old[2]);
    if (inTheWay == int(InTheWay::AnotherUsersLink))
        QCOMPARE(contents(QStringLiteral("victim")), QByteArray("the victim's own\r\n"));
    QCOMPARE(allEntries().size(), inTheWay == int(InTheWay::AnotherUsersLink) ? 4 : 3);

    // Once the name is free again, a save writes all three.
    if (inTheWay == int(InTheWay::Folder))
        QVERIFY(QDir().rmdir(AlarmFiles::TimesFile));
    else
        QVERIFY(QFile::remove(AlarmFiles::TimesFile));
    store.SaveAlarmFiles();
    for (const QString& name : kFiles)
        QCOMPARE(AlarmFiles::DecodeLines(contents(name)).size(), 2);
}

void TestAlarmFiles::folderWhereNoFileCanBeCreated()
{
    // No user, root included, creates a file there.
    const QString folder = QStringLiteral("/proc/self");
    AlarmStore store;
    // Nothing to save and no file to replace: nothing is lost, nothing raised.
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(folder); }), QString());
    // An alarm that cannot be saved is a failed save as ever, with a line that says why.
    store.Append(QStringLiteral("lost"), 46377, AlarmStore::OneDateKind);
    const QStringList error
        = errorOf([&] { store.SaveAlarmFiles(folder); }).split(QLatin1Char('\n'));
    QCOMPARE(error.size(), 2);
    QCOMPARE(error[0], QStringLiteral("Cannot create file ZVAlarms.txt"));
}

void TestAlarmFiles::readOnlyFileIsNotReplaced()
{
    if (!diskHasLinksAndModes())
        QSKIP("this disk has no modes");
    put(AlarmFiles::MessagesFile, "kept\r\n");
    QVERIFY(QFile::setPermissions(AlarmFiles::MessagesFile,
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString refused
        = QStringLiteral("Cannot create file ZVAlarms.txt\n%1 may not be written to.")
              .arg(QDir::current().absoluteFilePath(AlarmFiles::MessagesFile));
    QCOMPARE(saveUnprivileged({ AlarmFiles::MessagesFile }, 1, QStringLiteral("new")), refused);
    QCOMPARE(contents(AlarmFiles::MessagesFile), QByteArray("kept\r\n"));
    QVERIFY(!QFile::exists(AlarmFiles::TimesFile));
}

void TestAlarmFiles::writeFailureLeavesTheOldFiles()
{
    AlarmStore store;
    const std::array<QByteArray, 3> old = saveOldAlarms(store);

    // Files of this process may grow to 12 KiB: the messages fit, the times do not, as on a
    // disk that fills up during the save.
    fill(store, 700, QStringLiteral("n"));
    QVERIFY(AlarmFiles::EncodeLines(store.AlarmMessages()).size() < 12288);
    QVERIFY(AlarmFiles::EncodeLines(store.AlarmTimes()).size() > 12288);
    rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 12288;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString error = errorOf([&] { store.SaveAlarmFiles(); });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(error,
        QStringLiteral("Cannot create file ZVAlarmTimes.txt\n%1: File too large")
            .arg(QDir::current().absoluteFilePath(AlarmFiles::TimesFile)));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(contents(kFiles[i]), old[i]);
    QCOMPARE(allEntries().size(), 3);
}

void TestAlarmFiles::interruptedSaveLeavesOldOrNewFiles_data()
{
    using Step = AlarmFileSave::SaveStep;
    QTest::addColumn<SavePoint>("point");
    QTest::addColumn<bool>("kill");
    QTest::addColumn<bool>("newFiles");
    QTest::addColumn<QString>("error");
    const struct
    {
        const char* name;
        SavePoint point;
    } points[] = {
        { "messages half written", { Step::Writing, 0, 65536 } },
        { "messages written", { Step::Written, 0, 0 } },
        { "times half written", { Step::Writing, 1, 65536 } },
        { "times written", { Step::Written, 1, 0 } },
        { "all written", { Step::Written, 2, 0 } },
        { "messages kept under a second name", { Step::BackedUp, 0, 0 } },
        { "all kept under a second name", { Step::BackedUp, 2, 0 } },
        { "marker down", { Step::Marked, 0, 0 } },
        { "about to rename the messages", { Step::Renaming, 0, 0 } },
        { "messages renamed", { Step::Renamed, 0, 0 } },
        { "times renamed", { Step::Renamed, 1, 0 } },
        { "all renamed", { Step::Renamed, 2, 0 } },
        { "committed", { Step::Committed, 0, 0 } },
        { "first second name removed", { Step::Cleaned, 0, 0 } },
        { "last second name removed", { Step::Cleaned, 2, 0 } },
    };
    for (const auto& row : points) {
        const bool committed = row.point.step == Step::Committed || row.point.step == Step::Cleaned;
        // The step's own failure is the save's.
        const QString failure = committed ? QString() : QStringLiteral("injected");
        QTest::addRow("fail: %s", row.name) << row.point << false << committed << failure;
        QTest::addRow("kill: %s", row.name) << row.point << true << committed << QString();
    }
}

void TestAlarmFiles::interruptedSaveLeavesOldOrNewFiles()
{
    QFETCH(SavePoint, point);
    QFETCH(bool, kill);
    QFETCH(bool, newFiles);
    QFETCH(QString, error);
    AlarmStore store;
    saveOldAlarms(store);
    const QStringList oldMessages = store.AlarmMessages();
    AlarmStore fresh;
    FillInterruptedSave(fresh);

    if (kill) {
        const ChildRun child = RunSaveChild({ QString::number(int(point.step)),
            QString::number(point.index), QString::number(point.bytes) });
        // The child died by the signal it raises at the kill point inside the save.
        QCOMPARE(child.signal, SIGKILL);
    } else {
        QCOMPARE(errorOf([&] {
            fresh.SaveAlarmFiles({}, [&](AlarmFileSave::SaveStep step, int index, qint64 written) {
                if (point.reachedBy(step, index, written))
                    throw AppError(QStringLiteral("injected"));
            });
        }),
            error);
    }

    // The next start finds the three old files or the three new ones, and nothing beside them.
    AlarmStore loaded;
    QCOMPARE(errorOf([&] { loaded.LoadAlarmFiles(); }), QString());
    const AlarmStore& expected = newFiles ? fresh : store;
    QCOMPARE(loaded.AlarmMessages(), newFiles ? fresh.AlarmMessages() : oldMessages);
    QCOMPARE(loaded.AlarmTimes(), expected.AlarmTimes());
    QCOMPARE(loaded.AlarmKinds(), expected.AlarmKinds());
    QCOMPARE(allEntries(),
        (QStringList { AlarmFiles::MessagesFile, AlarmFiles::KindsFile, AlarmFiles::TimesFile }));

    // And the next save replaces them as ever.
    fill(store, 5, QStringLiteral("next"));
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }), QString());
    for (const QString& name : kFiles)
        QCOMPARE(AlarmFiles::DecodeLines(contents(name)).size(), 5);
}

void TestAlarmFiles::cutShortWhereTheDiskGivesFilesAnotherOwner_data()
{
    using Step = AlarmFileSave::SaveStep;
    QTest::addColumn<SavePoint>("point");
    QTest::addColumn<bool>("newFiles");
    QTest::newRow("the messages renamed") << SavePoint { Step::Renamed, 0, 0 } << false;
    QTest::newRow("committed") << SavePoint { Step::Committed, 0, 0 } << true;
}

void TestAlarmFiles::cutShortWhereTheDiskGivesFilesAnotherOwner()
{
    QFETCH(SavePoint, point);
    QFETCH(bool, newFiles);
    if (!diskHasLinksAndModes())
        QSKIP("this disk has no owners to give the files to");
    // A FAT stick mounted for another user, or with no uid= at all, shows every file and folder
    // as that user's, the side files of a save of this user's included.
    AlarmStore store;
    saveOldAlarms(store);
    const QStringList oldMessages = store.AlarmMessages();
    AlarmStore fresh;
    FillInterruptedSave(fresh);
    const ChildRun child = RunSaveChild({ QString::number(int(point.step)),
        QString::number(point.index), QString::number(point.bytes) });
    QCOMPARE(child.signal, SIGKILL);
    const QStringList entries = allEntries() << QStringLiteral(".");
    for (const QString& name : entries) {
        if (::lchown(QFile::encodeName(name).constData(), kNobody, kNobody) != 0)
            QSKIP("giving the files to another user needs root");
    }
    AlarmStore loaded;
    QCOMPARE(errorOf([&] { loaded.LoadAlarmFiles(); }), QString());
    QCOMPARE(loaded.AlarmMessages(), newFiles ? fresh.AlarmMessages() : oldMessages);
    QCOMPARE(loaded.AlarmTimes(), newFiles ? fresh.AlarmTimes() : store.AlarmTimes());
    QCOMPARE(allEntries(),
        (QStringList { AlarmFiles::MessagesFile, AlarmFiles::KindsFile, AlarmFiles::TimesFile }));
    QCOMPARE(::lchown(".", 0, 0), 0);
}

void TestAlarmFiles::noFileEverHasASecondName()
{
    // A disk without hard links (FAT, exFAT, some network shares) takes no save that needs one.
    AlarmStore store;
    saveOldAlarms(store);
    AlarmStore fresh;
    FillInterruptedSave(fresh);
    int looked = 0;
    QCOMPARE(errorOf([&] {
        fresh.SaveAlarmFiles({}, [&](AlarmFileSave::SaveStep, int, qint64) {
            for (const QString& name : allEntries()) {
                struct stat entry
                {
                };
                if (::lstat(QFile::encodeName(name).constData(), &entry) == 0
                    && entry.st_nlink != 1)
                    throw AppError(name + QStringLiteral(" has a second name"));
            }
            ++looked;
        });
    }),
        QString());
    QVERIFY(looked > 10);
}

void TestAlarmFiles::folderWhereOnlyTheThreeFilesMayBeWritten()
{
    if (!diskHasLinksAndModes())
        QSKIP("this disk has no modes");
    AlarmStore store;
    saveOldAlarms(store);
    // Read-only after the files were made: they may be written, no file may be made there.
    QCOMPARE(::chmod(".", 0555), 0);
    const QString inPlace = saveUnprivileged(kFiles, 2, QStringLiteral("in place"));
    QCOMPARE(::chmod(".", 0755), 0);
    QCOMPARE(inPlace, QString());
    AlarmStore expected;
    fill(expected, 2, QStringLiteral("in place"));
    AlarmStore loaded;
    loaded.LoadAlarmFiles();
    QCOMPARE(loaded.AlarmMessages(), expected.AlarmMessages());
    QCOMPARE(loaded.AlarmTimes(), expected.AlarmTimes());
    QCOMPARE(loaded.AlarmKinds(), expected.AlarmKinds());
    QCOMPARE(allEntries(),
        (QStringList { AlarmFiles::MessagesFile, AlarmFiles::KindsFile, AlarmFiles::TimesFile }));

    // Where one of them is missing, it cannot be made: the save says so and writes none.
    QVERIFY(QFile::remove(AlarmFiles::KindsFile));
    const QByteArray messages = contents(AlarmFiles::MessagesFile);
    QCOMPARE(::chmod(".", 0555), 0);
    const QString missing = saveUnprivileged(
        { AlarmFiles::MessagesFile, AlarmFiles::TimesFile }, 3, QStringLiteral("lost"));
    QCOMPARE(::chmod(".", 0755), 0);
    QCOMPARE(missing,
        QStringLiteral("Cannot create file ZVAlarmSet.txt\nThe folder %1 lets no file be made, and "
                       "ZVAlarmSet.txt is not there to be rewritten.")
            .arg(QDir::currentPath()));
    QCOMPARE(contents(AlarmFiles::MessagesFile), messages);
}

void TestAlarmFiles::replacingKeepsLinksAndModesWithinTheUmask()
{
    if (!diskHasLinksAndModes())
        QSKIP("this disk has no links or modes");
    QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
    put(QStringLiteral("elsewhere/alarms"), "old\r\n");
    QVERIFY(QFile::link(QStringLiteral("elsewhere/alarms"), AlarmFiles::MessagesFile));
    put(AlarmFiles::TimesFile, "x\r\n");
    QCOMPARE(::chmod(QFile::encodeName(AlarmFiles::TimesFile).constData(), 0600), 0);
    // A file others may write, as another program may have left it.
    put(AlarmFiles::KindsFile, "y\r\n");
    QCOMPARE(::chmod(QFile::encodeName(AlarmFiles::KindsFile).constData(), 0666), 0);

    const mode_t umask = ::umask(022);
    AlarmStore store;
    fill(store, 1, QStringLiteral("new"));
    const QString error = errorOf([&] { store.SaveAlarmFiles(); });
    ::umask(umask);
    QCOMPARE(error, QString());
    QVERIFY(QFileInfo(AlarmFiles::MessagesFile).isSymLink());
    QCOMPARE(contents(QStringLiteral("elsewhere/alarms")), QByteArray("new alarm 0\r\n"));
    QCOMPARE(modeOf(AlarmFiles::TimesFile), mode_t(0600));
    QCOMPARE(modeOf(AlarmFiles::KindsFile), mode_t(0644));

    // New files take what the umask leaves.
    for (const QString& name : kFiles)
        QVERIFY(QFile::remove(name));
    ::umask(077);
    const QString second = errorOf([&] { store.SaveAlarmFiles(); });
    ::umask(umask);
    QCOMPARE(second, QString());
    for (const QString& name : kFiles)
        QCOMPARE(modeOf(name), mode_t(0600));
}

void TestAlarmFiles::linksOfOtherUsersAreNeverFollowed_data()
{
    QTest::addColumn<bool>("reading");
    QTest::newRow("saving") << false;
    QTest::newRow("reading") << true;
}

void TestAlarmFiles::linksOfOtherUsersAreNeverFollowed()
{
    QFETCH(bool, reading);
    if (!diskHasLinksAndModes())
        QSKIP("this disk has no links");
    // The user's own link to a link in a shared folder, which another user turned onto a file of
    // the user's: the second link of the chain is not the user's.
    put(QStringLiteral("victim"), "the victim's own\r\n");
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    QVERIFY(QFile::link(QDir::current().absoluteFilePath(QStringLiteral("victim")),
        QStringLiteral("shared/turned")));
    QVERIFY(QFile::link(QStringLiteral("shared/turned"), AlarmFiles::MessagesFile));
    if (::lchown("shared/turned", kNobody, kNobody) != 0)
        QSKIP("giving the link to another user needs root");
    AlarmStore store;
    if (reading) {
        QCOMPARE(errorOf([&] { store.LoadAlarmFiles(); }),
            QStringLiteral("Cannot open file ZVAlarms.txt"));
    } else {
        fill(store, 1, QStringLiteral("new"));
        QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }),
            QStringLiteral("Cannot create file ZVAlarms.txt\n%1 is a link of another user's; it "
                           "is not followed.")
                .arg(QDir::current().absoluteFilePath(QStringLiteral("shared/turned"))));
    }
    QCOMPARE(contents(QStringLiteral("victim")), QByteArray("the victim's own\r\n"));
    // Root's links are the system's own, and followed.
    QCOMPARE(::lchown("shared/turned", 0, 0), 0);
    if (reading) {
        QCOMPARE(errorOf([&] { store.LoadAlarmFiles(); }), QString());
        QCOMPARE(store.AlarmMessages(), QStringList { QStringLiteral("the victim's own") });
    }
}

namespace {
/// What a neighbour or the user left beside the alarm files, under names a save of an earlier
/// version used.
enum class LeftBeside {
    OwnOldCopy,
    OnlyAnOldCopy,
    MarkerFile,
    MarkerFolder,
    MarkerLink,
    OldFolder,
    NewFile
};
} // namespace

void TestAlarmFiles::filesTheProgramDidNotMakeAreLeftAlone_data()
{
    QTest::addColumn<int>("left");
    QTest::newRow("the user's own ZVAlarms.txt.old") << int(LeftBeside::OwnOldCopy);
    QTest::newRow("ZVAlarms.txt.old alone") << int(LeftBeside::OnlyAnOldCopy);
    QTest::newRow("a file at the marker's name") << int(LeftBeside::MarkerFile);
    QTest::newRow("a folder at the marker's name") << int(LeftBeside::MarkerFolder);
    QTest::newRow("a link at the marker's name") << int(LeftBeside::MarkerLink);
    QTest::newRow("a folder ZVAlarmSet.txt.old") << int(LeftBeside::OldFolder);
    QTest::newRow("a file at a side name of the pattern") << int(LeftBeside::NewFile);
}

void TestAlarmFiles::filesTheProgramDidNotMakeAreLeftAlone()
{
    QFETCH(int, left);
    const auto kind = static_cast<LeftBeside>(left);
    if (kind == LeftBeside::MarkerLink && !diskHasLinksAndModes())
        QSKIP("this disk has no links");
    AlarmStore store;
    if (kind != LeftBeside::OnlyAnOldCopy)
        saveOldAlarms(store);
    const QString oldCopy = AlarmFiles::MessagesFile + QStringLiteral(".old");
    const QString marker = AlarmFiles::MessagesFile + QStringLiteral(".saving");
    QString name;
    switch (kind) {
    case LeftBeside::OwnOldCopy:
    case LeftBeside::OnlyAnOldCopy:
        name = oldCopy;
        put(name, "mine\r\n");
        break;
    case LeftBeside::MarkerFile:
        name = marker;
        put(name, "000\n");
        break;
    case LeftBeside::MarkerFolder:
        name = marker;
        QVERIFY(QDir().mkdir(name));
        break;
    case LeftBeside::MarkerLink:
        name = marker;
        put(QStringLiteral("victim"), "the victim's own\r\n");
        QVERIFY(QFile::link(QStringLiteral("victim"), name));
        break;
    case LeftBeside::OldFolder:
        name = AlarmFiles::KindsFile + QStringLiteral(".old");
        QVERIFY(QDir().mkdir(name));
        break;
    case LeftBeside::NewFile:
        name = QStringLiteral(".ZVAlarms.txt.0123456789abcdef.new");
        put(name, "mine\r\n");
        break;
    }
    const QStringList before = allEntries();
    const QByteArray leftBytes = contents(name);

    // A start loads the three files as they are, or none.
    AlarmStore loaded;
    QCOMPARE(errorOf([&] { loaded.LoadAlarmFiles(); }), QString());
    QCOMPARE(loaded.MessageCount(), kind == LeftBeside::OnlyAnOldCopy ? 0 : 3);
    QCOMPARE(allEntries(), before);
    // A save replaces the three and nothing else.
    fill(loaded, 2, QStringLiteral("new"));
    QCOMPARE(errorOf([&] { loaded.SaveAlarmFiles(); }), QString());
    for (const QString& file : kFiles)
        QCOMPARE(AlarmFiles::DecodeLines(contents(file)).size(), 2);
    QStringList after = before;
    for (const QString& file : kFiles) {
        if (!after.contains(file))
            after << file;
    }
    after.sort(Qt::CaseInsensitive);
    QCOMPARE(allEntries(), after);
    QCOMPARE(contents(name), leftBytes);
    if (kind == LeftBeside::MarkerLink) {
        QVERIFY(QFileInfo(name).isSymLink());
        QCOMPARE(contents(QStringLiteral("victim")), QByteArray("the victim's own\r\n"));
    }
}

void TestAlarmFiles::boundsOfWhatAStoreHolds()
{
    // A set past the most alarms a start reads is refused, and changes nothing.
    AlarmStore store;
    const QStringList many(AlarmFiles::MaxAlarms, QStringLiteral("x"));
    store.SetLists(many, {}, {});
    const QString tooMany
        = QStringLiteral("No more alarms can be set: Zelvane keeps up to 100,000 alarms.");
    QCOMPARE(errorOf([&] {
        store.InsertAtTop(QStringLiteral("one more"), 46377, AlarmStore::OneDateKind);
    }),
        tooMany);
    QCOMPARE(
        errorOf([&] { store.Append(QStringLiteral("one more"), 46377, AlarmStore::OneDateKind); }),
        tooMany);
    QCOMPARE(store.MessageCount(), int(AlarmFiles::MaxAlarms));
    QVERIFY(store.AlarmTimes().isEmpty());
    QCOMPARE(store.ChangeCount(), 0u);

    // A message that would take the messages' file past its bytes, counted as UTF-8.
    store.SetLists({ QString(8 * 1024 * 1024, QChar(0x00E9)) }, { QStringLiteral("t") }, {});
    QCOMPARE(
        errorOf([&] { store.InsertAtTop(QStringLiteral("é"), 46377, AlarmStore::OneDateKind); }),
        QStringLiteral("The alarm cannot be set: its message would take the alarm files past the "
                       "16 MiB that Zelvane reads."));
    QCOMPARE(store.MessageCount(), 1);
    // Below the bound, both go in, and what is saved loads again.
    store.SetLists({ QString(4 * 1024 * 1024, QChar(0x00E9)) }, {}, {});
    store.InsertAtTop(QStringLiteral("é"), 46377, AlarmStore::OneDateKind);
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }), QString());
    AlarmStore loaded;
    QCOMPARE(errorOf([&] { loaded.LoadAlarmFiles(); }), QString());
    QCOMPARE(loaded.MessageCount(), 2);

    // The save itself never writes what a start would refuse, whatever the lists hold.
    store.SetLists(QStringList(AlarmFiles::MaxAlarms + 1, QString()), {}, {});
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }),
        QStringLiteral("Cannot create file ZVAlarms.txt\nZVAlarms.txt would hold more than a start "
                       "reads: 100,000 lines or 16 MiB."));
    QCOMPARE(AlarmFiles::DecodeLines(contents(AlarmFiles::MessagesFile)).size(), 2);
}

namespace {

/// Moments whose text alone is ambiguous across locales: 3 April read as 4 March, a date with no
/// time, the last second of a day.
const QList<TDateTime> kMoments = { EncodeDateTime(QDate(2027, 4, 3), QTime(10, 5, 7)),
    EncodeDateTime(QDate(2026, 12, 21), QTime(0, 0)),
    EncodeDateTime(QDate(2027, 1, 1), QTime(23, 59, 59)) };

/// Saves kMoments from a store in locale, and returns the folder of the records.
void saveMomentsIn(const QString& locale, const QString& records)
{
    AlarmStore store { QLocale(locale) };
    store.SetRecordFolder(records);
    for (const TDateTime moment : kMoments)
        store.Append(QStringLiteral("at %1").arg(moment), moment, AlarmStore::OneDateKind);
    store.SaveAlarmFiles();
}

QList<TDateTime> momentsReadIn(const QString& locale, const QString& records)
{
    AlarmStore store { QLocale(locale) };
    store.SetRecordFolder(records);
    store.LoadAlarmFiles();
    QList<TDateTime> moments;
    for (int i = 0; i < store.AlarmTimes().size(); ++i)
        moments << store.TimeValue(i);
    return moments;
}

const QStringList kLocaleNames
    = { QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("en_GB"),
          QStringLiteral("de_DE"), QStringLiteral("fr_FR"), QStringLiteral("es_ES") };

} // namespace

void TestAlarmFiles::timesReadWhateverLocaleWroteThem_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    for (const QString& written : kLocaleNames) {
        for (const QString& read : kLocaleNames)
            QTest::addRow("%s to %s", qPrintable(written), qPrintable(read)) << written << read;
    }
}

void TestAlarmFiles::timesReadWhateverLocaleWroteThem()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    const QString records = m_records->path();
    saveMomentsIn(written, records);
    QCOMPARE(AlarmFileSave::RecordedLocales(QDir::currentPath(), records), QStringList { written });
    QCOMPARE(momentsReadIn(read, records), kMoments);
    // And the next save, in the reader's locale, says so.
    AlarmStore store { QLocale(read) };
    store.SetRecordFolder(records);
    store.LoadAlarmFiles();
    store.SaveAlarmFiles();
    QCOMPARE(AlarmFileSave::RecordedLocales(QDir::currentPath(), records), QStringList { read });
    QCOMPARE(momentsReadIn(written, records), kMoments);
}

void TestAlarmFiles::filesWithoutARecordAreReadInTheFirstLocaleThatFits_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    // The reader's own locale first, then C and the others in turn: the first that reads every
    // line. Where the reader's own reads them, it wins, right or wrong.
    QTest::newRow("C read under de_DE: C") << QStringLiteral("C") << QStringLiteral("de_DE");
    QTest::newRow("de_DE read under C: de_DE") << QStringLiteral("de_DE") << QStringLiteral("C");
    QTest::newRow("es_ES read under en_US: es_ES")
        << QStringLiteral("es_ES") << QStringLiteral("en_US");
    QTest::newRow("en_GB read under en_US: en_GB")
        << QStringLiteral("en_GB") << QStringLiteral("en_US");
    // Day before month in both: the reader's own reads the file, rightly.
    QTest::newRow("fr_FR read under es_ES: es_ES")
        << QStringLiteral("fr_FR") << QStringLiteral("es_ES");
}

void TestAlarmFiles::filesWithoutARecordAreReadInTheFirstLocaleThatFits()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    // As an earlier version left them: the same files, no record.
    const QString records = m_records->path();
    saveMomentsIn(written, records);
    QVERIFY(QDir(records).removeRecursively());
    const QList<TDateTime> moments = momentsReadIn(read, records);
    QCOMPARE(moments, kMoments);
}

void TestAlarmFiles::saverWritesTheNewestSnapshotInOrder()
{
    // The first write waits inside the saver's thread until the test lets it go; meanwhile two
    // more snapshots come, and the second gives way to the third.
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool released = false;
    std::vector<std::uint64_t> outcomes;
    AlarmSaver saver([&](const AlarmSaver::Outcome& outcome) {
        const std::lock_guard lock(mutex);
        outcomes.push_back(outcome.serial);
    });
    const auto snapshot = [](const QString& generation) {
        AlarmFileSave::FileSet files { QDir::currentPath(), AlarmRecord::DefaultFolder(), {},
            QStringLiteral("C") };
        files.lines[0] = QStringList { generation };
        files.lines[1] = QStringList { QStringLiteral("21 Dec 2026 07:30:00") };
        files.lines[2] = QStringList { AlarmStore::OneDateKind };
        return files;
    };
    const auto begin = std::chrono::steady_clock::now();
    QCOMPARE(saver.Submit(snapshot(QStringLiteral("first")),
                 [&](AlarmFileSave::SaveStep step, int, qint64) {
                     if (step != AlarmFileSave::SaveStep::Written)
                         return;
                     std::unique_lock lock(mutex);
                     writing = true;
                     changed.notify_all();
                     changed.wait(lock, [&] { return released; });
                 }),
        1u);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writing; });
    }
    // Handing over does not wait for the write under way.
    QCOMPARE(saver.Submit(snapshot(QStringLiteral("second"))), 2u);
    QCOMPARE(saver.Submit(snapshot(QStringLiteral("third"))), 3u);
    QVERIFY(std::chrono::steady_clock::now() - begin < std::chrono::seconds(30));
    QCOMPARE(contents(AlarmFiles::MessagesFile), QByteArray("<missing>"));
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    const AlarmSaver::Outcome last = saver.Flush();
    QCOMPARE(last.serial, 3u);
    QVERIFY(!last.error);
    QCOMPARE(contents(AlarmFiles::MessagesFile), QByteArray("third\r\n"));
    const std::lock_guard lock(mutex);
    QCOMPARE(outcomes, (std::vector<std::uint64_t> { 1, 3 }));
}

void TestAlarmFiles::backgroundFailureStandsUntilALaterSave()
{
    // The report of a failed save in the background reaches its context's thread, and stands
    // only as long as no later save says more.
    QObject context;
    QList<std::uint64_t> shown;
    AlarmStore store;
    store.SetSaveReport(&context, [&](const AppError& error, std::uint64_t serial) {
        QVERIFY(
            error.message().startsWith(QStringLiteral("Cannot create file ZVAlarmTimes.txt\n")));
        shown << serial;
    });
    QVERIFY(QDir().mkdir(AlarmFiles::TimesFile));
    store.Append(QStringLiteral("a"), 46377, AlarmStore::OneDateKind);
    store.SaveInBackground();
    QTRY_COMPARE(shown, QList<std::uint64_t> { 1 });
    QVERIFY(store.StillFailing(1));

    // A later save that succeeds makes it moot.
    QVERIFY(QDir().rmdir(AlarmFiles::TimesFile));
    store.SaveInBackground();
    store.WaitForSaves();
    QTRY_VERIFY(!store.StillFailing(1));
    QCOMPARE(shown, QList<std::uint64_t> { 1 });

    // A failure the close waited for has been reported by the close: its late report is not
    // shown again.
    QVERIFY(QFile::remove(AlarmFiles::TimesFile));
    QVERIFY(QDir().mkdir(AlarmFiles::TimesFile));
    QVERIFY(!errorOf([&] { store.SaveAlarmFiles(); }).isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(shown, QList<std::uint64_t> { 1 });
}

// No widgets are used, so a core application is enough; the kill rows need it for the path of the
// child program.
QTEST_GUILESS_MAIN(TestAlarmFiles)
#include "tst_alarmfiles.moc"
