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
/// kept. For QtTest cases on the GUI thread: setUp() from init(), tearDown() from cleanup().
class FormFixture
{
public:
    /// Makes the working directory and enters it, answers message boxes from now on and sets
    /// the fake clock to now.
    void setUp(TDateTime now)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_titles.clear();
        m_texts.clear();
        m_positions.clear();
        m_duringBox = nullptr;
        MessageBoxes::setResponder([this](const QString& title, const QString& text) {
            m_titles << title;
            m_texts << text;
            m_positions << MessageBoxes::requestedPosition().value_or(QPoint(-1, -1));
            if (m_duringBox)
                std::exchange(m_duringBox, nullptr)();
        });
        m_fake = std::make_unique<FakeEnvironment>();
        m_fake->ticks.setNow(now);
    }

    /// Ends the window and the environment, shows message boxes again and goes back to the
    /// working directory of before.
    void tearDown()
    {
        m_form.reset();
        m_fake.reset();
        MessageBoxes::setResponder({});
        MessageBoxes::setAnswer(false);
        TApplication::setTitle(QStringLiteral("Zelvane"));
        if (!m_previousDir.isEmpty())
            QDir::setCurrent(m_previousDir);
        m_previousDir.clear();
        m_dir.reset();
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
    const QStringList& boxTexts() const { return m_texts; }

    /// The same boxes as "title: text".
    QStringList titledBoxes() const
    {
        QStringList boxes;
        for (qsizetype i = 0; i < m_texts.size(); ++i)
            boxes << m_titles.at(i) + QStringLiteral(": ") + m_texts.at(i);
        return boxes;
    }

    /// Where each box's frame was asked to be placed on the screen; (-1, -1) where nowhere.
    const QList<QPoint>& boxPositions() const { return m_positions; }

    /// Runs action inside the next box, before it is answered, as the timers and signals that a
    /// modal box's event loop serves run while it waits for the user.
    void duringNextBox(std::function<void()> action) { m_duringBox = std::move(action); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<FakeEnvironment> m_fake;
    std::unique_ptr<TForm1> m_form;
    QStringList m_titles;
    QStringList m_texts;
    QList<QPoint> m_positions;
    std::function<void()> m_duringBox;
};
