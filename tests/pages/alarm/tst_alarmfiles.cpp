// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmStore.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/pages/alarm/SaveInterruption.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QStringList kFiles
    = { AlarmFiles::MessagesFile, AlarmFiles::TimesFile, AlarmFiles::KindsFile };

QStringList lines(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

void put(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// A store of n alarms whose texts all name their generation, so that a file of one save is
/// told from a file of another.
void fill(AlarmStore& store, int n, const QString& generation)
{
    store.AlarmMessages.setStringList({});
    store.CreateLists();
    for (int i = 0; i < n; ++i)
        store.Append(QStringLiteral("%1 alarm %2").arg(generation).arg(i), 46377 + i / 1440.0,
            AlarmStore::OneDateKind);
}

/// Saves three alarms of an "old" generation and returns the bytes of the three files.
std::array<QByteArray, 3> saveOldAlarms(AlarmStore& store)
{
    fill(store, 3, QStringLiteral("old"));
    store.SaveAlarmFiles();
    std::array<QByteArray, 3> old;
    for (int i = 0; i < 3; ++i)
        old[i] = contents(kFiles[i]);
    return old;
}

} // namespace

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
    void directoryInTheWayOfASave();
    void folderWhereNoFileCanBeCreated();
    void readOnlyFileIsNotReplaced();
    void writeFailureLeavesTheOldFiles();
    void interruptedSaveLeavesOldOrNewFiles_data();
    void interruptedSaveLeavesOldOrNewFiles();
    void replacingKeepsPermissionsAndLinks();
    void plantedFilesAreNeverWrittenThrough_data();
    void plantedFilesAreNeverWrittenThrough();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

void TestAlarmFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestAlarmFiles::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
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
    QTest::newRow("not UTF-8: Latin-1")
        << QByteArray("Caf\xe9\r\nna\xefve\r\n")
        << QStringList { QStringLiteral("Café"), QStringLiteral("naïve") };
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
    QCOMPARE(loaded.AlarmMessages.stringList(), store.AlarmMessages.stringList());
    QCOMPARE(loaded.Message(0).size(), 10001);
    QCOMPARE(loaded.AlarmTimes, store.AlarmTimes);
    QCOMPARE(loaded.AlarmKinds, store.AlarmKinds);
}

void TestAlarmFiles::loadsEachFileThatExists()
{
    AlarmStore store;
    store.LoadAlarmFiles();
    QVERIFY(store.AlarmMessages.stringList().isEmpty() && store.AlarmTimes.isEmpty());

    // Lists of different lengths load as they stand; a missing file leaves its list empty.
    put(AlarmFiles::MessagesFile, "one\r\ntwo\r\nthree");
    put(AlarmFiles::TimesFile, "21 Dec 2026 07:30:00\n");
    store.LoadAlarmFiles();
    QCOMPARE(store.AlarmMessages.stringList(), (lines({ "one", "two", "three" })));
    QCOMPARE(store.AlarmTimes, lines({ "21 Dec 2026 07:30:00" }));
    QVERIFY(store.AlarmKinds.isEmpty());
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
    QTest::newRow("a file over 64 MiB") << int(InThePlace::LargerThanTheCap);
    QTest::newRow("another user's link") << int(InThePlace::AnotherUsersLink);
}

void TestAlarmFiles::unreadableFileLeavesTheStoreEmptyAndUnsaved()
{
    QFETCH(int, inThePlace);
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
    QVERIFY(store.AlarmMessages.stringList().isEmpty());
    QVERIFY(store.AlarmTimes.isEmpty() && store.AlarmKinds.isEmpty());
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
    QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
    put(QStringLiteral("elsewhere/times"), "21 Dec 2026 07:30:00\r\n");
    QVERIFY(QFile::link(QStringLiteral("elsewhere/times"), AlarmFiles::TimesFile));
    // A link to nothing is no file, as a missing one.
    QVERIFY(QFile::link(QStringLiteral("elsewhere/none"), AlarmFiles::KindsFile));
    AlarmStore store;
    QCOMPARE(errorOf([&] { store.LoadAlarmFiles(); }), QString());
    QCOMPARE(store.AlarmTimes, QStringList { QStringLiteral("21 Dec 2026 07:30:00") });
    QVERIFY(store.AlarmKinds.isEmpty());
    QVERIFY(store.SavesAllowed());
}

void TestAlarmFiles::folderWhereNoFileCanBeCreated()
{
    // No user, root included, creates a file there.
    const QString folder = QStringLiteral("/proc/self");
    AlarmStore store;
    // Nothing to save and no file to replace: nothing is lost, nothing raised.
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(folder); }), QString());
    // An alarm that cannot be saved is a failed save as ever.
    store.Append(QStringLiteral("lost"), 46377, AlarmStore::OneDateKind);
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(folder); }),
        QStringLiteral("Cannot create file ZVAlarms.txt"));
}

void TestAlarmFiles::readOnlyFileIsNotReplaced()
{
    put(AlarmFiles::MessagesFile, "kept\r\n");
    QVERIFY(QFile::setPermissions(AlarmFiles::MessagesFile,
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const auto save = [] {
        AlarmStore store;
        fill(store, 1, QStringLiteral("new"));
        return errorOf([&] { store.SaveAlarmFiles(); });
    };
    const QString refused = QStringLiteral("Cannot create file ZVAlarms.txt");
    if (::geteuid() != 0) {
        QCOMPARE(save(), refused);
        QCOMPARE(contents(AlarmFiles::MessagesFile), QByteArray("kept\r\n"));
        return;
    }
    // Root passes every permission check: the save runs as an unprivileged user who owns the
    // folder and the read-only file.
    constexpr uid_t kNobody = 65534;
    QCOMPARE(::chown(".", kNobody, kNobody), 0);
    QCOMPARE(::chown(QFile::encodeName(AlarmFiles::MessagesFile).constData(), kNobody, kNobody), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const bool asNobody = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        const bool refusedAsNobody = asNobody && save() == refused;
        ::_exit(!asNobody ? 2 : refusedAsNobody ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(contents(AlarmFiles::MessagesFile), QByteArray("kept\r\n"));
    QVERIFY(!QFile::exists(AlarmFiles::TimesFile));
}

void TestAlarmFiles::directoryInTheWayOfASave()
{
    AlarmStore store;
    const QByteArray oldMessages = saveOldAlarms(store)[0];
    QVERIFY(QFile::remove(AlarmFiles::TimesFile));
    QVERIFY(QDir().mkdir(AlarmFiles::TimesFile));

    fill(store, 2, QStringLiteral("new"));
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }),
        QStringLiteral("Cannot create file ZVAlarmTimes.txt"));
    QCOMPARE(contents(AlarmFiles::MessagesFile), oldMessages);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
    QVERIFY(!QFile::exists(AlarmFiles::MessagesFile + QStringLiteral(".new")));

    // Once the name is free again, a save writes all three.
    QVERIFY(QDir().rmdir(AlarmFiles::TimesFile));
    store.SaveAlarmFiles();
    for (const QString& name : kFiles)
        QCOMPARE(AlarmFiles::DecodeLines(contents(name)).size(), 2);
}

void TestAlarmFiles::writeFailureLeavesTheOldFiles()
{
    AlarmStore store;
    const std::array<QByteArray, 3> old = saveOldAlarms(store);

    // Files of this process may grow to 12 KiB: the messages fit, the times do not, as on a
    // disk that fills up during the save.
    fill(store, 700, QStringLiteral("n"));
    QVERIFY(AlarmFiles::EncodeLines(store.AlarmMessages.stringList()).size() < 12288);
    QVERIFY(AlarmFiles::EncodeLines(store.AlarmTimes).size() > 12288);
    rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 12288;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString error = errorOf([&] { store.SaveAlarmFiles(); });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(error, QStringLiteral("Cannot create file ZVAlarmTimes.txt"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(contents(kFiles[i]), old[i]);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3);
}

void TestAlarmFiles::interruptedSaveLeavesOldOrNewFiles_data()
{
    using Step = AlarmFiles::SaveStep;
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
        const QString failure = committed
            ? QString()
            : QStringLiteral("Cannot create file ") + kFiles[row.point.index];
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
    const QStringList oldMessages = store.AlarmMessages.stringList();
    AlarmStore fresh;
    FillInterruptedSave(fresh);

    if (kill) {
        QProcess child;
        child.setProgram(
            QCoreApplication::applicationDirPath() + QStringLiteral("/alarm_save_child"));
        child.setArguments({ QString::number(int(point.step)), QString::number(point.index),
            QString::number(point.bytes) });
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForFinished(60000));
        // The child died by the signal it raises at the kill point inside the save.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), SIGKILL);
    } else {
        QCOMPARE(errorOf([&] {
            fresh.SaveAlarmFiles({}, [&](AlarmFiles::SaveStep step, int index, qint64 written) {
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
    QCOMPARE(loaded.AlarmMessages.stringList(),
        newFiles ? fresh.AlarmMessages.stringList() : oldMessages);
    QCOMPARE(loaded.AlarmTimes, expected.AlarmTimes);
    QCOMPARE(loaded.AlarmKinds, expected.AlarmKinds);
    QCOMPARE(
        QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList { AlarmFiles::MessagesFile, AlarmFiles::KindsFile, AlarmFiles::TimesFile }));

    // And the next save replaces them as ever.
    fill(store, 5, QStringLiteral("next"));
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }), QString());
    for (const QString& name : kFiles)
        QCOMPARE(AlarmFiles::DecodeLines(contents(name)).size(), 5);
}

void TestAlarmFiles::replacingKeepsPermissionsAndLinks()
{
    QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
    put(QStringLiteral("elsewhere/alarms"), "old\r\n");
    QVERIFY(QFile::link(QStringLiteral("elsewhere/alarms"), AlarmFiles::MessagesFile));
    put(AlarmFiles::TimesFile, "x\r\n");
    const auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(AlarmFiles::TimesFile, privateFile));

    AlarmStore store;
    fill(store, 1, QStringLiteral("new"));
    store.SaveAlarmFiles();
    QVERIFY(QFileInfo(AlarmFiles::MessagesFile).isSymLink());
    QCOMPARE(contents(QStringLiteral("elsewhere/alarms")), QByteArray("new alarm 0\r\n"));
    // Owner, group and others; Qt adds the same bits again for the current user.
    QCOMPARE(QFile::permissions(AlarmFiles::TimesFile) & 0xF0FF, privateFile);
}

namespace {
/// What another user planted in a shared folder, aimed at the file "victim".
enum class Planted { LinkAtTheOldNewName, AnotherUsersLinkAtTheName, AnotherUsersMarker };
} // namespace

void TestAlarmFiles::plantedFilesAreNeverWrittenThrough_data()
{
    QTest::addColumn<int>("planted");
    QTest::addColumn<QString>("error");
    QTest::newRow("ZVAlarms.txt.new -> victim") << int(Planted::LinkAtTheOldNewName) << QString();
    QTest::newRow("another user's ZVAlarms.txt -> victim") << int(
        Planted::AnotherUsersLinkAtTheName) << QStringLiteral("Cannot create file ZVAlarms.txt");
    QTest::newRow("another user's marker of a save that never was")
        << int(Planted::AnotherUsersMarker) << QStringLiteral("Cannot create file ZVAlarms.txt");
}

void TestAlarmFiles::plantedFilesAreNeverWrittenThrough()
{
    QFETCH(int, planted);
    QFETCH(QString, error);
    constexpr uid_t kOtherUser = 65534;
    const auto giveAway = [](const QString& name) {
        return ::lchown(QFile::encodeName(name).constData(), kOtherUser, kOtherUser) == 0;
    };
    put(QStringLiteral("victim"), "the victim's own\r\n");
    AlarmStore store;
    const QString marker = AlarmFiles::MessagesFile + QStringLiteral(".saving");
    switch (static_cast<Planted>(planted)) {
    case Planted::LinkAtTheOldNewName:
        QVERIFY(QFile::link(
            QStringLiteral("victim"), AlarmFiles::MessagesFile + QStringLiteral(".new")));
        break;
    case Planted::AnotherUsersLinkAtTheName:
        QVERIFY(QFile::link(QStringLiteral("victim"), AlarmFiles::MessagesFile));
        if (!giveAway(AlarmFiles::MessagesFile))
            QSKIP("giving the link to another user needs root");
        break;
    case Planted::AnotherUsersMarker:
        // A marker says: put the old files back, remove those that were not there before.
        saveOldAlarms(store);
        put(marker, "000\n");
        if (!giveAway(marker))
            QSKIP("giving the marker to another user needs root");
        break;
    }
    const QByteArray before = contents(AlarmFiles::MessagesFile);
    fill(store, 2, QStringLiteral("new"));
    QCOMPARE(errorOf([&] { store.SaveAlarmFiles(); }), error);
    QCOMPARE(contents(QStringLiteral("victim")), QByteArray("the victim's own\r\n"));
    if (error.isEmpty()) {
        QCOMPARE(AlarmFiles::DecodeLines(contents(AlarmFiles::MessagesFile)).size(), 2);
        return;
    }
    // Nothing replaced, and a load (which refuses another user's link) leaves the alarms as they
    // are too.
    QCOMPARE(contents(AlarmFiles::MessagesFile), before);
    AlarmStore loaded;
    errorOf([&] { loaded.LoadAlarmFiles(); });
    QCOMPARE(contents(AlarmFiles::MessagesFile), before);
}

QTEST_GUILESS_MAIN(TestAlarmFiles)
#include "tst_alarmfiles.moc"
