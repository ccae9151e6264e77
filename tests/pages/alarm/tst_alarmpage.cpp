// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/DateTimeText.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmPage.h"
#include "platform/Application.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBox.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/support/AlarmTyping.h"
#include "tests/support/FakePageHost.h"
#include "tests/support/FakeTickSource.h"
#include "tests/support/SandboxFixture.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <memory>

namespace {

/// The fake "now": 21 December 2026, 12:00.
const TDateTime kNoon = EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0));

/// What an alarm check asks of the window when an alarm falls due, in order, and when none does.
const QStringList kRinging { QStringLiteral("alert"), QStringLiteral("leave compact mode"),
    QStringLiteral("close lap log"), QStringLiteral("show page"), QStringLiteral("bring forward"),
    QStringLiteral("sound alarm"), QStringLiteral("alert done") };
const QStringList kQuietCheck { QStringLiteral("alert"), QStringLiteral("alert done") };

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

/// The Alarm page alone, on a sheet below where the window's tabs would be, against a fake
/// window (FakePageHost) and a fake clock, in a working directory of its own.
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
    void dueAlarmFromTheFilesRingsAtTheFirstCheck();
    void selectingAndDeletingAlarms();
    void enteringTheDateFieldChecksOneDate();
    void unreadableFileAtStart();
    void alarmsThatCannotBeSavedAreNeverLostInSilence();
    void everyChangeIsSavedAtOnce_data();
    void everyChangeIsSavedAtOnce();
    void failedSaveIsShownOnceAfterTheSteps();
    void alarmDueUnderAModalBoxKeepsRinging_data();
    void alarmDueUnderAModalBoxKeepsRinging();
    void longMessagesAreElidedWithoutAScrollBar();

private:
    /// Builds the page on its sheet as the window's creation does (the alarms loaded, then the
    /// first one found), after the files a test has put in the directory, and shows it.
    AlarmPage& start();
    void writeAlarmFiles(const QString& messages, const QString& times, const QString& kinds);
    /// The bytes the three alarm files hold when they match the store.
    QList<QByteArray> storeBytes() const;
    static QList<QByteArray> fileBytes();

    SandboxFixture m_sandbox;
    FakeTickSource m_ticks;
    std::unique_ptr<FakePageHost> m_host;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_sheet = nullptr;
    std::unique_ptr<AlarmPage> m_page;
};

void TestAlarmPage::init()
{
    m_sandbox.setUp();
    m_ticks.setNow(kNoon);
    m_host = std::make_unique<FakePageHost>();
}

void TestAlarmPage::cleanup()
{
    m_page.reset();
    m_window.reset();
    m_sheet = nullptr;
    m_host.reset();
    m_sandbox.tearDown();
}

AlarmPage& TestAlarmPage::start()
{
    // A plain window the size of the main window's, placed away from the screen's corner, with
    // the sheet where the tabs' pages are: the sheet is not the window.
    m_window = std::make_unique<QWidget>();
    m_window->setFixedSize(303, 193);
    m_window->move(150, 90);
    m_sheet = new QWidget(m_window.get());
    m_sheet->setGeometry(0, 24, 303, 169);
    m_page = std::make_unique<AlarmPage>(m_sheet, *m_host, m_ticks);
    // The window's creation: an error in a step ends the steps after it, and is shown.
    RunHandler([this] {
        m_page->LoadAlarms();
        m_page->FindFirstAlarm();
    });
    m_window->show();
    [this] {
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }();
    return *m_page;
}

void TestAlarmPage::writeAlarmFiles(
    const QString& messages, const QString& times, const QString& kinds)
{
    put(QStringLiteral("ZVAlarms.txt"), messages);
    put(QStringLiteral("ZVAlarmTimes.txt"), times);
    put(QStringLiteral("ZVAlarmSet.txt"), kinds);
}

QList<QByteArray> TestAlarmPage::storeBytes() const
{
    return { AlarmFiles::EncodeLines(m_page->Store.AlarmMessages()),
        AlarmFiles::EncodeLines(m_page->Store.AlarmTimes()),
        AlarmFiles::EncodeLines(m_page->Store.AlarmKinds()) };
}

QList<QByteArray> TestAlarmPage::fileBytes()
{
    return { contents(QStringLiteral("ZVAlarms.txt")), contents(QStringLiteral("ZVAlarmTimes.txt")),
        contents(QStringLiteral("ZVAlarmSet.txt")) };
}

void TestAlarmPage::startsComposing()
{
    writeAlarmFiles(QStringLiteral("Standup\r\n"), QStringLiteral("22 Dec 2026 09:15:00\r\n"),
        QStringLiteral("EvDay\r\n"));
    AlarmPage& page = start();
    QCOMPARE((QStringList { page.PanelHours->text(), page.Paneldots->text(),
                 page.PanelMinutes->text(), page.PanelAMPM->text() }),
        (QStringList { QStringLiteral("12"), QStringLiteral(":"), QStringLiteral("00"),
            QStringLiteral("AM") }));
    QVERIFY(page.rbEvDay->isChecked() && !page.rbSpecDate->isChecked());
    QCOMPARE(page.deAlarm->date(), QDate(2026, 12, 21));
    QVERIFY(page.deAlarm->calendarPopup());
    QCOMPARE(page.eAlarmMessage->text(), QStringLiteral("<Click here and type the alarm message>"));
    QCOMPARE(page.eAlarmMessage->palette().color(QPalette::Text), QColor(192, 192, 192));
    QCOMPARE(page.lbAlarms->model()->rowCount(), 1);
    QCOMPARE(page.lbAlarms->model()->index(0, 0).data().toString(), QStringLiteral("Standup"));
    QCOMPARE(
        page.Store.NextAlarmTime.value_or(-1.0), EncodeDateTime(QDate(2026, 12, 22), QTime(9, 15)));
    QVERIFY(!page.ButtonSnooze->isEnabled() && page.ButtonAlarmSet->isEnabled());
    QVERIFY(!page.PanelAlarm->isVisible() && page.GroupBoxAlarmTime->isVisible());
    QCOMPARE(page.lbAlarms->geometry(), QRect(80, 64, 201, 57));
    QCOMPARE(page.ButtonSnooze->geometry(), QRect(200, 136, 89, 25));
    for (QWidget* control :
        std::initializer_list<QWidget*> { page.TrackBarHours, page.TrackBarMinutes, page.rbSpecDate,
            page.deAlarm, page.eAlarmMessage, page.lbAlarms })
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(page.StatusText(), QStringLiteral("Alarm"));
    // Loading the alarms asks nothing of the window.
    QCOMPARE(m_host->requests, QStringList {});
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
    AlarmPage& page = start();
    for (const auto& [bar, keys] : { std::pair { page.TrackBarHours, hourKeys },
             std::pair { page.TrackBarMinutes, minuteKeys } }) {
        bar->setFocus();
        for (const int key : keys)
            QTest::keyClick(bar, static_cast<Qt::Key>(key));
    }
    QCOMPARE(page.PanelHours->text() + QStringLiteral(" : ") + page.PanelMinutes->text()
            + QLatin1Char(' ') + page.PanelAMPM->text(),
        shown);
}

void TestAlarmPage::setRingAndSnoozeThroughThePage()
{
    AlarmPage& page = start();
    QTest::mouseClick(page.eAlarmMessage, Qt::LeftButton);
    QCOMPARE(page.eAlarmMessage->text(), QString());
    QCOMPARE(page.eAlarmMessage->palette().color(QPalette::Text), QColor(Qt::black));
    QTest::keyClicks(page.eAlarmMessage, QStringLiteral("Tea <b>now</b>"));
    page.TrackBarHours->setFocus();
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(page.TrackBarHours, Qt::Key_Down);
    page.TrackBarMinutes->setFocus();
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(page.TrackBarMinutes, Qt::Key_Down);
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);

    // Every day at 07:30, set at noon: today's date, so it is due at once.
    QCOMPARE(
        page.lbAlarms->model()->index(0, 0).data().toString(), QStringLiteral("Tea <b>now</b>"));
    QCOMPARE(page.Store.AlarmTimes(), QStringList { timeText(QDate(2026, 12, 21), QTime(7, 30)) });
    QCOMPARE(page.Store.AlarmKinds(), QStringList { QStringLiteral("EvDay") });
    QCOMPARE(page.eAlarmMessage->text(), QStringLiteral("<Click here and type the alarm message>"));
    QCOMPARE(m_sandbox.titledBoxes(), QStringList {});
    QCOMPARE(m_host->requests, QStringList {});

    page.AlarmCheck();
    // The window leaves compact mode, closes the lap log, puts the page in front, comes
    // forward and sounds the siren, in that order, inside one alert.
    QCOMPARE(m_host->requests, kRinging);
    QCOMPARE(m_host->shownPage, m_sheet);
    QVERIFY(page.PanelAlarm->isVisible() && !page.GroupBoxAlarmTime->isVisible());
    QVERIFY(!page.BAlarmDelete->isVisible());
    QCOMPARE(page.PanelAlarm->text(), timeText(QDate(2026, 12, 21), QTime(7, 30)));
    QCOMPARE(page.lAlarm->text(), QStringLiteral("Tea <b>now</b>"));
    QCOMPARE(page.lAlarm->textFormat(), Qt::PlainText);
    QCOMPARE(page.lAlarm->width(), 273);
    QCOMPARE(page.ButtonAlarmSet->text(), QStringLiteral("OK"));
    QVERIFY(page.ButtonSnooze->isEnabled());
    // A ringing alarm is not rung again by the next check.
    page.AlarmCheck();
    QCOMPARE(m_host->requests, kRinging + kQuietCheck);

    m_ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0, 10)));
    QTest::mouseClick(page.ButtonSnooze, Qt::LeftButton);
    QCOMPARE(page.ButtonAlarmSet->text(), QStringLiteral("Set Alarm"));
    QVERIFY(!page.ButtonSnooze->isEnabled() && !page.PanelAlarm->isVisible());
    QVERIFY(page.GroupBoxAlarmTime->isVisible() && page.BAlarmDelete->isVisible());
    QCOMPARE(page.lbAlarms->model()->rowCount(), 2);
    QCOMPARE(page.lbAlarms->model()->index(1, 0).data().toString(),
        QStringLiteral("Tea <b>now</b> : Snooze"));
    // Five minutes after the press, to the second.
    const QString snoozeTime = QStringLiteral("21 Dec 2026 12:05:10");
    QCOMPARE(page.Store.AlarmTimes(),
        (QStringList { timeText(QDate(2026, 12, 22), QTime(7, 30)), snoozeTime }));

    // The snooze saved the alarms, a moment after the click.
    page.Store.WaitForSaves();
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
    AlarmPage& page = start();
    // The window's ticker titles the program with the status of the page in front.
    TApplication::setTitle(page.StatusText());
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(m_sandbox.titledBoxes(),
        QStringList { QStringLiteral("Alarm: You must type an alarm message.") });
    QCOMPARE(m_sandbox.boxPositions(), QList<QPoint> { m_window->pos() + QPoint(60, 118) });
    QCOMPARE(page.lbAlarms->model()->rowCount(), 0);
    // Entered and left empty: refused too.
    QTest::mouseClick(page.eAlarmMessage, Qt::LeftButton);
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(m_sandbox.titledBoxes().size(), 2);
    QCOMPARE(page.eAlarmMessage->palette().color(QPalette::Text), QColor(192, 192, 192));
}

void TestAlarmPage::dueAlarmFromTheFilesRingsAtTheFirstCheck()
{
    // Written with LF alone and no end after the last line; due a minute before the start.
    writeAlarmFiles(QStringLiteral("later\nmissed <i>it</i>"),
        QStringLiteral("23 Dec 2026 08:00:00\n21 Dec 2026 11:59:00"),
        QStringLiteral("Date\nEvDay"));
    AlarmPage& page = start();
    QCOMPARE(m_host->shownPage, nullptr);
    page.AlarmCheck();
    QCOMPARE(m_host->requests, kRinging);
    QCOMPARE(m_host->shownPage, m_sheet);
    QCOMPARE(page.PanelAlarm->text(), QStringLiteral("21 Dec 2026 11:59:00"));
    QCOMPARE(page.lAlarm->text(), QStringLiteral("missed <i>it</i>"));
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(page.Store.AlarmTimes(),
        (QStringList {
            QStringLiteral("23 Dec 2026 08:00:00"), QStringLiteral("22 Dec 2026 11:59:00") }));
    QCOMPARE(page.Store.NextAlarmIndex, 1);
    // "OK" saved the every-day alarm's next day, in CR LF lines.
    page.Store.WaitForSaves();
    QCOMPARE(contents(QStringLiteral("ZVAlarmTimes.txt")),
        QByteArray("23 Dec 2026 08:00:00\r\n22 Dec 2026 11:59:00\r\n"));
}

void TestAlarmPage::selectingAndDeletingAlarms()
{
    writeAlarmFiles(QStringLiteral("late snooze\r\ndaily\r\n"),
        QStringLiteral("23 Dec 2026 23:59:40\r\n25 Dec 2026 06:45:00\r\n"),
        QStringLiteral("Date\r\nEvDay\r\n"));
    AlarmPage& page = start();
    QSignalSpy hourChanges(page.TrackBarHours, &QSlider::valueChanged);
    QSignalSpy minuteChanges(page.TrackBarMinutes, &QSlider::valueChanged);
    const QRect firstRow = page.lbAlarms->visualRect(page.lbAlarms->model()->index(0, 0));
    QTest::mouseClick(page.lbAlarms->viewport(), Qt::LeftButton, {}, firstRow.center());
    QCOMPARE(page.eAlarmMessage->text(), QStringLiteral("late snooze"));
    QCOMPARE(page.eAlarmMessage->palette().color(QPalette::Text), QColor(Qt::black));
    // 23:59:40 is 1440 minutes: the hour bar stops at 23, the minutes show 0.
    QCOMPARE(page.TrackBarHours->value(), 23);
    QCOMPARE(page.TrackBarMinutes->value(), 0);
    QCOMPARE(page.PanelHours->text() + page.PanelMinutes->text() + page.PanelAMPM->text(),
        QStringLiteral("1100PM"));
    QCOMPARE(hourChanges.size() + minuteChanges.size(), 0);
    QCOMPARE(page.deAlarm->date(), QDate(2026, 12, 23));
    QVERIFY(page.rbSpecDate->isChecked());

    QTest::keyClick(page.lbAlarms, Qt::Key_Down);
    QCOMPARE(page.eAlarmMessage->text(), QStringLiteral("daily"));
    QCOMPARE(page.deAlarm->date(), QDate(2026, 12, 25));
    QVERIFY(page.rbEvDay->isChecked());
    QCOMPARE(page.PanelHours->text() + page.PanelMinutes->text() + page.PanelAMPM->text(),
        QStringLiteral("645AM"));

    // Entering the field keeps the selected alarm's message for editing.
    QTest::mouseClick(page.eAlarmMessage, Qt::LeftButton);
    QCOMPARE(page.eAlarmMessage->text(), QStringLiteral("daily"));
    // Setting it again adds a new alarm at the top; the selection stays on the old one and
    // loads nothing into the composing controls.
    page.TrackBarHours->setFocus();
    QTest::keyClick(page.TrackBarHours, Qt::Key_Down);
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
    QCOMPARE(page.lbAlarms->model()->rowCount(), 3);
    QCOMPARE(page.Store.AlarmTimes().first(), timeText(QDate(2026, 12, 21), QTime(7, 45)));
    QCOMPARE(page.TrackBarHours->value(), 7);
    QCOMPARE(page.lbAlarms->selectionModel()->selectedRows().value(0).row(), 2);

    QTest::mouseClick(page.BAlarmDelete, Qt::LeftButton);
    QCOMPARE(page.lbAlarms->model()->rowCount(), 2);
    QCOMPARE(
        page.Store.AlarmKinds(), (QStringList { QStringLiteral("EvDay"), QStringLiteral("Date") }));
    QCOMPARE(page.eAlarmMessage->text(), QStringLiteral("<Click here and type the alarm message>"));
    QVERIFY(page.lbAlarms->selectionModel()->selectedRows().isEmpty());
    // Nothing is selected now, so a second press deletes nothing.
    QTest::mouseClick(page.BAlarmDelete, Qt::LeftButton);
    QCOMPARE(page.lbAlarms->model()->rowCount(), 2);
    QCOMPARE(
        page.Store.NextAlarmTime.value_or(-1.0), EncodeDateTime(QDate(2026, 12, 21), QTime(7, 45)));
    QCOMPARE(m_sandbox.titledBoxes(), QStringList {});
}

void TestAlarmPage::enteringTheDateFieldChecksOneDate()
{
    AlarmPage& page = start();
    QVERIFY(page.rbEvDay->isChecked());
    // Into the text of the field, where a press lands on the edit inside it.
    QLineEdit* text = page.deAlarm->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(10, text->height() / 2));
    QVERIFY(page.rbSpecDate->isChecked());
    QCOMPARE(page.deAlarm->date(), QDate(2026, 12, 21));
}

void TestAlarmPage::unreadableFileAtStart()
{
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarms.txt")));
    put(QStringLiteral("ZVAlarmTimes.txt"), QStringLiteral("21 Dec 2026 11:00:00\r\n"));
    AlarmPage& page = start();
    QCOMPARE(m_sandbox.titledBoxes(),
        QStringList { QStringLiteral("Zelvane: Cannot open file ZVAlarms.txt") });
    // The store stays empty: the alarm of the times file that was read does not ring.
    QCOMPARE(page.lbAlarms->model()->rowCount(), 0);
    QVERIFY(page.Store.AlarmTimes().isEmpty());
    page.AlarmCheck();
    QVERIFY(!page.ButtonSnooze->isEnabled());
    QCOMPARE(m_host->requests, kQuietCheck);
    // With no alarm set in the run, nothing is lost: the window closes without asking.
    QVERIFY(page.MayClose());
    QCOMPARE(m_sandbox.boxTexts().size(), 1);
}

void TestAlarmPage::alarmsThatCannotBeSavedAreNeverLostInSilence()
{
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmTimes.txt")));
    put(QStringLiteral("ZVAlarms.txt"), QStringLiteral("kept\r\n"));
    AlarmPage& page = start();
    const QString refusal = QStringLiteral(
        "The alarms of this run cannot be saved: ZVAlarmTimes.txt could not be read at start.");
    // Two alarms set: the first change says it is not saved, once.
    for (const QString& message : { QStringLiteral("first"), QStringLiteral("second") })
        SetAlarmThroughPage(page, message);
    QCOMPARE(page.lbAlarms->model()->rowCount(), 2);
    QCOMPARE(m_sandbox.boxTexts(),
        (QStringList { QStringLiteral("Cannot open file ZVAlarmTimes.txt"), refusal }));

    // The close asks; No keeps the window and its alarms.
    MessageBoxes::setAnswer(false);
    QVERIFY(!page.MayClose());
    QCOMPARE(m_sandbox.boxTexts().last(), refusal + QStringLiteral(" Close anyway?"));
    QCOMPARE(page.lbAlarms->model()->rowCount(), 2);
    // Yes lets it close, with no other box; the files that could not be read are left as they
    // were.
    MessageBoxes::setAnswer(true);
    QVERIFY(page.MayClose());
    QCOMPARE(m_sandbox.boxTexts().size(), 4);
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept\r\n"));
    QVERIFY(QFileInfo(QStringLiteral("ZVAlarmTimes.txt")).isDir());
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
    AlarmPage& page = start();
    switch (static_cast<AlarmAction>(action)) {
    case AlarmAction::Set:
        SetAlarmThroughPage(page, QStringLiteral("new"));
        break;
    case AlarmAction::RefusedSet:
        QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
        break;
    case AlarmAction::Delete:
        page.lbAlarms->setCurrentIndex(page.lbAlarms->model()->index(1, 0));
        QTest::mouseClick(page.BAlarmDelete, Qt::LeftButton);
        break;
    case AlarmAction::Acknowledge:
    case AlarmAction::Snooze:
        page.AlarmCheck();
        QVERIFY(page.ButtonSnooze->isEnabled());
        QTest::mouseClick(static_cast<AlarmAction>(action) == AlarmAction::Snooze
                ? page.ButtonSnooze
                : page.ButtonAlarmSet,
            Qt::LeftButton);
        break;
    }
    // The handler's own steps ran to their end (or to the error), the save after them.
    QCOMPARE(page.lbAlarms->model()->rowCount(), rows);
    QCOMPARE(m_sandbox.titledBoxes(), boxes);
    page.Store.WaitForSaves();
    QCOMPARE(fileBytes(), saved ? storeBytes() : original);
}

void TestAlarmPage::failedSaveIsShownOnceAfterTheSteps()
{
    AlarmPage& page = start();
    // The kinds' file name taken by a folder: the save is refused before any file is replaced.
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmSet.txt")));
    QTest::mouseClick(page.eAlarmMessage, Qt::LeftButton);
    QTest::keyClicks(page.eAlarmMessage, QStringLiteral("kept in the list"));
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
    // The handler returned before the disk was written to: the report comes once the saver's
    // thread has tried, and says what is in the way.
    QCOMPARE(m_sandbox.titledBoxes(), QStringList {});
    QTRY_COMPARE(m_sandbox.titledBoxes(),
        QStringList {
            QStringLiteral("Zelvane: Cannot create file ZVAlarmSet.txt\n%1 is a folder.")
                .arg(QDir::current().absoluteFilePath(QStringLiteral("ZVAlarmSet.txt"))) });
    // Every step of "Set Alarm" ran: the alarm is set, the field reset, the search done.
    QCOMPARE(page.lbAlarms->model()->rowCount(), 1);
    QCOMPARE(page.eAlarmMessage->text(), QStringLiteral("<Click here and type the alarm message>"));
    QCOMPARE(
        page.Store.NextAlarmTime.value_or(-1.0), EncodeDateTime(QDate(2026, 12, 21), QTime(0, 0)));
    QVERIFY(!QFile::exists(QStringLiteral("ZVAlarms.txt")));

    // The next change saves what the list holds by then.
    QVERIFY(QDir().rmdir(QStringLiteral("ZVAlarmSet.txt")));
    page.AlarmCheck();
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
    page.Store.WaitForSaves();
    QCoreApplication::processEvents();
    QCOMPARE(m_sandbox.titledBoxes().size(), 1);
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept in the list\r\n"));
    QCOMPARE(fileBytes(), storeBytes());
}

namespace {
/// A modal box of the Alarm page, under which the event loop runs. The save of the window's close
/// has one of its own, tested with the whole window.
enum class ModalBox { RefusedMessage, FailedSave, CloseAnyway };
} // namespace

void TestAlarmPage::alarmDueUnderAModalBoxKeepsRinging_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused message")
        << int(ModalBox::RefusedMessage) << QStringLiteral("You must type an alarm message.");
    // %1: the folder at the kinds' name.
    QTest::newRow("failed save") << int(ModalBox::FailedSave)
                                 << QStringLiteral(
                                        "Cannot create file ZVAlarmSet.txt\n%1 is a folder.");
    QTest::newRow("close anyway? answered No")
        << int(ModalBox::CloseAnyway)
        << QStringLiteral("The alarms of this run cannot be saved: ZVAlarmSet.txt could not be "
                          "read at start. Close anyway?");
}

void TestAlarmPage::alarmDueUnderAModalBoxKeepsRinging()
{
    QFETCH(int, box);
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
    AlarmPage& page = start();
    if (unsaved) {
        page.Store.Append(QStringLiteral("in two days"),
            EncodeDateTime(QDate(2026, 12, 23), QTime(12, 0)), QStringLiteral("Date"));
        page.Store.Append(QStringLiteral("soon"),
            EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0, 30)), QStringLiteral("Date"));
        page.Store.FindNextAlarm();
    }
    const qsizetype boxesBefore = m_sandbox.boxTexts().size();
    m_sandbox.duringNextBox([&] {
        m_ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 1)));
        page.AlarmCheck();
    });
    switch (static_cast<ModalBox>(box)) {
    case ModalBox::RefusedMessage:
        QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
        break;
    case ModalBox::FailedSave:
        // A one-date alarm long after the others, so that it does not ring itself.
        QVERIFY(QFile::remove(QStringLiteral("ZVAlarmSet.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmSet.txt")));
        QTest::mouseClick(page.eAlarmMessage, Qt::LeftButton);
        QTest::keyClicks(page.eAlarmMessage, QStringLiteral("new"));
        page.rbSpecDate->setChecked(true);
        page.deAlarm->setDate(QDate(2027, 1, 5));
        QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
        break;
    case ModalBox::CloseAnyway:
        MessageBoxes::setAnswer(false);
        QVERIFY(!page.MayClose());
        break;
    }
    if (static_cast<ModalBox>(box) == ModalBox::FailedSave)
        text = text.arg(QDir::current().absoluteFilePath(QStringLiteral("ZVAlarmSet.txt")));
    // A failed save's box comes once the saver's thread has tried.
    QTRY_COMPARE(m_sandbox.boxTexts().mid(boxesBefore), QStringList { text });
    QCOMPARE(m_host->requests, kRinging);

    // The alarm that began to ring inside the box rings on: nothing of the page to select or
    // delete another alarm by, and the index still on the alarm that rang.
    QVERIFY(page.PanelAlarm->isVisible());
    QVERIFY(!page.GroupBoxAlarmTime->isVisible() && !page.lbAlarms->isVisible());
    QVERIFY(!page.BAlarmDelete->isVisible());
    QCOMPARE(page.ButtonAlarmSet->text(), QStringLiteral("OK"));
    QVERIFY(page.ButtonSnooze->isEnabled());
    QCOMPARE(page.lAlarm->text(), QStringLiteral("soon"));
    QCOMPARE(page.Store.Message(page.Store.NextAlarmIndex), QStringLiteral("soon"));

    // "OK" takes off the alarm that rang, and only that one.
    QDir().rmdir(QStringLiteral("ZVAlarmSet.txt"));
    m_ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 2)));
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
    QVERIFY(!page.Store.AlarmMessages().contains(QStringLiteral("soon")));
    QVERIFY(page.Store.AlarmMessages().contains(QStringLiteral("in two days")));
    QVERIFY(page.GroupBoxAlarmTime->isVisible() && !page.ButtonSnooze->isEnabled());
    page.Store.WaitForSaves();
    if (!unsaved)
        QCOMPARE(fileBytes(), storeBytes());
}

void TestAlarmPage::longMessagesAreElidedWithoutAScrollBar()
{
    writeAlarmFiles(QString(300, QLatin1Char('w')) + QStringLiteral("\r\nshort\r\n"),
        QStringLiteral("23 Dec 2026 12:00:00\r\n24 Dec 2026 12:00:00\r\n"),
        QStringLiteral("Date\r\nDate\r\n"));
    AlarmPage& page = start();
    // The list lays its items out, and sets its scroll bars, once the event loop runs.
    page.lbAlarms->doItemsLayout();
    QCoreApplication::processEvents();
    QCOMPARE(page.lbAlarms->horizontalScrollBar()->isVisible(), false);
    // Four rows of 13 pixels fit the list's inside, none taken by a scroll bar.
    QVERIFY(page.lbAlarms->viewport()->height() >= 4 * 13);
}

QTEST_MAIN(TestAlarmPage)
#include "tst_alarmpage.moc"
