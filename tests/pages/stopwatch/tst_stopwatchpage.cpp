// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/stopwatch/StopwatchPage.h"
#include "platform/MouseDownButton.h"
#include "tests/support/FakePageHost.h"
#include "tests/support/FakeTickSource.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

/// The Stopwatch page alone, on a sheet of its own, against a fake window.
class TestStopwatchPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pressesStartAndStop_data();
    void pressesStartAndStop();
    void anyButtonCountsALap_data();
    void anyButtonCountsALap();
    void doubleClickStartsAndStops();
    void keyboardDoesNothing_data();
    void keyboardDoesNothing();
    void lapLogGrowsAndResets();
    void resetWhileRunning();
    void lateRefreshIsIgnored();
    void statusTextFollowsTheDisplay();
    void smallAndBigAskTheWindow();

private:
    // Members are destroyed in reverse order of declaration, so the page goes before the sheet,
    // the host and the tick source it was built with. cleanup() resets them in that same order;
    // keep the two in step.
    std::unique_ptr<FakeTickSource> m_ticks;
    std::unique_ptr<FakePageHost> m_host;
    std::unique_ptr<QWidget> m_sheet;
    std::unique_ptr<StopwatchPage> m_page;
};

// Qt Test runs this before every test function and again for each data row, so no test sees ticks,
// laps or requests left by another.
void TestStopwatchPage::init()
{
    m_ticks = std::make_unique<FakeTickSource>();
    m_host = std::make_unique<FakePageHost>();
    // The window's page, without the tab row.
    m_sheet = std::make_unique<QWidget>();
    m_sheet->resize(303, 193);
    m_page = std::make_unique<StopwatchPage>(m_sheet.get(), *m_host, *m_ticks);
    m_sheet->show();
    // isVisible() is false for a control while its window is hidden, so the tests that compare the
    // live and frozen displays need the sheet to be shown first.
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
}

void TestStopwatchPage::cleanup()
{
    // Only "Small" and "Big" ask anything of the window; smallAndBigAskTheWindow takes its own.
    const QStringList requests = m_host ? m_host->requests : QStringList();
    // The requests were copied above because the host is destroyed here. The comparison comes
    // last, since a failing QCOMPARE returns at once and would leave these objects standing.
    m_page.reset();
    m_sheet.reset();
    m_host.reset();
    m_ticks.reset();
    QCOMPARE(requests, QStringList());
}

// Also fills the rows for anyButtonCountsALap. Both tests fetch the column by its name, "button",
// so renaming it means changing both.
void TestStopwatchPage::pressesStartAndStop_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestStopwatchPage::pressesStartAndStop()
{
    QFETCH(Qt::MouseButton, button);
    StopwatchPage& page = *m_page;
    QTest::mousePress(page.SWStart, button);
    // The press alone starts: no release has happened yet.
    QCOMPARE(page.SWStart->text(), QStringLiteral("Stop"));
    QVERIFY(page.SWTimer->isActive());
    QVERIFY(page.SWLap->isEnabled());
    QVERIFY(page.CurrentTime->isVisible() && !page.CurrentFreeze->isVisible());
    QTest::mouseRelease(page.SWStart, button);
    QCOMPARE(page.SWStart->text(), QStringLiteral("Stop"));

    // 1999 ms must read 01:99: the display counts hundredths and drops the last digit. Rounding
    // would give 02:00.
    m_ticks->advance(1999);
    QTest::mousePress(page.SWStart, button);
    QCOMPARE(page.SWStart->text(), QStringLiteral("Start"));
    QVERIFY(!page.SWTimer->isActive());
    QVERIFY(!page.SWLap->isEnabled());
    QCOMPARE(page.CurrentFreeze->text(), QStringLiteral("00:00:01:99"));
    // With no lap taken, the lap time runs from the start and equals the total.
    QCOMPARE(page.CurrentLapFreeze->text(), QStringLiteral("00:00:01:99"));
    QVERIFY(!page.CurrentTime->isVisible() && page.CurrentFreeze->isVisible());
    QVERIFY(!page.CurrentLap->isVisible() && page.CurrentLapFreeze->isVisible());
    QTest::mouseRelease(page.SWStart, button);
}

void TestStopwatchPage::anyButtonCountsALap_data()
{
    pressesStartAndStop_data();
}

void TestStopwatchPage::anyButtonCountsALap()
{
    QFETCH(Qt::MouseButton, button);
    StopwatchPage& page = *m_page;
    // A stopped stopwatch's Lap button takes no presses.
    QTest::mouseClick(page.SWLap, button);
    QCOMPARE(page.LapNumber->text(), QStringLiteral("0"));

    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    // For the first lap the total, the lap time and the average are all the same 10 s, so each
    // field and each cell of row 1 shows 00:00:10:00.
    m_ticks->advance(10000);
    QTest::mousePress(page.SWLap, button);
    QCOMPARE(page.LapNumber->text(), QStringLiteral("1"));
    QCOMPARE(page.LapFreeze->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(page.LapLast->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(page.LapAvg->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(page.LapLog.cell(0, 1), QStringLiteral("1"));
    QCOMPARE(page.LapLog.cell(1, 1), QStringLiteral("00:00:10:00"));
    QCOMPARE(page.LapLog.cell(2, 1), QStringLiteral("00:00:10:00"));
    QCOMPARE(page.LapLog.cell(3, 1), QStringLiteral("00:00:10:00"));
    // The lap was counted on the press; the release must not count a second one.
    QTest::mouseRelease(page.SWLap, button);
    QCOMPARE(page.LapNumber->text(), QStringLiteral("1"));
}

void TestStopwatchPage::doubleClickStartsAndStops()
{
    StopwatchPage& page = *m_page;
    // Counts both ways a press arrives: one signal from the plain click and one from the
    // double-click, so the second of two fast presses stops the stopwatch instead of being lost.
    // It stops after 180 ms, hence 00:18.
    QSignalSpy presses(page.SWStart, &MouseDownButton::mouseDown);
    // A desktop delivers a double-click as a press, a release, a double-click and a release.
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    QCOMPARE(page.SWStart->text(), QStringLiteral("Stop"));
    m_ticks->advance(180);
    QTest::mouseDClick(page.SWStart, Qt::LeftButton);
    QCOMPARE(presses.count(), 2);
    QCOMPARE(page.CurrentFreeze->text(), QStringLiteral("00:00:00:18"));
    QCOMPARE(page.SWStart->text(), QStringLiteral("Start"));
    QVERIFY(page.CurrentFreeze->isVisible());
    QVERIFY(!page.SWTimer->isActive());
}

void TestStopwatchPage::keyboardDoesNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
}

void TestStopwatchPage::keyboardDoesNothing()
{
    QFETCH(int, key);
    StopwatchPage& page = *m_page;
    page.SWStart->setFocus();
    QSignalSpy presses(page.SWStart, &MouseDownButton::mouseDown);
    // A plain QPushButton emits clicked when Space is pressed on it, so this signal is watched
    // beside mouseDown.
    QSignalSpy clicks(page.SWStart, &QPushButton::clicked);
    QTest::keyClick(page.SWStart, Qt::Key(key));
    QCOMPARE(presses.count(), 0);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(page.SWStart->text(), QStringLiteral("Start"));
}

void TestStopwatchPage::lapLogGrowsAndResets()
{
    StopwatchPage& page = *m_page;
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    for (int lap = 1; lap <= 9; ++lap) {
        m_ticks->advance(1000);
        QTest::mouseClick(page.SWLap, Qt::LeftButton);
        // Row 0 is the header, so lap n needs n + 1 rows, and there are never fewer than 8. Lap 7
        // still fits in 8 rows, lap 8 makes 9 and lap 9 makes 10.
        QCOMPARE(page.LapLog.rowCount(), std::max(8, lap + 1));
    }
    QCOMPARE(page.LapLog.cell(1, 9), QStringLiteral("00:00:09:00"));
    QTest::mouseClick(page.SWReset, Qt::LeftButton);
    QCOMPARE(page.LapLog.rowCount(), 8);
    // Starts at row 1 because row 0 holds the column titles, which are not emptied.
    for (int row = 1; row < 8; ++row)
        for (int column = 0; column < 4; ++column)
            QVERIFY(page.LapLog.cell(column, row).isEmpty());
}

void TestStopwatchPage::resetWhileRunning()
{
    StopwatchPage& page = *m_page;
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    m_ticks->advance(3000);
    QTest::mouseClick(page.SWLap, Qt::LeftButton);
    m_ticks->advance(500);
    // Calls the timer's handler directly, so the display is refreshed at exactly this tick without
    // waiting on the event loop. The total is 3000 + 500 = 3500 ms, and the lap, counted from the
    // press at 3000, is 500 ms.
    page.SWTimerTimer();
    QCOMPARE(page.CurrentTime->text(), QStringLiteral("00:00:03:50"));
    QCOMPARE(page.CurrentLap->text(), QStringLiteral("00:00:00:50"));

    QTest::mouseClick(page.SWReset, Qt::LeftButton);
    QCOMPARE(page.SWStart->text(), QStringLiteral("Start"));
    QVERIFY(!page.SWLap->isEnabled());
    QVERIFY(!page.SWTimer->isActive());
    for (QLineEdit* edit : { page.CurrentTime, page.CurrentFreeze, page.CurrentLap,
             page.CurrentLapFreeze, page.LapFreeze, page.LapLast, page.LapAvg })
        QCOMPARE(edit->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(page.LapNumber->text(), QStringLiteral("0"));
    // The live pair stays in front until the next Start or Stop.
    QVERIFY(page.CurrentTime->isVisible() && !page.CurrentFreeze->isVisible());

    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    // The new run counts from zero: 250 ms gives 00:25, with nothing kept of the 3500 ms before
    // the reset.
    m_ticks->advance(250);
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    QCOMPARE(page.CurrentFreeze->text(), QStringLiteral("00:00:00:25"));
}

void TestStopwatchPage::lateRefreshIsIgnored()
{
    StopwatchPage& page = *m_page;
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    m_ticks->advance(400);
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    m_ticks->advance(400);
    // A refresh that arrives after the stop. No refresh ran during the 400 ms run, so the live
    // display still holds zeros, and this call must not write a time into it or into NowTick.
    page.SWTimerTimer();
    QCOMPARE(page.CurrentTime->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(page.Stopwatch.NowTick, 0);
}

void TestStopwatchPage::statusTextFollowsTheDisplay()
{
    StopwatchPage& page = *m_page;
    QCOMPARE(page.StatusText(), QStringLiteral("Stopwatch: 00:00:00:00"));

    // Running: the live display, as last refreshed; stopped: the frozen one.
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    m_ticks->advance(1230);
    page.SWTimerTimer();
    // No refresh follows these 40 ms, so the status stays at 01:23 although 1270 ms have passed.
    m_ticks->advance(40);
    QCOMPARE(page.StatusText(), QStringLiteral("Stopwatch: 00:00:01:23"));
    // Stopping takes the time at the press itself: 1230 + 40 + 960 = 2230 ms, shown as 02:23 with
    // no refresh needed.
    m_ticks->advance(960);
    QTest::mouseClick(page.SWStart, Qt::LeftButton);
    QCOMPARE(page.StatusText(), QStringLiteral("Stopwatch: 00:00:02:23"));
}

void TestStopwatchPage::smallAndBigAskTheWindow()
{
    StopwatchPage& page = *m_page;
    QWidget* const hidden[] = { page.LabelCurrentTime, page.SWLog, page.SWReset };
    QWidget* const strip[]
        = { page.CurrentTime, page.CurrentFreeze, page.SWSmall, page.SWLap, page.SWStart };
    // Taken before any layout change, in the order of strip, to be compared with the geometry
    // after the return to normal size.
    QList<QRect> full;
    for (QWidget* control : strip)
        full << control->geometry();

    // "Small" only asks: the window lays the page out.
    QTest::mouseClick(page.SWSmall, Qt::LeftButton);
    QCOMPARE(m_host->requests, QStringList { QStringLiteral("enter compact mode") });
    QVERIFY(!page.CompactModeOn());
    QCOMPARE(page.SWSmall->text(), QStringLiteral("Small"));

    // The fake host only records the request, so the test lays the page out itself, in the
    // window's place.
    page.LayOutStrip(true);
    QVERIFY(page.CompactModeOn());
    QCOMPARE(page.SWSmall->text(), QStringLiteral("Big"));
    // isHidden() tells whether the control itself was hidden, whatever the state of its window.
    for (QWidget* control : hidden)
        QVERIFY(control->isHidden());
    // Every control of the strip fits its client area of 246 x 32, the live time on its twin.
    for (QWidget* control : strip)
        QVERIFY2(QRect(0, 0, 246, 32).contains(control->geometry()),
            qPrintable(QStringLiteral("%1,%2").arg(control->x()).arg(control->y())));
    QCOMPARE(page.CurrentTime->pos(), page.CurrentFreeze->pos());

    // The same button now asks for the opposite, as the page is in compact mode. The host's list
    // still holds the first request, so both are expected, in order.
    QTest::mouseClick(page.SWSmall, Qt::LeftButton);
    QCOMPARE(m_host->requests,
        (QStringList {
            QStringLiteral("enter compact mode"), QStringLiteral("restore normal size") }));

    page.LayOutStrip(false);
    QVERIFY(!page.CompactModeOn());
    QCOMPARE(page.SWSmall->text(), QStringLiteral("Small"));
    for (QWidget* control : hidden)
        QVERIFY(!control->isHidden());
    QList<QRect> back;
    for (QWidget* control : strip)
        back << control->geometry();
    QCOMPARE(back, full);
    // cleanup() fails any test that leaves requests behind, so the two expected ones are dropped
    // once checked.
    m_host->requests.clear();
}

// Supplies main() with a QApplication, which the widgets need before they can be made.
QTEST_MAIN(TestStopwatchPage)
#include "tst_stopwatchpage.moc"
