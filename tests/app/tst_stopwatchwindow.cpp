// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "components/ThdTimer.h"
#include "pages/stopwatch/UnitSWLog.h"
#include "platform/MouseDownButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/FormFixture.h"
#include "tests/support/LapLogShown.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace std::chrono_literals;

/// The Stopwatch page with the rest of the window: the title it gives the window, and the lap log
/// with the Timer page's countdown running and ending.
class TestStopwatchWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void titleFollowsThePageInFront();
    void timersKeepRunningWhileTheLogShows();
    void countdownAlertClosesTheLog();

private:
    /// Clicks Log and runs inside while the log shows modally, its result set to accepted; a
    /// failure inside, or a log still open after 10 s, closes it.
    void whileLogShows(const std::function<void()>& inside);

    FormFixture m_fixture;
    TForm1* m_form = nullptr;
    TFormSWLog* m_log = nullptr;
};

void TestStopwatchWindow::init()
{
    m_fixture.setUp(FakeTickSource().now());
    m_form = &m_fixture.start();
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet4);
    m_log = m_form->stopwatchPage()->LapLogWindow();
}

void TestStopwatchWindow::cleanup()
{
    m_log = nullptr;
    m_form = nullptr;
    m_fixture.tearDown();
}

void TestStopwatchWindow::whileLogShows(const std::function<void()>& inside)
{
    QVERIFY(RunWhileLapLogShows(m_log, m_form->stopwatchPage()->SWLog, inside));
}

void TestStopwatchWindow::titleFollowsThePageInFront()
{
    TForm1& form = *m_form;
    // The status ticker is called directly: its one-second timer only decides when it runs.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Alarm"));

    form.PageControl1->setCurrentWidget(form.TabSheet4);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:00:00"));

    form.PageControl1->setCurrentWidget(form.TabSheet6);
    form.TimerTitleTimer();
    QVERIFY2(form.windowTitle().startsWith(QStringLiteral("Zelvane : ")),
        qPrintable(form.windowTitle()));
}

void TestStopwatchWindow::timersKeepRunningWhileTheLogShows()
{
    TForm1& form = *m_form;
    FakeEnvironment& fake = m_fixture.fake();
    // A countdown of 5 s that does not end while the log shows, and a running stopwatch.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form.timerPage()->SpinEdit3, Qt::Key_Up);
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 05"));
    QTest::mouseClick(form.stopwatchPage()->SWStart, Qt::LeftButton);
    fake.ticks.advance(1200);

    whileLogShows([&] {
        // The status ticker is a message-loop timer; the countdown's ticks come from its worker
        // thread as posted events.
        fake.ticks.advance(1300);
        QTRY_COMPARE_WITH_TIMEOUT(
            form.windowTitle(), QStringLiteral("Stopwatch: 00:00:02:50"), 5000);
        fake.timerClock.advance(1000ms);
        QTRY_COMPARE_WITH_TIMEOUT(
            form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 04"), 5000);
        QVERIFY(m_log->isVisible());
        QTest::mouseClick(m_log->OKButton, Qt::LeftButton);
    });
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Stop"));
    QVERIFY(form.timerPage()->TimerTimer->Enabled());
}

void TestStopwatchWindow::countdownAlertClosesTheLog()
{
    TForm1& form = *m_form;
    QVERIFY(form.timerPage()->CheckBox1->isChecked());
    QTest::keyClick(form.timerPage()->SpinEdit3, Qt::Key_Up);
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    // Only the countdown's end closes the log here.
    whileLogShows([&] { m_fixture.fake().timerClock.advance(1000ms); });
    QCOMPARE(form.timerPage()->ButtonTimerStart->text(), QStringLiteral("OK"));
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    QCOMPARE(m_log->result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestStopwatchWindow)
#include "tst_stopwatchwindow.moc"
