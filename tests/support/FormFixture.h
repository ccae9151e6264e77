// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/vezizovazi.h"
#include "common/TickSource.h"
#include "pages/about/AboutPage.h"
#include "pages/alarm/AlarmPage.h"
#include "pages/stopwatch/StopwatchPage.h"
#include "pages/tempo/TempoPage.h"
#include "pages/timer/TimerPage.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/PageControl.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/SandboxFixture.h"

#include <QDir>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

/// The main window's environment, faked (FormEnvironment::hiddenPagesAfterShow off).
inline FormEnvironment WindowEnvironment(FakeEnvironment& fake)
{
    return { fake.ticks, fake.timerClock, fake.ports, fake.pump, fake.beep(), fake.settingsFile };
}

/// The real main window on a faked environment, run in a temporary working directory of its own
/// (where it reads and writes the alarm files), with every message box answered at once and
/// kept (SandboxFixture). For QtTest cases on the GUI thread: setUp() from init(), tearDown()
/// from cleanup().
class FormFixture
{
public:
    /// Makes the working directory and enters it, answers message boxes from now on and sets
    /// the fake clock to now.
    void setUp(TDateTime now)
    {
        m_sandbox.setUp();
        if (QTest::currentTestFailed())
            return;
        m_fake = std::make_unique<FakeEnvironment>();
        m_fake->ticks.setNow(now);
    }

    /// Ends the window and the environment, shows message boxes again and goes back to the
    /// working directory of before.
    void tearDown()
    {
        m_form.reset();
        m_fake.reset();
        m_sandbox.tearDown();
    }

    /// Creates and shows the main window, after the files a test has put in the directory.
    TForm1& start()
    {
        m_form = std::make_unique<TForm1>(WindowEnvironment(*m_fake));
        m_form->show();
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        }();
        return *m_form;
    }

    FakeEnvironment& fake() { return *m_fake; }
    const FakeEnvironment& fake() const { return *m_fake; }

    /// The texts of the message boxes answered so far, in order.
    const QStringList& boxTexts() const { return m_sandbox.boxTexts(); }

    /// The same boxes as "title: text".
    QStringList titledBoxes() const { return m_sandbox.titledBoxes(); }

    /// Where each box's frame was asked to be placed on the screen; (-1, -1) where nowhere.
    const QList<QPoint>& boxPositions() const { return m_sandbox.boxPositions(); }

    /// Runs action inside the next box, before it is answered, as the timers and signals that a
    /// modal box's event loop serves run while it waits for the user.
    void duringNextBox(std::function<void()> action) { m_sandbox.duringNextBox(std::move(action)); }

private:
    SandboxFixture m_sandbox;
    std::unique_ptr<FakeEnvironment> m_fake;
    std::unique_ptr<TForm1> m_form;
};
