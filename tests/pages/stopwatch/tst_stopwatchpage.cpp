#include "app/vezizovazi.h"
#include "platform/MouseDownButton.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/FormFixture.h"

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
    std::unique_ptr<FakeEnvironment> m_fake;
    std::unique_ptr<TForm1> m_form;
};

void TestStopwatchPage::init()
{
    m_fake = std::make_unique<FakeEnvironment>();
    m_form = std::make_unique<TForm1>(WindowEnvironment(*m_fake));
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet4);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestStopwatchPage::cleanup()
{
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
    QTest::mousePress(form.stopwatchPage()->SWStart, button);
    // The press alone starts: no release has happened yet.
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Stop"));
    QVERIFY(form.stopwatchPage()->SWTimer->isActive());
    QVERIFY(form.stopwatchPage()->SWLap->isEnabled());
    QVERIFY(form.stopwatchPage()->CurrentTime->isVisible()
        && !form.stopwatchPage()->CurrentFreeze->isVisible());
    QTest::mouseRelease(form.stopwatchPage()->SWStart, button);
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Stop"));

    m_fake->ticks.advance(1999);
    QTest::mousePress(form.stopwatchPage()->SWStart, button);
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Start"));
    QVERIFY(!form.stopwatchPage()->SWTimer->isActive());
    QVERIFY(!form.stopwatchPage()->SWLap->isEnabled());
    QCOMPARE(form.stopwatchPage()->CurrentFreeze->text(), QStringLiteral("00:00:01:99"));
    QCOMPARE(form.stopwatchPage()->CurrentLapFreeze->text(), QStringLiteral("00:00:01:99"));
    QVERIFY(!form.stopwatchPage()->CurrentTime->isVisible()
        && form.stopwatchPage()->CurrentFreeze->isVisible());
    QVERIFY(!form.stopwatchPage()->CurrentLap->isVisible()
        && form.stopwatchPage()->CurrentLapFreeze->isVisible());
    QTest::mouseRelease(form.stopwatchPage()->SWStart, button);
}

void TestStopwatchPage::anyButtonCountsALap_data()
{
    pressesStartAndStop_data();
}

void TestStopwatchPage::anyButtonCountsALap()
{
    QFETCH(Qt::MouseButton, button);
    TForm1& form = *m_form;
    // A stopped stopwatch's Lap button takes no presses.
    QTest::mouseClick(form.stopwatchPage()->SWLap, button);
    QCOMPARE(form.stopwatchPage()->LapNumber->text(), QStringLiteral("0"));

    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    m_fake->ticks.advance(10000);
    QTest::mousePress(form.stopwatchPage()->SWLap, button);
    QCOMPARE(form.stopwatchPage()->LapNumber->text(), QStringLiteral("1"));
    QCOMPARE(form.stopwatchPage()->LapFreeze->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.stopwatchPage()->LapLast->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.stopwatchPage()->LapAvg->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.stopwatchPage()->LapLog.cell(0, 1), QStringLiteral("1"));
    QCOMPARE(form.stopwatchPage()->LapLog.cell(1, 1), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.stopwatchPage()->LapLog.cell(2, 1), QStringLiteral("00:00:10:00"));
    QCOMPARE(form.stopwatchPage()->LapLog.cell(3, 1), QStringLiteral("00:00:10:00"));
    QTest::mouseRelease(form.stopwatchPage()->SWLap, button);
    QCOMPARE(form.stopwatchPage()->LapNumber->text(), QStringLiteral("1"));
}

void TestStopwatchPage::doubleClickStartsAndStops()
{
    TForm1& form = *m_form;
    QSignalSpy presses(form.stopwatchPage()->SWStart, &MouseDownButton::mouseDown);
    // A desktop delivers a double-click as a press, a release, a double-click and a release.
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Stop"));
    m_fake->ticks.advance(180);
    QTest::mouseDClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    QCOMPARE(presses.count(), 2);
    QCOMPARE(form.stopwatchPage()->CurrentFreeze->text(), QStringLiteral("00:00:00:18"));
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Start"));
    QVERIFY(form.stopwatchPage()->CurrentFreeze->isVisible());
    QVERIFY(!form.stopwatchPage()->SWTimer->isActive());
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
    form.stopwatchPage()->SWStart->setFocus();
    QSignalSpy presses(form.stopwatchPage()->SWStart, &MouseDownButton::mouseDown);
    QSignalSpy clicks(form.stopwatchPage()->SWStart, &QPushButton::clicked);
    QTest::keyClick(form.stopwatchPage()->SWStart, Qt::Key(key));
    QCOMPARE(presses.count(), 0);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Start"));
}

void TestStopwatchPage::lapLogGrowsAndResets()
{
    TForm1& form = *m_form;
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    for (int lap = 1; lap <= 9; ++lap) {
        m_fake->ticks.advance(1000);
        QTest::mouseClick(form.stopwatchPage()->SWLap, Qt::LeftButton);
        QCOMPARE(form.stopwatchPage()->LapLog.rowCount(), std::max(8, lap + 1));
    }
    QCOMPARE(form.stopwatchPage()->LapLog.cell(1, 9), QStringLiteral("00:00:09:00"));
    QTest::mouseClick(form.stopwatchPage()->SWReset, Qt::LeftButton);
    QCOMPARE(form.stopwatchPage()->LapLog.rowCount(), 8);
    for (int row = 1; row < 8; ++row)
        for (int column = 0; column < 4; ++column)
            QVERIFY(form.stopwatchPage()->LapLog.cell(column, row).isEmpty());
}

void TestStopwatchPage::resetWhileRunning()
{
    TForm1& form = *m_form;
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    m_fake->ticks.advance(3000);
    QTest::mouseClick(form.stopwatchPage()->SWLap, Qt::LeftButton);
    m_fake->ticks.advance(500);
    form.stopwatchPage()->SWTimerTimer();
    QCOMPARE(form.stopwatchPage()->CurrentTime->text(), QStringLiteral("00:00:03:50"));
    QCOMPARE(form.stopwatchPage()->CurrentLap->text(), QStringLiteral("00:00:00:50"));

    QTest::mouseClick(form.stopwatchPage()->SWReset, Qt::LeftButton);
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Start"));
    QVERIFY(!form.stopwatchPage()->SWLap->isEnabled());
    QVERIFY(!form.stopwatchPage()->SWTimer->isActive());
    for (QLineEdit* edit : { form.stopwatchPage()->CurrentTime, form.stopwatchPage()->CurrentFreeze,
             form.stopwatchPage()->CurrentLap, form.stopwatchPage()->CurrentLapFreeze,
             form.stopwatchPage()->LapFreeze, form.stopwatchPage()->LapLast,
             form.stopwatchPage()->LapAvg })
        QCOMPARE(edit->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(form.stopwatchPage()->LapNumber->text(), QStringLiteral("0"));
    // The live pair stays in front until the next Start or Stop.
    QVERIFY(form.stopwatchPage()->CurrentTime->isVisible()
        && !form.stopwatchPage()->CurrentFreeze->isVisible());

    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    m_fake->ticks.advance(250);
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    QCOMPARE(form.stopwatchPage()->CurrentFreeze->text(), QStringLiteral("00:00:00:25"));
}

void TestStopwatchPage::lateRefreshIsIgnored()
{
    TForm1& form = *m_form;
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    m_fake->ticks.advance(400);
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    m_fake->ticks.advance(400);
    form.stopwatchPage()->SWTimerTimer();
    QCOMPARE(form.stopwatchPage()->CurrentTime->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(form.stopwatchPage()->Stopwatch.NowTick, 0);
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
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    m_fake->ticks.advance(1230);
    form.stopwatchPage()->SWTimerTimer();
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:01:23"));
    m_fake->ticks.advance(1000);
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:02:23"));

    form.PageControl1->setCurrentWidget(form.TabSheet6);
    form.TimerTitleTimer();
    QVERIFY2(form.windowTitle().startsWith(QStringLiteral("Zelvane : ")),
        qPrintable(form.windowTitle()));
}

QTEST_MAIN(TestStopwatchPage)
#include "tst_stopwatchpage.moc"
