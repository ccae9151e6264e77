// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "platform/SpinEdit.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/FormFixture.h"

#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

/// The window's side of the countdown: the tab in front, the title and the siren.
class TestTimerWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.setUp(FakeTickSource().now()); }
    void cleanup() { m_fixture.tearDown(); }
    void countdownEndBringsItsTabAndTheSiren();

private:
    FormFixture m_fixture;
};

void TestTimerWindow::countdownEndBringsItsTabAndTheSiren()
{
    TForm1& form = m_fixture.start();
    FakeEnvironment& fake = m_fixture.fake();
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet6);
    form.timerPage()->SpinEdit3->setValue(1);
    form.timerPage()->ButtonTimerStart->click();
    // A running countdown titles the window only from its own page.
    form.TimerTitleTimer();
    QVERIFY(!form.windowTitle().startsWith(QStringLiteral("Timer")));

    fake.timerClock.advance(1000ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        form.timerPage()->ButtonTimerStart->text(), QStringLiteral("OK"), 5000);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    // The siren: 28 tones, each switched on through the gate and retuned with two count bytes.
    int countBytes = 0;
    for (const RecordingPorts::Access& access : fake.ports.accesses)
        countBytes += access.write && access.port == 0x42;
    QCOMPARE(countBytes, 56);
    QCOMPARE(fake.ports.read(0x61) & 3, 0);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Timer: 00 : 00 : 00 left"));
}

QTEST_MAIN(TestTimerWindow)
#include "tst_timerwindow.moc"
