// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "common/DateTimeText.h"
#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmStore.h"
#include "platform/SpinEdit.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/support/FormFixture.h"

#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <random>

namespace {

/// The fake "now": 21 December 2026, 12:00.
const TDateTime kNow = EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0));

// Gives the text of a moment in December 2026. The day decides how a row behaves against kNow: day
// 18 is already past and can ring at the first tick, day 22 is still to come.
QString timeText(int day, int hour, int minute)
{
    return DateTimeToText(EncodeDateTime(QDate(2026, 12, day), QTime(hour, minute)));
}

QByteArray lines(const QStringList& texts)
{
    QByteArray bytes;
    for (const QString& text : texts)
        bytes += text.toUtf8() + "\r\n";
    return bytes;
}

/// Bytes of every value, NUL, CR and LF included, the same in every run.
QByteArray junk(qsizetype size, unsigned seed)
{
    // The C++ standard fixes the sequence mt19937 gives for a seed, so a row can call junk() again
    // with the same arguments and work out its expectation from the very same bytes.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// A failed check in here marks the test as failed but returns from this helper alone, so the
// caller still goes on.
void put(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString notDateTime(const QString& text)
{
    return QStringLiteral("'%1' is not a valid date and time").arg(text);
}

/// The three alarm files of a row.
struct AlarmFileSet
{
    QByteArray messages;
    QByteArray times;
    QByteArray kinds;
};

/// A row's expectations: the lengths of the three lists, the boxes creation showed, the alarm
/// the start-up search found (none: no time) and whether it rings at the first tick.
struct Loaded
{
    int messages = 0;
    int times = 0;
    int kinds = 0;
    QStringList boxes;
    int nextIndex = 0;
    std::optional<TDateTime> nextTime;
    bool rings = false;
};

} // namespace

Q_DECLARE_METATYPE(AlarmFileSet)
Q_DECLARE_METATYPE(Loaded)

/// Files no program of ours wrote, through the loading of the real main window: each loads, or
/// shows the error the store raises for it, and the window is usable and saves what it loaded.
class TestHostileFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void alarmFiles_data();
    void alarmFiles();
    void settingsFile_data();
    void settingsFile();

private:
    FormFixture m_fixture;
};

void TestHostileFiles::init()
{
    m_fixture.setUp(kNow);
}

void TestHostileFiles::cleanup()
{
    m_fixture.tearDown();
}

void TestHostileFiles::alarmFiles_data()
{
    QTest::addColumn<AlarmFileSet>("files");
    QTest::addColumn<Loaded>("loaded");
    const QString dentist = timeText(18, 14, 30);
    const QString standup = timeText(22, 9, 15);

    {
        // Bounds: what a start reads costs at most a few tens of MiB. A file past them is refused
        // whole, as an unreadable one, and left as it is.
        QByteArray messages;
        messages.reserve(17'000'000);
        for (int i = 0; i < 170'000; ++i)
            messages += QByteArray::number(i).rightJustified(8, '0') + QByteArray(90, 'm') + "\r\n";
        const QStringList refusedMessages { QStringLiteral("Cannot open file ZVAlarms.txt") };
        QTest::newRow("messages file over 16 MiB: refused")
            << AlarmFileSet { messages, lines({ standup, dentist }), "EvDay\r\nDate\r\n" }
            << Loaded { 0, 0, 0, refusedMessages, 0, {}, false };
        // As empty entries they would take 24 bytes and more each, far beyond the file's bytes.
        QTest::newRow("16 MiB of empty lines: refused")
            << AlarmFileSet { QByteArray(16 * 1024 * 1024, '\n'), lines({ standup }), "Date\r\n" }
            << Loaded { 0, 0, 0, refusedMessages, 0, {}, false };
        QTest::newRow("100,001 lines: refused") << AlarmFileSet { QByteArray(100'001, '\n'),
            lines({ standup }), "Date\r\n" } << Loaded { 0, 0, 0, refusedMessages, 0, {}, false };
    }
    const QByteArray megabyte(1 << 20, 'a');
    QTest::newRow("1 MB message on one line, without a line end: it rings")
        << AlarmFileSet { megabyte, dentist.toUtf8(), "Date" }
        << Loaded { 1, 1, 1, {}, 0, TextToDateTime(dentist), true };
    QTest::newRow("1 MB time on one line")
        << AlarmFileSet { "x\r\n", megabyte + "\r\n", megabyte }
        << Loaded { 1, 1, 1, { notDateTime(QString(100, QLatin1Char('a')) + QChar(0x2026)) }, 0, {},
               false };
    QTest::newRow("NUL bytes end each file's text")
        << AlarmFileSet { QByteArray("Dentist\r\n\0Standup\r\n", 20),
               (dentist + QStringLiteral("\r\n")).toUtf8() + QByteArray("\0\xff\r\n", 4),
               QByteArray("Date\0\r\nEvDay\r\n", 13) }
        << Loaded { 1, 1, 1, {}, 0, TextToDateTime(dentist), true };
    QTest::newRow("CR-only line ends") << AlarmFileSet { "Dentist\rStandup\r",
        (dentist + QLatin1Char('\r') + standup).toUtf8(), "Date\rEvDay\r" }
                                       << Loaded { 2, 2, 2, {}, 0, TextToDateTime(dentist), true };
    QTest::newRow("invalid UTF-8 is read as Windows-1252") << AlarmFileSet {
        "Caf\xe9\r\n\xc3\x28\r\n", lines({ standup }) + "\xc3\x28\r\n", "Date\r\n\xff\r\n"
    } << Loaded { 2, 2, 2, { notDateTime(QStringLiteral("Ã(")) }, 0, {}, false };
    {
        // Daily alarms a day apart and later; the earliest in the middle of the list.
        QStringList times;
        QStringList kinds;
        QStringList messages;
        for (int i = 0; i < 100'000; ++i) {
            const int day = i == 73'456 ? 0 : 1 + i % 3000;
            times << DateTimeToText(EncodeDateTime(QDate(2027, 1, 1).addDays(day), QTime(7, 30)));
            kinds << (i % 2 ? QStringLiteral("EvDay") : QStringLiteral("Date"));
            messages << QStringLiteral("Alarm number %1").arg(i);
        }
        QTest::newRow("100,000 alarms")
            << AlarmFileSet { lines(messages), lines(times), lines(kinds) }
            << Loaded { 100'000, 100'000, 100'000, {}, 73'456,
                   EncodeDateTime(QDate(2027, 1, 1), QTime(7, 30)), false };
    }
    {
        const QByteArray times = junk(64 * 1024, 2);
        const QStringList timeLines = AlarmFiles::DecodeLines(times);
        QTest::newRow("binary junk in all three")
            << AlarmFileSet { junk(64 * 1024, 1), times, junk(64 * 1024, 3) }
            << Loaded { int(AlarmFiles::DecodeLines(junk(64 * 1024, 1)).size()),
                   int(timeLines.size()), int(AlarmFiles::DecodeLines(junk(64 * 1024, 3)).size()),
                   { notDateTime(QuotedInError(timeLines.value(0))) }, 0, {}, false };
    }
}

void TestHostileFiles::alarmFiles()
{
    QFETCH(AlarmFileSet, files);
    QFETCH(Loaded, loaded);
    put(AlarmFiles::MessagesFile, files.messages);
    put(AlarmFiles::TimesFile, files.times);
    put(AlarmFiles::KindsFile, files.kinds);

    TForm1& form = m_fixture.start();
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), loaded.messages);
    QCOMPARE(form.alarmPage()->Store.AlarmTimes().size(), loaded.times);
    QCOMPARE(form.alarmPage()->Store.AlarmKinds().size(), loaded.kinds);
    QCOMPARE(m_fixture.boxTexts(), loaded.boxes);
    QCOMPARE(form.alarmPage()->Store.NextAlarmIndex, loaded.nextIndex);
    // Compared as text: GCC's sanitizer build takes optional == optional for a read of an unset
    // value.
    const auto dueText = [](const std::optional<TDateTime>& due) {
        return due ? QString::number(*due, 'g', 17) : QStringLiteral("none");
    };
    QCOMPARE(dueText(form.alarmPage()->Store.NextAlarmTime), dueText(loaded.nextTime));

    // The first tick rings a due alarm, with whatever its message holds.
    const QStringList messages = form.alarmPage()->Store.AlarmMessages();
    form.TimerTitleTimer();
    QCOMPARE(form.alarmPage()->ButtonSnooze->isEnabled(), loaded.rings);
    if (loaded.rings)
        QVERIFY(form.alarmPage()->lAlarm->text().endsWith(messages.at(loaded.nextIndex)));
    QCOMPARE(m_fixture.boxTexts(), loaded.boxes);

    if (loaded.boxes.value(0).startsWith(QStringLiteral("Cannot open file"))) {
        // A run that could not read its files leaves them as they are.
        QVERIFY(form.close());
        QCOMPARE(contents(AlarmFiles::MessagesFile), files.messages);
        QCOMPARE(contents(AlarmFiles::TimesFile), files.times);
        QCOMPARE(contents(AlarmFiles::KindsFile), files.kinds);
        return;
    }
    // Closing saves what was loaded, and it loads again the same.
    const QStringList times = form.alarmPage()->Store.AlarmTimes();
    const QStringList kinds = form.alarmPage()->Store.AlarmKinds();
    QVERIFY(form.close());
    QCOMPARE(m_fixture.boxTexts(), loaded.boxes);
    AlarmStore again;
    again.LoadAlarmFiles();
    QCOMPARE(again.AlarmMessages(), messages);
    QCOMPARE(again.AlarmTimes(), times);
    QCOMPARE(again.AlarmKinds(), kinds);
}

void TestHostileFiles::settingsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    // Top, Left, Hours, Minutes, Seconds, Tempo as the window shows them after creation.
    QTest::addColumn<QList<int>>("shown");
    const QList<int> defaults { 114, 186, 0, 0, 0, 60 };
    const QByteArray tenThousand(10'000, '1');
    QTest::newRow("10,000-digit value: no integer, the default")
        << QByteArray("[Timer]\nHours=" + tenThousand + "\n") << defaults;
    // 1021 zeros and 42 make up the 1023 characters that count, so Seconds is 42 and the ones
    // after them are dropped. The 10,000 blanks before 120 do not use up that limit, so Tempo is
    // still 120.
    QTest::newRow("10,000-character value: its first 1023 characters are read") << QByteArray(
        "[Timer]\nSeconds=" + QByteArray(1021, '0') + "42" + tenThousand
        + "\n"
          "[Tempo]\nTempo="
        + QByteArray(10'000, ' ') + "120\n") << QList<int> { 114, 186, 0, 0, 42, 120 };
    QTest::newRow("10,000-character section and key names")
        << QByteArray("[" + tenThousand + "]\nTop=5\n[Position]\n" + tenThousand + "=3\nLeft=9\n")
        << QList<int> { 114, 9, 0, 0, 0, 60 };
    QTest::newRow("binary junk") << junk(1 << 20, 4) << defaults;
    // The line feeds put each header on a line of its own. In the second block '[' is replaced, so
    // no junk line there can open a section.
    QTest::newRow("binary junk around keys")
        << QByteArray(junk(4096, 5) + "\n[Position]\nTop=7\nLeft=8\n\n"
               + junk(4096, 6).replace('[', '(') + "\n[Timer]\nMinutes=5\n" + junk(4096, 7))
        << QList<int> { 7, 8, 0, 5, 0, 60 };
    QTest::newRow("NUL bytes and invalid UTF-8 in values")
        << QByteArray("[Position]\nTop=1\0 2\nLeft=\xff\x37\n[Timer]\nHours=3\xc3\n", 42)
        << defaults;
    // Unlike in the alarm files, a lone CR does not end a line here, so Top and Left are not seen
    // as keys.
    QTest::newRow("CR-only line ends: one line, a section header and no keys")
        << QByteArray("[Position]\rTop=7\rLeft=8\r") << defaults;
}

void TestHostileFiles::settingsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, shown);
    put(m_fixture.fake().settingsFile, file);
    TForm1& form = m_fixture.start();
    // In the order of the column, SpinEdit4 holds the hours, SpinEdit1 the minutes and SpinEdit3
    // the seconds.
    QCOMPARE((QList<int> { form.pos().y(), form.pos().x(), form.timerPage()->SpinEdit4->value(),
                 form.timerPage()->SpinEdit1->value(), form.timerPage()->SpinEdit3->value(),
                 form.tempoPage()->SpinEditTempo->value() }),
        shown);
    QVERIFY(m_fixture.boxTexts().isEmpty());

    // Closing writes every key so that it reads back, and keeps every byte of the junk.
    form.move(300, 200);
    QVERIFY(form.close());
    QVERIFY(m_fixture.boxTexts().isEmpty());
    ProfileFile settings(m_fixture.fake().settingsFile);
    namespace Key = SettingsKeys;
    QCOMPARE(settings.readInteger(Key::Position, Key::Top, -1), 200);
    QCOMPARE(settings.readInteger(Key::Position, Key::Left, -1), 300);
    QCOMPARE(settings.readInteger(Key::Timer, Key::Seconds, -1), shown.at(4));
    QCOMPARE(settings.readInteger(Key::Tempo, Key::TempoKey, -1), shown.at(5));
    QFile written(m_fixture.fake().settingsFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray after = written.readAll();
    // Lines with '=' are left out because closing may rewrite them as keys. The others must still
    // occur somewhere in the saved file; their order is not checked.
    for (const QByteArray& line : file.split('\n')) {
        if (!line.contains('='))
            QVERIFY2(after.contains(line), "a line of the file was lost");
    }
}

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
