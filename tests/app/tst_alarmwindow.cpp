// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "common/DateTimeText.h"
#include "pages/alarm/AlarmFiles.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/support/AlarmTyping.h"
#include "tests/support/FormFixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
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

} // namespace

/// The Alarm page in the whole window: the page it opens on, its creation and its close, which
/// asks the page and saves the alarms.
class TestAlarmWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.setUp(kNoon); }
    void cleanup() { m_fixture.tearDown(); }
    void dueAlarmComesInFrontOfTheAboutPage();
    void unreadableFileAtStart();
    void closeOfARunThatCannotSaveAsks();
    void saveThatCannotWriteKeepsTheWindowOpen();
    void closeThatComesWhileACloseRunsIsMadeAfterIt_data();
    void closeThatComesWhileACloseRunsIsMadeAfterIt();
    void closesWithNoAlarmsWhereNoFileCanBeCreated();
    void alarmDueUnderTheFailedCloseKeepsRinging_data();
    void alarmDueUnderTheFailedCloseKeepsRinging();

private:
    FormFixture m_fixture;
};

void TestAlarmWindow::dueAlarmComesInFrontOfTheAboutPage()
{
    put(QStringLiteral("ZVAlarms.txt"), QStringLiteral("missed\r\n"));
    put(QStringLiteral("ZVAlarmTimes.txt"), QStringLiteral("21 Dec 2026 11:59:00\r\n"));
    put(QStringLiteral("ZVAlarmSet.txt"), QStringLiteral("EvDay\r\n"));
    TForm1& form = m_fixture.start();
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet6);
    form.TimerTitleTimer();
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);
    QVERIFY(form.alarmPage()->PanelAlarm->isVisible());
    // The next tick titles the window with the Alarm page's status.
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Alarm"));
}

void TestAlarmWindow::unreadableFileAtStart()
{
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarms.txt")));
    put(QStringLiteral("ZVAlarmTimes.txt"), QStringLiteral("21 Dec 2026 11:00:00\r\n"));
    TForm1& form = m_fixture.start();
    QCOMPARE(m_fixture.titledBoxes(),
        QStringList { QStringLiteral("Zelvane: Cannot open file ZVAlarms.txt") });
    // Creation went on: the window took its position and the Timer page its values.
    QCOMPARE(form.pos(), QPoint(186, 114));
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 00"));
    // The run leaves the files it could not read as they are.
    QVERIFY(form.close());
    QVERIFY(QFileInfo(QStringLiteral("ZVAlarms.txt")).isDir());
    QCOMPARE(contents(QStringLiteral("ZVAlarmTimes.txt")), QByteArray("21 Dec 2026 11:00:00\r\n"));
    QVERIFY(!QFile::exists(QStringLiteral("ZVAlarmSet.txt")));
}

void TestAlarmWindow::closeOfARunThatCannotSaveAsks()
{
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmTimes.txt")));
    put(QStringLiteral("ZVAlarms.txt"), QStringLiteral("kept\r\n"));
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    SetAlarmThroughPage(*form.alarmPage(), QStringLiteral("set"));
    const QString refusal = QStringLiteral(
        "The alarms of this run cannot be saved: ZVAlarmTimes.txt could not be read at start.");
    QCOMPARE(m_fixture.boxTexts().size(), 2);

    // The close asks; No keeps the window and its alarms.
    MessageBoxes::setAnswer(false);
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(m_fixture.boxTexts().last(), refusal + QStringLiteral(" Close anyway?"));
    QCOMPARE(form.alarmPage()->lbAlarms->model()->rowCount(), 1);
    // Yes closes with no other box, and the files that could not be read are left as they were.
    MessageBoxes::setAnswer(true);
    QVERIFY(form.close());
    QCOMPARE(m_fixture.boxTexts().size(), 4);
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept\r\n"));
    QVERIFY(QFileInfo(QStringLiteral("ZVAlarmTimes.txt")).isDir());
}

void TestAlarmWindow::saveThatCannotWriteKeepsTheWindowOpen()
{
    TForm1& form = m_fixture.start();
    form.alarmPage()->Store.Append(QStringLiteral("kept"),
        EncodeDateTime(QDate(2026, 12, 24), QTime(8, 0)), QStringLiteral("Date"));
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmTimes.txt")));
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    // The box says what stands in the way.
    QCOMPARE(m_fixture.titledBoxes(),
        QStringList {
            QStringLiteral("Zelvane: Cannot create file ZVAlarmTimes.txt\n%1 is a folder.")
                .arg(QDir::current().absoluteFilePath(QStringLiteral("ZVAlarmTimes.txt"))) });
    QVERIFY(!QFile::exists(QStringLiteral("ZVAlarms.txt")));

    QVERIFY(QDir().rmdir(QStringLiteral("ZVAlarmTimes.txt")));
    QVERIFY(form.close());
    QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept\r\n"));
    QCOMPARE(contents(QStringLiteral("ZVAlarmTimes.txt")), QByteArray("24 Dec 2026 08:00:00\r\n"));
    QCOMPARE(contents(QStringLiteral("ZVAlarmSet.txt")), QByteArray("Date\r\n"));
}

void TestAlarmWindow::closeThatComesWhileACloseRunsIsMadeAfterIt_data()
{
    QTest::addColumn<bool>("unreadableAtStart");
    QTest::newRow("the question answered No") << true;
    QTest::newRow("a save that cannot write") << false;
}

void TestAlarmWindow::closeThatComesWhileACloseRunsIsMadeAfterIt()
{
    QFETCH(bool, unreadableAtStart);
    if (unreadableAtStart) {
        QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmTimes.txt")));
        put(QStringLiteral("ZVAlarms.txt"), QStringLiteral("kept\r\n"));
    }
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    SetAlarmThroughPage(*form.alarmPage(), QStringLiteral("set"));
    form.alarmPage()->Store.WaitForSaves();
    if (!unreadableAtStart) {
        // The set saved; the close's save cannot replace the times file.
        QVERIFY(QFile::remove(QStringLiteral("ZVAlarmTimes.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmTimes.txt")));
    }
    const qsizetype boxesBefore = m_fixture.boxTexts().size();

    // The user closes the window again while the box of the first close has been answered but
    // that close still runs (a siren that rang inside the box plays on under it), and the window
    // gets the close as the window system delivers it.
    bool closedInside = true;
    m_fixture.duringNextBox([&] {
        QCloseEvent again;
        QCoreApplication::sendEvent(form.windowHandle(), &again);
        closedInside = again.isAccepted();
    });
    MessageBoxes::setAnswer(false);
    QVERIFY(!form.close());
    QVERIFY(!closedInside);
    QVERIFY(form.isVisible());
    QCOMPARE(m_fixture.boxTexts().size(), boxesBefore + 1);

    // Once the first close is over, the second is made: it asks or saves again, and closes.
    MessageBoxes::setAnswer(true);
    if (!unreadableAtStart)
        QVERIFY(QDir().rmdir(QStringLiteral("ZVAlarmTimes.txt")));
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(m_fixture.boxTexts().size(), boxesBefore + (unreadableAtStart ? 2 : 1));
    QVERIFY(form.Closed());
    if (unreadableAtStart) {
        QCOMPARE(m_fixture.boxTexts().last(), m_fixture.boxTexts().at(boxesBefore));
        QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("kept\r\n"));
    } else {
        QCOMPARE(contents(QStringLiteral("ZVAlarms.txt")), QByteArray("set\r\n"));
    }
}

void TestAlarmWindow::closesWithNoAlarmsWhereNoFileCanBeCreated()
{
    // Started there: a folder where no user, root included, creates a file. The alarm folder is
    // the one the window loaded from, whatever the working folder is later.
    QVERIFY(QDir::setCurrent(QStringLiteral("/proc/self")));
    TForm1& form = m_fixture.start();
    QVERIFY(form.close());
    QCOMPARE(m_fixture.boxTexts(), QStringList {});
}

void TestAlarmWindow::alarmDueUnderTheFailedCloseKeepsRinging_data()
{
    QTest::addColumn<bool>("resume");
    QTest::newRow("status ticker") << false;
    QTest::newRow("resume re-check") << true;
}

void TestAlarmWindow::alarmDueUnderTheFailedCloseKeepsRinging()
{
    QFETCH(bool, resume);
    // Nothing is due at the start; "soon" falls due while the box of the close's failed save
    // waits for the user.
    put(QStringLiteral("ZVAlarms.txt"), QStringLiteral("in two days\r\nsoon\r\n"));
    put(QStringLiteral("ZVAlarmTimes.txt"),
        QStringLiteral("23 Dec 2026 12:00:00\r\n21 Dec 2026 12:00:30\r\n"));
    put(QStringLiteral("ZVAlarmSet.txt"), QStringLiteral("Date\r\nDate\r\n"));
    TForm1& form = m_fixture.start();
    QVERIFY(QFile::remove(QStringLiteral("ZVAlarmSet.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("ZVAlarmSet.txt")));
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    m_fixture.duringNextBox([&] {
        m_fixture.fake().ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 1)));
        if (resume)
            form.alarmPage()->AlarmCheck();
        else
            form.TimerTitleTimer();
    });
    QVERIFY(!form.close());
    QCOMPARE(m_fixture.boxTexts(),
        QStringList {
            QStringLiteral("Cannot create file ZVAlarmSet.txt\n%1 is a folder.")
                .arg(QDir::current().absoluteFilePath(QStringLiteral("ZVAlarmSet.txt"))) });

    // The window stays, and the alarm that began to ring inside the box rings on, the index
    // still on the alarm that rang.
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

    // "OK" takes off the alarm that rang, and only that one, and saves.
    QVERIFY(QDir().rmdir(QStringLiteral("ZVAlarmSet.txt")));
    m_fixture.fake().ticks.setNow(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 2)));
    QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
    form.alarmPage()->Store.WaitForSaves();
    const AlarmStore& store = form.alarmPage()->Store;
    QVERIFY(!store.AlarmMessages().contains(QStringLiteral("soon")));
    QVERIFY(store.AlarmMessages().contains(QStringLiteral("in two days")));
    QVERIFY(form.alarmPage()->GroupBoxAlarmTime->isVisible()
        && !form.alarmPage()->ButtonSnooze->isEnabled());
    QCOMPARE(
        contents(QStringLiteral("ZVAlarms.txt")), AlarmFiles::EncodeLines(store.AlarmMessages()));
    QCOMPARE(
        contents(QStringLiteral("ZVAlarmTimes.txt")), AlarmFiles::EncodeLines(store.AlarmTimes()));
    QCOMPARE(
        contents(QStringLiteral("ZVAlarmSet.txt")), AlarmFiles::EncodeLines(store.AlarmKinds()));
}

QTEST_MAIN(TestAlarmWindow)
#include "tst_alarmwindow.moc"
