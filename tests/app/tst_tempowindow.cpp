// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Tempo page in the whole window: the window's title and the application's follow the page's
// status text, word for word, while its tab is in front.
#include "app/vezizovazi.h"
#include "platform/Application.h"
#include "platform/MouseDownButton.h"
#include "platform/PageControl.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/FormFixture.h"

#include <QTest>

class TestTempoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.setUp(46376.5); }
    void cleanup() { m_fixture.tearDown(); }
    void titleFollowsTheMeasuredTempo();

private:
    FormFixture m_fixture;
};

void TestTempoWindow::titleFollowsTheMeasuredTempo()
{
    TForm1& form = m_fixture.start();
    form.PageControl1->setCurrentWidget(form.TabSheet5);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Tempo: 0 beats per minute"));
    // Presses 8000 ms apart: " 7.50", its leading space kept in both titles.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            m_fixture.fake().ticks.advance(8000);
        QTest::mouseClick(form.tempoPage()->Button3, Qt::LeftButton);
    }
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Tempo:  7.50 beats per minute"));
    QCOMPARE(TApplication::Title(), form.windowTitle());
}

QTEST_MAIN(TestTempoWindow)
#include "tst_tempowindow.moc"
