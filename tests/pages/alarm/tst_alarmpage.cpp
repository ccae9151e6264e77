#include "app/vezizovazi.h"
#include "common/DateTimeText.h"
#include "pages/alarm/AlarmFiles.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/support/FormFixture.h"

#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

namespace {

/// The fake "now": 21 December 2026, 12:00.
const TDateTime kNoon = EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0));

void put(const QString& name, const QString& text)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString timeText(const QDate& date, const QTime& time)
{
    return DateTimeToText(EncodeDateTime(date, time));
}

} // namespace

class TestAlarmPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsComposing();
    void trackBarsByKeys_data();
    void trackBarsByKeys();
    void setRingAndSnoozeThroughThePage();
    void refusedMessageIsPlacedOverTheWindow();
    void dueAlarmFromTheFilesRingsAtTheFirstTick();
    void selectingAndDeletingAlarms();
    void enteringTheDateFieldChecksOneDate();
    void unreadableFileAtStart();
    void alarmsThatCannotBeSavedAreNeverLostInSilence();
    void saveThatCannotWriteKeepsTheWindowOpen();
    void closesWithNoAlarmsWhereNoFileCanBeCreated();
    void everyChangeIsSavedAtOnce_data();
    void everyChangeIsSavedAtOnce();
    void failedSaveIsShownOnceAfterTheSteps();
    void alarmDueUnderAModalBoxKeepsRinging_data();
    void alarmDueUnderAModalBoxKeepsRinging();
    void longMessagesAreElidedWithoutAScrollBar();

private:
    void writeAlarmFiles(const QString& messages, const QString& times, const QString& kinds);
    int sirenCountBytes() const;
    /// The bytes the three alarm files hold when they match the store.
    static QList<QByteArray> storeBytes(const TForm1& form);
    static QList<QByteArray> fileBytes();

    FormFixture m_fixture;
};

void TestAlarmPage::init()
{
    m_fixture.setUp(kNoon);
}

void TestAlarmPage::cleanup()
{
    m_fixture.tearDown();
}

void TestAlarmPage::writeAlarmFiles(
    const QString& messages, const QString& times, const QString& kinds)
{
    put(QStringLiteral("ZVAlarms.txt"), messages);
    put(QStringLiteral("ZVAlarmTimes.txt"), times);
    put(QStringLiteral("ZVAlarmSet.txt"), kinds);
}

int TestAlarmPage::sirenCountBytes() const
{
    int count = 0;
    for (const RecordingPorts::Access& access : m_fixture.fake().ports.accesses)
        count += access.write && access.port == 0x42;
    return count;
}

void TestAlarmPage::startsComposing()
{
    writeAlarmFiles(QStringLiteral("Standup\r\n"), QStringLiteral("22 Dec 2026 09:15:00\r\n"),
        QStringLiteral("EvDay\r\n"));
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QCOMPARE(
        (QStringList { form.alarmPage()->PanelHours->text(), form.alarmPage()->Paneldots->text(),
            form.alarmPage()->PanelMinutes->text(), form.alarmPage()->PanelAMPM->text() }),
        (QStringList { QStringLiteral("12"), QStringLiteral(":"), QStringLiteral("00"),
            QStringLiteral("AM") }));
    QVERIFY(form.alarmPage()->rbEvDay->isChecked() && !form.alarmPage()->rbSpecDate->isChecked());
    QCOMPARE(form.alarmPage()->deAlarm->date(), QDate(2026, 12, 21));
    QVERIFY(form.alarmPage()->deAlarm->calendarPopup());
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(),
        QStringLiteral("<Click here and type the alarm message>"));
    QCOMPARE(
        form.alarmPage()->eAlarmMessage->palette().color(QPalette::Text), QColor(192, 192, 192));
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 1);
    QCOMPARE(form.alarmPage()->lbAlarms->model()->index(0, 0).data().toString(),
        QStringLiteral("Standup"));
    QCOMPARE(form.alarmPage()->Store.NextAlarmTime.value_or(-1.0),
        EncodeDateTime(QDate(2026, 12, 22), QTime(9, 15)));
    QVERIFY(!form.alarmPage()->ButtonSnooze->isEnabled()
        && form.alarmPage()->ButtonAlarmSet->isEnabled());
    QVERIFY(!form.alarmPage()->PanelAlarm->isVisible()
        && form.alarmPage()->GroupBoxAlarmTime->isVisible());
    QCOMPARE(form.alarmPage()->lbAlarms->geometry(), QRect(80, 64, 201, 57));
    QCOMPARE(form.alarmPage()->ButtonSnooze->geometry(), QRect(200, 136, 89, 25));
    for (QWidget* control : std::initializer_list<QWidget*> { form.alarmPage()->TrackBarHours,
             form.alarmPage()->TrackBarMinutes, form.alarmPage()->rbSpecDate,
             form.alarmPage()->deAlarm, form.alarmPage()->eAlarmMessage,
             form.alarmPage()->lbAlarms })
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Alarm"));
}

void TestAlarmPage::trackBarsByKeys_data()
{
    QTest::addColumn<QList<int>>("hourKeys");
    QTest::addColumn<QList<int>>("minuteKeys");
    QTest::addColumn<QString>("shown");
    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    QTest::newRow("13 down, 5 down")
        << QList<int>(13, down) << QList<int>(5, down) << QStringLiteral("1 : 05 PM");
    QTest::newRow("12 down: noon")
        << QList<int>(12, down) << QList<int> {} << QStringLiteral("12 : 00 PM");
    QTest::newRow("up moves towards 0")
        << QList<int> { down, down, down, up } << QList<int> { down, up, up }
        << QStringLiteral("2 : 00 AM");
    QTest::newRow("End, End") << QList<int> { Qt::Key_End } << QList<int> { Qt::Key_End }
                              << QStringLiteral("11 : 59 PM");
}

void TestAlarmPage::trackBarsByKeys()
{
    QFETCH(QList<int>, hourKeys);
    QFETCH(QList<int>, minuteKeys);
    QFETCH(QString, shown);
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    for (const auto& [bar, keys] : { std::pair { form.alarmPage()->TrackBarHours, hourKeys },
             std::pair { form.alarmPage()->TrackBarMinutes, minuteKeys } }) {
        bar->setFocus();
        for (const int key : keys)
            QTest::keyClick(bar, static_cast<Qt::Key>(key));
    }
    QCOMPARE(form.alarmPage()->PanelHours->text() + QStringLiteral(" : ")
            + form.alarmPage()->PanelMinutes->text() + QLatin1Char(' ')
            + form.alarmPage()->PanelAMPM->text(),
        shown);
}

void TestAlarmPage::setRingAndSnoozeThroughThePage()
{
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QTest::mouseClick(form.alarmPage()->eAlarmMessage, Qt::LeftButton);
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(), QString());
    QCOMPARE(form.alarmPage()->eAlarmMessage->palette().color(QPalette::Text), QColor(Qt::black));
    QTest::keyClicks(form.alarmPage()->eAlarmMessage, QStringLiteral("Tea <b>now</b>"));
    form.alarmPage()->TrackBarHours->setFocus();
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(form.alarmPage()->TrackBarHours, Qt::Key_Down);
    form.alarmPage()->TrackBarMinutes->setFocus();
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(form.alarmPage()->TrackBarMinutes, Qt::Key_Down);
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);

    // Every day at 07:30, set at noon: today's date, so it is due at once.
    QCOMPARE(form.alarmPage()->lbAlarms->model()->index(0, 0).data().toString(),
        QStringLiteral("Tea <b>now</b>"));
    QCOMPARE(form.alarmPage()->Store.AlarmTimes,
        QStringList { timeText(QDate(2026, 12, 21), QTime(7, 30)) });
    QCOMPARE(form.alarmPage()->Store.AlarmKinds, QStringList { QStringLiteral("EvDay") });
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(),
        QStringLiteral("<Click here and type the alarm message>"));
    QCOMPARE(m_fixture.titledBoxes(), QStringList {});

    form.PageControl1->setCurrentWidget(form.TabSheet4);
    form.TimerTitleTimer();
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);
    QVERIFY(form.alarmPage()->PanelAlarm->isVisible()
        && !form.alarmPage()->GroupBoxAlarmTime->isVisible());
    QVERIFY(!form.alarmPage()->BAlarmDelete->isVisible());
    QCOMPARE(form.alarmPage()->PanelAlarm->text(), timeText(QDate(2026, 12, 21), QTime(7, 30)));
    QCOMPARE(form.alarmPage()->lAlarm->text(), QStringLiteral("Tea <b>now</b>"));
    QCOMPARE(form.alarmPage()->lAlarm->textFormat(), Qt::PlainText);
    QCOMPARE(form.alarmPage()->lAlarm->width(), 273);
    QCOMPARE(form.alarmPage()->ButtonAlarmSet->text(), QStringLiteral("OK"));
    QVERIFY(form.alarmPage()->ButtonSnooze->isEnabled());
    QCOMPARE(sirenCountBytes(), 56);
    form.TimerTitleTimer();
    QCOMPARE(sirenCountBytes(), 56);

    m_fixture.fake().ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0, 10)));
    QTest::mouseClick(form.alarmPage()->ButtonSnooze, Qt::LeftButton);
    QCOMPARE(form.alarmPage()->ButtonAlarmSet->text(), QStringLiteral("Set Alarm"));
    QVERIFY(
        !form.alarmPage()->ButtonSnooze->isEnabled() && !form.alarmPage()->PanelAlarm->isVisible());
    QVERIFY(form.alarmPage()->GroupBoxAlarmTime->isVisible()
        && form.alarmPage()->BAlarmDelete->isVisible());
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 2);
    QCOMPARE(form.alarmPage()->lbAlarms->model()->index(1, 0).data().toString(),
        QStringLiteral("Tea <b>now</b> : Snooze"));
    // Five minutes after the press, to the second.
    const QString snoozeTime = QStringLiteral("21 Dec 2026 12:05:10");
    QCOMPARE(form.alarmPage()->Store.AlarmTimes,
        (QStringList { timeText(QDate(2026, 12, 22), QTime(7, 30)), snoozeTime }));

    QVERIFY(form.close());
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")),
        QByteArray("Tea <b>now</b>\r\nTea <b>now</b> : Snooze\r\n"));
    QCOMPARE(contents(QStringLiteral("ZVAlarmTimes.txt")),
        (timeText(QDate(2026, 12, 22), QTime(7, 30)) + QStringLiteral("\r\n") + snoozeTime
            + QStringLiteral("\r\n"))
            .toUtf8());
    QCOMPARE(contents(QStringLiteral("ZVAlarmSet.txt")), QByteArray("EvDay\r\nDate\r\n"));
}

void TestAlarmPage::refusedMessageIsPlacedOverTheWindow()
{
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.TimerTitleTimer();
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(m_fixture.titledBoxes(),
        QStringList { QStringLiteral("Alarm: You must type an alarm message.") });
    QCOMPARE(m_fixture.boxPositions(), QList<QPoint> { form.pos() + QPoint(60, 118) });
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 0);
    // Entered and left empty: refused too.
    QTest::mouseClick(form.alarmPage()->eAlarmMessage, Qt::LeftButton);
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(m_fixture.titledBoxes().size(), 2);
    QCOMPARE(
        form.alarmPage()->eAlarmMessage->palette().color(QPalette::Text), QColor(192, 192, 192));
}

void TestAlarmPage::dueAlarmFromTheFilesRingsAtTheFirstTick()
{
    // Written with LF alone and no end after the last line; due a minute before the start.
    writeAlarmFiles(QStringLiteral("later\nmissed <i>it</i>"),
        QStringLiteral("23 Dec 2026 08:00:00\n21 Dec 2026 11:59:00"),
        QStringLiteral("Date\nEvDay"));
    TForm1& form = m_fixture.start();
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet6);
    form.TimerTitleTimer();
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);
    QCOMPARE(form.alarmPage()->PanelAlarm->text(), QStringLiteral("21 Dec 2026 11:59:00"));
    QCOMPARE(form.alarmPage()->lAlarm->text(), QStringLiteral("missed <i>it</i>"));
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(form.alarmPage()->Store.AlarmTimes,
        (QStringList {
            QStringLiteral("23 Dec 2026 08:00:00"), QStringLiteral("22 Dec 2026 11:59:00") }));
    QCOMPARE(form.alarmPage()->Store.NextAlarmIndex, 1);
    QVERIFY(form.close());
    QCOMPARE(contents(QStringLiteral("ZVAlarmTimes.txt")),
        QByteArray("23 Dec 2026 08:00:00\r\n22 Dec 2026 11:59:00\r\n"));
}

void TestAlarmPage::selectingAndDeletingAlarms()
{
    writeAlarmFiles(QStringLiteral("late snooze\r\ndaily\r\n"),
        QStringLiteral("23 Dec 2026 23:59:40\r\n25 Dec 2026 06:45:00\r\n"),
        QStringLiteral("Date\r\nEvDay\r\n"));
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QSignalSpy hourChanges(form.alarmPage()->TrackBarHours, &QSlider::valueChanged);
    QSignalSpy minuteChanges(form.alarmPage()->TrackBarMinutes, &QSlider::valueChanged);
    const QRect firstRow
        = form.alarmPage()->lbAlarms->visualRect(form.alarmPage()->lbAlarms->model()->index(0, 0));
    QTest::mouseClick(
        form.alarmPage()->lbAlarms->viewport(), Qt::LeftButton, {}, firstRow.center());
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(), QStringLiteral("late snooze"));
    QCOMPARE(form.alarmPage()->eAlarmMessage->palette().color(QPalette::Text), QColor(Qt::black));
    // 23:59:40 is 1440 minutes: the hour bar stops at 23, the minutes show 0.
    QCOMPARE(form.alarmPage()->TrackBarHours->value(), 23);
    QCOMPARE(form.alarmPage()->TrackBarMinutes->value(), 0);
    QCOMPARE(form.alarmPage()->PanelHours->text() + form.alarmPage()->PanelMinutes->text()
            + form.alarmPage()->PanelAMPM->text(),
        QStringLiteral("1100PM"));
    QCOMPARE(hourChanges.size() + minuteChanges.size(), 0);
    QCOMPARE(form.alarmPage()->deAlarm->date(), QDate(2026, 12, 23));
    QVERIFY(form.alarmPage()->rbSpecDate->isChecked());

    QTest::keyClick(form.alarmPage()->lbAlarms, Qt::Key_Down);
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(), QStringLiteral("daily"));
    QCOMPARE(form.alarmPage()->deAlarm->date(), QDate(2026, 12, 25));
    QVERIFY(form.alarmPage()->rbEvDay->isChecked());
    QCOMPARE(form.alarmPage()->PanelHours->text() + form.alarmPage()->PanelMinutes->text()
            + form.alarmPage()->PanelAMPM->text(),
        QStringLiteral("645AM"));

    // Entering the field keeps the selected alarm's message for editing.
    QTest::mouseClick(form.alarmPage()->eAlarmMessage, Qt::LeftButton);
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(), QStringLiteral("daily"));
    // Setting it again adds a new alarm at the top; the selection stays on the old one and
    // loads nothing into the composing controls.
    form.alarmPage()->TrackBarHours->setFocus();
    QTest::keyClick(form.alarmPage()->TrackBarHours, Qt::Key_Down);
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 3);
    QCOMPARE(
        form.alarmPage()->Store.AlarmTimes.first(), timeText(QDate(2026, 12, 21), QTime(7, 45)));
    QCOMPARE(form.alarmPage()->TrackBarHours->value(), 7);
    QCOMPARE(form.alarmPage()->lbAlarms->selectionModel()->selectedRows().value(0).row(), 2);

    QTest::mouseClick(form.alarmPage()->BAlarmDelete, Qt::LeftButton);
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 2);
    QCOMPARE(form.alarmPage()->Store.AlarmKinds,
        (QStringList { QStringLiteral("EvDay"), QStringLiteral("Date") }));
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(),
        QStringLiteral("<Click here and type the alarm message>"));
    QVERIFY(form.alarmPage()->lbAlarms->selectionModel()->selectedRows().isEmpty());
    // Nothing is selected now, so a second press deletes nothing.
    QTest::mouseClick(form.alarmPage()->BAlarmDelete, Qt::LeftButton);
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 2);
    QCOMPARE(form.alarmPage()->Store.NextAlarmTime.value_or(-1.0),
        EncodeDateTime(QDate(2026, 12, 21), QTime(7, 45)));
    QCOMPARE(m_fixture.titledBoxes(), QStringList {});
}

void TestAlarmPage::enteringTheDateFieldChecksOneDate()
{
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QVERIFY(form.alarmPage()->rbEvDay->isChecked());
    // Into the text of the field, where a press lands on the edit inside it.
    QLineEdit* text = form.alarmPage()->deAlarm->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(10, text->height() / 2));
    QVERIFY(form.alarmPage()->rbSpecDate->isChecked());
    QCOMPARE(form.alarmPage()->deAlarm->date(), QDate(2026, 12, 21));
}

void TestAlarmPage::unreadableFileAtStart()
{
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarms.txt")));
    put(QStringLiteral("ZVAlarmTimes.txt"), QStringLiteral("21 Dec 2026 11:00:00\r\n"));
    TForm1& form = m_fixture.start();
    QCOMPARE(m_fixture.titledBoxes(),
        QStringList { QStringLiteral("Zelvane: Cannot open file ZVAlarms.txt") });
    // Creation went on: the window took its position and the Timer page its values.
    QCOMPARE(form.pos(), QPoint(186, 114));
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 00"));
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 0);
    QVERIFY(form.alarmPage()->Store.AlarmTimes.isEmpty());
    form.TimerTitleTimer();
    QVERIFY(!form.alarmPage()->ButtonSnooze->isEnabled());
    // The run leaves the files it could not read as they are.
    QVERIFY(form.close());
    QVERIFY(QFileInfo(QStringLiteral("ZVAlarms.txt")).isDir());
    QCOMPARE(contents(QStringLiteral("ZVAlarmTimes.txt")), QByteArray("21 Dec 2026 11:00:00\r\n"));
    QVERIFY(!QFile::exists(QStringLiteral("ZVAlarmSet.txt")));
}

void TestAlarmPage::alarmsThatCannotBeSavedAreNeverLostInSilence()
{
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmTimes.txt")));
    put(QStringLiteral("ZVAlarms.txt"), QStringLiteral("kept\r\n"));
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    const QString refusal = QStringLiteral(
        "The alarms of this run cannot be saved: ZVAlarmTimes.txt could not be read at start.");
    // Two alarms set: the first change says it is not saved, once.
    for (const QString& message : { QStringLiteral("first"), QStringLiteral("second") }) {
        QTest::mouseClick(form.alarmPage()->eAlarmMessage, Qt::LeftButton);
        QTest::keyClicks(form.alarmPage()->eAlarmMessage, message);
        QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    }
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 2);
    QCOMPARE(m_fixture.boxTexts(),
        (QStringList { QStringLiteral("Cannot open file ZVAlarmTimes.txt"), refusal }));

    // The close asks; No keeps the window and its alarms.
    MessageBoxes::setAnswer(false);
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(m_fixture.boxTexts().last(), refusal + QStringLiteral(" Close anyway?"));
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 2);
    // Yes closes, and the files that could not be read are left as they were.
    MessageBoxes::setAnswer(true);
    QVERIFY(form.close());
    QCOMPARE(m_fixture.boxTexts().size(), 4);
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept\r\n"));
    QVERIFY(QFileInfo(QStringLiteral("ZVAlarmTimes.txt")).isDir());
}

void TestAlarmPage::saveThatCannotWriteKeepsTheWindowOpen()
{
    TForm1& form = m_fixture.start();
    form.alarmPage()->Store.Append(QStringLiteral("kept"),
        EncodeDateTime(QDate(2026, 12, 24), QTime(8, 0)), QStringLiteral("Date"));
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmTimes.txt")));
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(m_fixture.titledBoxes(),
        QStringList { QStringLiteral("Zelvane: Cannot create file ZVAlarmTimes.txt") });
    QVERIFY(!QFile::exists(QStringLiteral("ZVAlarms.txt")));

    QVERIFY(QDir().rmdir(QStringLiteral("ZVAlarmTimes.txt")));
    QVERIFY(form.close());
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept\r\n"));
    QCOMPARE(contents(QStringLiteral("ZVAlarmTimes.txt")), QByteArray("24 Dec 2026 08:00:00\r\n"));
    QCOMPARE(contents(QStringLiteral("ZVAlarmSet.txt")), QByteArray("Date\r\n"));
}

void TestAlarmPage::closesWithNoAlarmsWhereNoFileCanBeCreated()
{
    TForm1& form = m_fixture.start();
    // Started there: a folder where no user, root included, creates a file.
    QVERIFY(QDir::setCurrent(QStringLiteral("/proc/self")));
    QVERIFY(form.close());
    QCOMPARE(m_fixture.boxTexts(), QStringList {});
}

QList<QByteArray> TestAlarmPage::storeBytes(const TForm1& form)
{
    return { AlarmFiles::EncodeLines(form.alarmPage()->Store.AlarmMessages.stringList()),
        AlarmFiles::EncodeLines(form.alarmPage()->Store.AlarmTimes),
        AlarmFiles::EncodeLines(form.alarmPage()->Store.AlarmKinds) };
}

QList<QByteArray> TestAlarmPage::fileBytes()
{
    return { contents(QStringLiteral("ZVAlarms.txt")), contents(QStringLiteral("ZVAlarmTimes.txt")),
        contents(QStringLiteral("ZVAlarmSet.txt")) };
}

namespace {
enum class AlarmAction { Set, RefusedSet, Delete, Acknowledge, Snooze };
}

void TestAlarmPage::everyChangeIsSavedAtOnce_data()
{
    QTest::addColumn<QString>("times");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("saved");
    // Two alarms in files written with LF alone, so that a rewrite (CR LF) shows.
    const QString good = QStringLiteral("21 Dec 2026 11:59:00\n24 Dec 2026 08:00:00\n");
    QTest::newRow("set") << good << int(AlarmAction::Set) << 3 << QStringList {} << true;
    QTest::newRow("set refused: no change, no save")
        << good << int(AlarmAction::RefusedSet) << 2
        << QStringList { QStringLiteral("Zelvane: You must type an alarm message.") } << false;
    QTest::newRow("delete") << good << int(AlarmAction::Delete) << 1 << QStringList {} << true;
    QTest::newRow("OK") << good << int(AlarmAction::Acknowledge) << 1 << QStringList {} << true;
    QTest::newRow("snooze") << good << int(AlarmAction::Snooze) << 2 << QStringList {} << true;
    // The new alarm is in the list when the search stops at the bad entry (as the search at
    // creation did): it is saved as well.
    QTest::newRow("set stopped by a bad entry")
        << QStringLiteral("21 Dec 2026 11:59:00\nsoon\n") << int(AlarmAction::Set) << 3
        << QStringList(2, QStringLiteral("Zelvane: 'soon' is not a valid date and time")) << true;
}

void TestAlarmPage::everyChangeIsSavedAtOnce()
{
    QFETCH(QString, times);
    QFETCH(int, action);
    QFETCH(int, rows);
    QFETCH(QStringList, boxes);
    QFETCH(bool, saved);
    writeAlarmFiles(QStringLiteral("due\nlater\n"), times, QStringLiteral("Date\nDate\n"));
    const QList<QByteArray> original = fileBytes();
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    switch (static_cast<AlarmAction>(action)) {
    case AlarmAction::Set:
        QTest::mouseClick(form.alarmPage()->eAlarmMessage, Qt::LeftButton);
        QTest::keyClicks(form.alarmPage()->eAlarmMessage, QStringLiteral("new"));
        QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
        break;
    case AlarmAction::RefusedSet:
        QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
        break;
    case AlarmAction::Delete:
        form.alarmPage()->lbAlarms->setCurrentIndex(
            form.alarmPage()->lbAlarms->model()->index(1, 0));
        QTest::mouseClick(form.alarmPage()->BAlarmDelete, Qt::LeftButton);
        break;
    case AlarmAction::Acknowledge:
    case AlarmAction::Snooze:
        form.TimerTitleTimer();
        QVERIFY(form.alarmPage()->ButtonSnooze->isEnabled());
        QTest::mouseClick(static_cast<AlarmAction>(action) == AlarmAction::Snooze
                ? form.alarmPage()->ButtonSnooze
                : form.alarmPage()->ButtonAlarmSet,
            Qt::LeftButton);
        break;
    }
    // The handler's own steps ran to their end (or to the error), the save after them.
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), rows);
    QCOMPARE(m_fixture.titledBoxes(), boxes);
    QCOMPARE(fileBytes(), saved ? storeBytes(form) : original);
}

void TestAlarmPage::failedSaveIsShownOnceAfterTheSteps()
{
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    // The kinds' file name taken by a folder: the save is refused before any file is replaced.
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmSet.txt")));
    QTest::mouseClick(form.alarmPage()->eAlarmMessage, Qt::LeftButton);
    QTest::keyClicks(form.alarmPage()->eAlarmMessage, QStringLiteral("kept in the list"));
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(m_fixture.titledBoxes(),
        QStringList { QStringLiteral("Zelvane: Cannot create file ZVAlarmSet.txt") });
    // Every step of "Set Alarm" ran: the alarm is set, the field reset, the search done.
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 1);
    QCOMPARE(form.alarmPage()->eAlarmMessage->text(),
        QStringLiteral("<Click here and type the alarm message>"));
    QCOMPARE(form.alarmPage()->Store.NextAlarmTime.value_or(-1.0),
        EncodeDateTime(QDate(2026, 12, 21), QTime(0, 0)));
    QVERIFY(!QFile::exists(QStringLiteral("ZVAlarms.txt")));

    // The next change saves what the list holds by then.
    QVERIFY(QDir().rmdir(QStringLiteral("ZVAlarmSet.txt")));
    form.TimerTitleTimer();
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(m_fixture.titledBoxes().size(), 1);
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept in the list\r\n"));
    QCOMPARE(fileBytes(), storeBytes(form));
}

namespace {
/// A modal box of the Alarm page's handlers, or of the close, under which the event loop runs.
enum class ModalBox { RefusedMessage, FailedSave, FailedClose, CloseAnyway };
} // namespace

void TestAlarmPage::alarmDueUnderAModalBoxKeepsRinging_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<QString>("text");
    const struct
    {
        const char* name;
        ModalBox box;
        const char* text;
    } boxes[] = {
        { "refused message", ModalBox::RefusedMessage, "You must type an alarm message." },
        { "failed save", ModalBox::FailedSave, "Cannot create file ZVAlarmSet.txt" },
        { "failed close", ModalBox::FailedClose, "Cannot create file ZVAlarmSet.txt" },
        { "close anyway? answered No", ModalBox::CloseAnyway,
            "The alarms of this run cannot be saved: ZVAlarmSet.txt could not be read at start. "
            "Close anyway?" },
    };
    for (const auto& row : boxes) {
        for (const bool resume : { false, true }) {
            QTest::addRow("%s, %s", row.name, resume ? "resume re-check" : "status ticker")
                << int(row.box) << resume << QString::fromLatin1(row.text);
        }
    }
}

void TestAlarmPage::alarmDueUnderAModalBoxKeepsRinging()
{
    QFETCH(int, box);
    QFETCH(bool, resume);
    QFETCH(QString, text);
    // Nothing is due at the start; "soon" falls due while the box waits for the user.
    const bool unsaved = static_cast<ModalBox>(box) == ModalBox::CloseAnyway;
    writeAlarmFiles(QStringLiteral("in two days\r\nsoon\r\n"),
        QStringLiteral("23 Dec 2026 12:00:00\r\n21 Dec 2026 12:00:30\r\n"),
        QStringLiteral("Date\r\nDate\r\n"));
    if (unsaved) {
        // The kinds unreadable at start: the same alarms, set in a run that cannot save them.
        QVERIFY(QFile::remove(QStringLiteral("ZVAlarmSet.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmSet.txt")));
    }
    TForm1& form = m_fixture.start();
    if (unsaved) {
        form.alarmPage()->Store.Append(QStringLiteral("in two days"),
            EncodeDateTime(QDate(2026, 12, 23), QTime(12, 0)), QStringLiteral("Date"));
        form.alarmPage()->Store.Append(QStringLiteral("soon"),
            EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0, 30)), QStringLiteral("Date"));
        form.alarmPage()->Store.FindNextAlarm();
    }
    const qsizetype boxesBefore = m_fixture.boxTexts().size();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    m_fixture.duringNextBox([&] {
        m_fixture.fake().ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 1)));
        if (resume)
            form.alarmPage()->AlarmCheck();
        else
            form.TimerTitleTimer();
    });
    switch (static_cast<ModalBox>(box)) {
    case ModalBox::RefusedMessage:
        QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
        break;
    case ModalBox::FailedSave:
        // A one-date alarm long after the others, so that it does not ring itself.
        QVERIFY(QFile::remove(QStringLiteral("ZVAlarmSet.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmSet.txt")));
        QTest::mouseClick(form.alarmPage()->eAlarmMessage, Qt::LeftButton);
        QTest::keyClicks(form.alarmPage()->eAlarmMessage, QStringLiteral("new"));
        form.alarmPage()->rbSpecDate->setChecked(true);
        form.alarmPage()->deAlarm->setDate(QDate(2027, 1, 5));
        QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
        break;
    case ModalBox::FailedClose:
        QVERIFY(QFile::remove(QStringLiteral("ZVAlarmSet.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmSet.txt")));
        QVERIFY(!form.close());
        break;
    case ModalBox::CloseAnyway:
        MessageBoxes::setAnswer(false);
        QVERIFY(!form.close());
        break;
    }
    QCOMPARE(m_fixture.boxTexts().mid(boxesBefore), QStringList { text });

    // The alarm that began to ring inside the box rings on: nothing of the page to select or
    // delete another alarm by, and the index still on the alarm that rang.
    QVERIFY(form.isVisible());
    QVERIFY(form.alarmPage()->PanelAlarm->isVisible());
    QVERIFY(!form.alarmPage()->GroupBoxAlarmTime->isVisible()
        && !form.alarmPage()->lbAlarms->isVisible());
    QVERIFY(!form.alarmPage()->BAlarmDelete->isVisible());
    QCOMPARE(form.alarmPage()->ButtonAlarmSet->text(), QStringLiteral("OK"));
    QVERIFY(form.alarmPage()->ButtonSnooze->isEnabled());
    QCOMPARE(form.alarmPage()->lAlarm->text(), QStringLiteral("soon"));
    QCOMPARE(form.alarmPage()->Store.Message(form.alarmPage()->Store.NextAlarmIndex),
        QStringLiteral("soon"));

    // "OK" takes off the alarm that rang, and only that one.
    QDir().rmdir(QStringLiteral("ZVAlarmSet.txt"));
    m_fixture.fake().ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 2)));
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    QVERIFY(!form.alarmPage()->Store.AlarmMessages.stringList().contains(QStringLiteral("soon")));
    QVERIFY(
        form.alarmPage()->Store.AlarmMessages.stringList().contains(QStringLiteral("in two days")));
    QVERIFY(form.alarmPage()->GroupBoxAlarmTime->isVisible()
        && !form.alarmPage()->ButtonSnooze->isEnabled());
    if (!unsaved)
        QCOMPARE(fileBytes(), storeBytes(form));
}

void TestAlarmPage::longMessagesAreElidedWithoutAScrollBar()
{
    writeAlarmFiles(QString(300, QLatin1Char('w')) + QStringLiteral("\r\nshort\r\n"),
        QStringLiteral("23 Dec 2026 12:00:00\r\n24 Dec 2026 12:00:00\r\n"),
        QStringLiteral("Date\r\nDate\r\n"));
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    // The list lays its items out, and sets its scroll bars, once the event loop runs.
    form.alarmPage()->lbAlarms->doItemsLayout();
    QCoreApplication::processEvents();
    QCOMPARE(form.alarmPage()->lbAlarms->horizontalScrollBar()->isVisible(), false);
    // Four rows of 13 pixels fit the list's inside, none taken by a scroll bar.
    QVERIFY(form.alarmPage()->lbAlarms->viewport()->height() >= 4 * 13);
}

QTEST_MAIN(TestAlarmPage)
#include "tst_alarmpage.moc"
