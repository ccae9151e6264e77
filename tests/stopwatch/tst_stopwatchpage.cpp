/*
 * Presses the buttons of the form's stopwatch page and checks the displays, the lap log and the
 * window title against a fake tick count. Every test gets a new form on a new FakeEnvironment, and
 * stopwatch time moves by hand through m_fake->ticks.advance. Running times appear in the live
 * fields once SWTimerTimer is called, while a Stop writes the frozen fields and brings them to the
 * front. The title is then taken from whichever display applies, so a test must refresh the
 * display before the title.
 */
#include "app/vezizovazi.h"
#include "platform/MouseDownButton.h"
#include "tests/support/FakeEnvironment.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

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
    void titleFollowsPage();

private:
    // Declared before the form so that it is destroyed after it; the form is built on this
    // object's environment.
    std::unique_ptr<FakeEnvironment> m_fake;
    std::unique_ptr<TForm1> m_form;
};

void TestStopwatchPage::init()
{
    m_fake = std::make_unique<FakeEnvironment>();
    m_form = std::make_unique<TForm1>(m_fake->environment());
    // A widget on a hidden tab page reports isVisible() as false, so the visibility checks need
    // this page in front.
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet4);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestStopwatchPage::cleanup()
{
    // The form goes first, while the environment it was given still exists.
    m_form.reset();
    m_fake.reset();
}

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
    TForm1& form = *m_form;
    QTest::mousePress(form.SWStart, button);
    // The press alone starts: no release has happened yet.
    QCOMPARE(form.SWStart->text(), QStringLiteral("Stop"));
    QVERIFY(form.SWTimer->isActive());
    QVERIFY(form.SWLap->isEnabled());
    QVERIFY(form.CurrentTime->isVisible() && !form.CurrentFreeze->isVisible());
    QTest::mouseRelease(form.SWStart, button);
    QCOMPARE(form.SWStart->text(), QStringLiteral("Stop"));

    // Ticks are milliseconds and the last field is hundredths, cut off rather than rounded: 1999
    // gives 01:99, not 02:00.
    m_fake->ticks.advance(1999);
    QTest::mousePress(form.SWStart, button);
    QCOMPARE(form.SWStart->text(), QStringLiteral("Start"));
    QVERIFY(!form.SWTimer->isActive());
    QVERIFY(!form.SWLap->isEnabled());
    QCOMPARE(form.CurrentFreeze->text(), QStringLiteral("00:00:01:99"));
    // No lap was counted, so the current lap is as long as the whole run.
    QCOMPARE(form.CurrentLapFreeze->text(), QStringLiteral("00:00:01:99"));
    QVERIFY(!form.CurrentTime->isVisible() && form.CurrentFreeze->isVisible());
    QVERIFY(!form.CurrentLap->isVisible() && form.CurrentLapFreeze->isVisible());
    QTest::mouseRelease(form.SWStart, button);
}

void TestStopwatchPage::anyButtonCountsALap_data()
{
    // Shares the three button rows, as a QtTest data slot is an ordinary method.
    pressesStartAndStop_data();
}

void TestStopwatchPage::anyButtonCountsALap()
{
    QFETCH(Qt::MouseButton, button);
    TForm1& form = *m_form;
    // A stopped stopwatch's Lap button takes no presses.
    QTest::mouseClick(form.SWLap, button);
    QCOMPARE(form.LapNumber->text(), QStringLiteral("0"));

    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    m_fake->ticks.advance(10000);
    // With a single lap of 10000 ticks, the total, the last lap and the average all come to ten
    // seconds.
    QTest::mousePress(form.SWLap, button);
    QCOMPARE(form.LapNumber->text(), QStringLiteral("1"));
    QCOMPARE(form.LapFreeze->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.LapLast->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.LapAvg->text(), QStringLiteral("00:00:10:00"));
    // Cells are addressed by column and then row, and lap n goes into row n.
    QCOMPARE(form.LapLog.cell(0, 1), QStringLiteral("1"));
    QCOMPARE(form.LapLog.cell(1, 1), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.LapLog.cell(2, 1), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.LapLog.cell(3, 1), QStringLiteral("00:00:10:00"));
    // The lap was counted at the press; the release must not count another.
    QTest::mouseRelease(form.SWLap, button);
    QCOMPARE(form.LapNumber->text(), QStringLiteral("1"));
}

void TestStopwatchPage::doubleClickStartsAndStops()
{
    TForm1& form = *m_form;
    QSignalSpy presses(form.SWStart, &MouseDownButton::mouseDown);
    // A desktop delivers a double-click as a press, a release, a double-click and a release.
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    QCOMPARE(form.SWStart->text(), QStringLiteral("Stop"));
    m_fake->ticks.advance(180);
    // The double-click event has to count as a second press. Otherwise a quick Start and Stop
    // would leave the stopwatch running; here it stops at 180 ticks, shown as 00:18.
    QTest::mouseDClick(form.SWStart, Qt::LeftButton);
    QCOMPARE(presses.count(), 2);
    QCOMPARE(form.CurrentFreeze->text(), QStringLiteral("00:00:00:18"));
    QCOMPARE(form.SWStart->text(), QStringLiteral("Start"));
    QVERIFY(form.CurrentFreeze->isVisible());
    QVERIFY(!form.SWTimer->isActive());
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
    TForm1& form = *m_form;
    form.SWStart->setFocus();
    QSignalSpy presses(form.SWStart, &MouseDownButton::mouseDown);
    // A QPushButton normally turns Space into a click, so clicked is watched as well as the
    // button's own mouseDown signal.
    QSignalSpy clicks(form.SWStart, &QPushButton::clicked);
    QTest::keyClick(form.SWStart, Qt::Key(key));
    QCOMPARE(presses.count(), 0);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(form.SWStart->text(), QStringLiteral("Start"));
}

void TestStopwatchPage::lapLogGrowsAndResets()
{
    TForm1& form = *m_form;
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    for (int lap = 1; lap <= 9; ++lap) {
        m_fake->ticks.advance(1000);
        QTest::mouseClick(form.SWLap, Qt::LeftButton);
        // The log has at least eight rows, and row 0 holds no lap. Laps 1 to 7 fit into it, lap 8
        // makes nine rows and lap 9 makes ten.
        QCOMPARE(form.LapLog.rowCount(), std::max(8, lap + 1));
    }
    // Column 1 holds the running total, not the lap's own length: nine laps of one second give
    // nine seconds.
    QCOMPARE(form.LapLog.cell(1, 9), QStringLiteral("00:00:09:00"));
    QTest::mouseClick(form.SWReset, Qt::LeftButton);
    QCOMPARE(form.LapLog.rowCount(), 8);
    // Row 0 is left out because laps start at row 1. The rows that remain after shrinking must be
    // blank too, not just fewer.
    for (int row = 1; row < 8; ++row)
        for (int column = 0; column < 4; ++column)
            QVERIFY(form.LapLog.cell(column, row).isEmpty());
}

void TestStopwatchPage::resetWhileRunning()
{
    TForm1& form = *m_form;
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    m_fake->ticks.advance(3000);
    QTest::mouseClick(form.SWLap, Qt::LeftButton);
    m_fake->ticks.advance(500);
    // Called directly, so the refresh does not depend on real time. At 3500 ticks the total is
    // 03:50, and the lap, counted from the press at 3000, is 00:50.
    form.SWTimerTimer();
    QCOMPARE(form.CurrentTime->text(), QStringLiteral("00:00:03:50"));
    QCOMPARE(form.CurrentLap->text(), QStringLiteral("00:00:00:50"));

    QTest::mouseClick(form.SWReset, Qt::LeftButton);
    QCOMPARE(form.SWStart->text(), QStringLiteral("Start"));
    QVERIFY(!form.SWLap->isEnabled());
    QVERIFY(!form.SWTimer->isActive());
    // The frozen fields are hidden at this point but must be cleared as well.
    for (QLineEdit* edit : { form.CurrentTime, form.CurrentFreeze, form.CurrentLap,
             form.CurrentLapFreeze, form.LapFreeze, form.LapLast, form.LapAvg })
        QCOMPARE(edit->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(form.LapNumber->text(), QStringLiteral("0"));
    // The live pair stays in front until the next Start or Stop.
    QVERIFY(form.CurrentTime->isVisible() && !form.CurrentFreeze->isVisible());

    // A new run starts from zero: 250 ticks give 00:25, with nothing carried over from the 3500
    // before the reset.
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    m_fake->ticks.advance(250);
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    QCOMPARE(form.CurrentFreeze->text(), QStringLiteral("00:00:00:25"));
}

void TestStopwatchPage::lateRefreshIsIgnored()
{
    TForm1& form = *m_form;
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    m_fake->ticks.advance(400);
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    m_fake->ticks.advance(400);
    // Stands for a timer event that arrives after Stop. No refresh ran while the stopwatch was
    // going, so the live field and NowTick must both still be zero, although 800 ticks have
    // passed.
    form.SWTimerTimer();
    QCOMPARE(form.CurrentTime->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(form.Stopwatch.NowTick, 0);
}

void TestStopwatchPage::titleFollowsPage()
{
    TForm1& form = *m_form;
    // The status ticker is called directly: its one-second timer only decides when it runs.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Alarm"));

    form.PageControl1->setCurrentWidget(form.TabSheet4);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:00:00"));

    // Running: the live display; stopped: the frozen one.
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    m_fake->ticks.advance(1230);
    // The title copies the display's text, so without this refresh it would still show zero.
    form.SWTimerTimer();
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:01:23"));
    // Stopping at 2230 ticks writes 02:23 to the frozen field, while the live one still says
    // 01:23, so the title shows which of the two was read.
    m_fake->ticks.advance(1000);
    QTest::mouseClick(form.SWStart, Qt::LeftButton);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:02:23"));

    form.PageControl1->setCurrentWidget(form.TabSheet6);
    form.TimerTitleTimer();
    // Only the start of the title is fixed here; the message prints the whole title on failure,
    // which a plain QVERIFY would not.
    QVERIFY2(form.windowTitle().startsWith(QStringLiteral("Zelvane : ")),
        qPrintable(form.windowTitle()));
}

QTEST_MAIN(TestStopwatchPage)
#include "tst_stopwatchpage.moc"
