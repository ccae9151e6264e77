// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "common/ProfileFile.h"
#include "components/ThdTimer.h"
#include "platform/ErrorBoundary.h"
#include "platform/MouseDownButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/FormFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

/// Compact stopwatch mode: the strip, the way back, and the positions each keeps.
class TestCompactMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void inAndOutWithThePositionsStored();
    void stopwatchRunsOnInTheStrip();
    void closingInCompactMode();
    void countdownEndBringsTheFullWindowBack();
    void pageKeysLeaveTheStripAlone_data();
    void pageKeysLeaveTheStripAlone();
    void screenReaderFindsNoTabInTheStrip();
    void refusedWriteLeavesAWindowShown_data();
    void refusedWriteLeavesAWindowShown();
    void refusedWriteLetsTheAlertRunInFull_data();
    void refusedWriteLetsTheAlertRunInFull();
    void nothingRunsAfterTheLastSave_data();
    void nothingRunsAfterTheLastSave();

private:
    void createForm();
    /// Clicks SWSmall and waits for the window to show again.
    void clickSmall();
    QByteArray settingsText() const;
    /// The window and the strip's controls as "name left,top widthxheight", and what is hidden.
    QStringList layout() const;
    /// Whether the tab row shows, and which tabs are enabled: "shown 11111".
    QString tabAccess() const;

    FormFixture m_fixture;
    TForm1* m_form = nullptr;
};

namespace {

const QStringList kFullLayout { QStringLiteral("window 303x193, normal"),
    QStringLiteral("tabs 11111, Stopwatch in front"), QStringLiteral("PageControl1 0,0 303x193"),
    QStringLiteral("CurrentTime 120,10 65x21"), QStringLiteral("CurrentFreeze 120,10 65x21"),
    QStringLiteral("SWSmall 248,10 41x35 Small"), QStringLiteral("SWLap 200,88 89x35"),
    QStringLiteral("SWStart 200,127 89x35"), QStringLiteral("hidden: none") };

const QStringList kCompactLayout { QStringLiteral("window 246x32, stays on top"),
    QStringLiteral("tabs 00000, Stopwatch in front"), QStringLiteral("PageControl1 0,0 248x33"),
    QStringLiteral("CurrentTime 1,1 65x21"), QStringLiteral("CurrentFreeze 1,1 65x21"),
    QStringLiteral("SWSmall 71,1 28x21 Big"), QStringLiteral("SWLap 104,1 65x21"),
    QStringLiteral("SWStart 174,1 65x21"),
    QStringLiteral("hidden: LabelCurrentTime SWLog SWReset") };

QString place(const char* name, const QWidget* control)
{
    const QRect r = control->geometry();
    return QStringLiteral("%1 %2,%3 %4x%5")
        .arg(QLatin1String(name))
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

} // namespace

void TestCompactMode::init()
{
    m_fixture.setUp(FakeTickSource().now());
    createForm();
}

void TestCompactMode::cleanup()
{
    m_form = nullptr;
    m_fixture.tearDown();
}

void TestCompactMode::createForm()
{
    m_form = &m_fixture.start();
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet4);
}

void TestCompactMode::clickSmall()
{
    QTest::mouseClick(m_form->stopwatchPage()->SWSmall, Qt::LeftButton);
    QVERIFY(m_form->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

QByteArray TestCompactMode::settingsText() const
{
    QFile file(m_fixture.fake().settingsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TestCompactMode::layout() const
{
    const TForm1& form = *m_form;
    QString tabs;
    for (int index = 0; index < 5; ++index)
        tabs += form.PageControl1->isTabVisible(index) ? QLatin1Char('1') : QLatin1Char('0');
    QStringList hidden;
    if (form.stopwatchPage()->LabelCurrentTime->isHidden())
        hidden << QStringLiteral("LabelCurrentTime");
    if (form.stopwatchPage()->SWLog->isHidden())
        hidden << QStringLiteral("SWLog");
    if (form.stopwatchPage()->SWReset->isHidden())
        hidden << QStringLiteral("SWReset");
    const bool onTop = form.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return { QStringLiteral("window %1x%2, %3")
                 .arg(form.width())
                 .arg(form.height())
                 .arg(onTop ? QStringLiteral("stays on top") : QStringLiteral("normal")),
        QStringLiteral("tabs %1, %2 in front")
            .arg(tabs, form.PageControl1->tabText(form.PageControl1->currentIndex())),
        place("PageControl1", form.PageControl1),
        place("CurrentTime", form.stopwatchPage()->CurrentTime),
        place("CurrentFreeze", form.stopwatchPage()->CurrentFreeze),
        place("SWSmall", form.stopwatchPage()->SWSmall) + QLatin1Char(' ')
            + form.stopwatchPage()->SWSmall->text(),
        place("SWLap", form.stopwatchPage()->SWLap),
        place("SWStart", form.stopwatchPage()->SWStart),
        QStringLiteral("hidden: ")
            + (hidden.isEmpty() ? QStringLiteral("none") : hidden.join(QLatin1Char(' '))) };
}

QString TestCompactMode::tabAccess() const
{
    QString text = m_form->PageControl1->tabBar()->isVisible() ? QStringLiteral("shown ")
                                                               : QStringLiteral("hidden ");
    for (int index = 0; index < m_form->PageControl1->count(); ++index)
        text += m_form->PageControl1->isTabEnabled(index) ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

void TestCompactMode::inAndOutWithThePositionsStored()
{
    TForm1& form = *m_form;
    QCOMPARE(layout(), kFullLayout);
    form.move(300, 200);

    // In: the full window's place is stored, the strip goes to its own (the default at first).
    clickSmall();
    QCOMPARE(layout(), kCompactLayout);
    QCOMPARE(form.pos(), QPoint(186, 114));
    QCOMPARE(settingsText(), QByteArray("[Position]\nTop=200\nLeft=300\n"));

    // Out: the strip's place is stored, the full window comes back where it was.
    form.move(50, 60);
    clickSmall();
    QCOMPARE(layout(), kFullLayout);
    QCOMPARE(form.pos(), QPoint(300, 200));
    QCOMPARE(
        settingsText(), QByteArray("[Position]\nTop=200\nLeft=300\nSmallTop=60\nSmallLeft=50\n"));

    // In again, from another page: the strip reappears where it was moved to.
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    form.move(310, 210);
    form.stopwatchPage()->SWSmallClick();
    QCOMPARE(layout(), kCompactLayout);
    QCOMPARE(form.pos(), QPoint(50, 60));
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:00:00"));
    QCOMPARE(
        settingsText(), QByteArray("[Position]\nTop=210\nLeft=310\nSmallTop=60\nSmallLeft=50\n"));
    QVERIFY(m_fixture.boxTexts().isEmpty());
}

void TestCompactMode::stopwatchRunsOnInTheStrip()
{
    TForm1& form = *m_form;
    QTest::mousePress(form.stopwatchPage()->SWStart, Qt::LeftButton);
    QTest::mouseRelease(form.stopwatchPage()->SWStart, Qt::LeftButton);
    QVERIFY(form.stopwatchPage()->SWTimer->isActive());
    clickSmall();
    QVERIFY(form.stopwatchPage()->SWTimer->isActive());
    QVERIFY(form.stopwatchPage()->CurrentTime->isVisible());
    QVERIFY(!form.stopwatchPage()->CurrentFreeze->isVisible());

    // Lap and Stop act in the strip as on the full page.
    m_fixture.fake().ticks.advance(1500);
    QTest::mousePress(form.stopwatchPage()->SWLap, Qt::LeftButton);
    QTest::mouseRelease(form.stopwatchPage()->SWLap, Qt::LeftButton);
    QCOMPARE(form.stopwatchPage()->LapNumber->text(), QStringLiteral("1"));
    QCOMPARE(form.stopwatchPage()->LapFreeze->text(), QStringLiteral("00:00:01:50"));
    m_fixture.fake().ticks.advance(250);
    QTest::mousePress(form.stopwatchPage()->SWStart, Qt::RightButton);
    QTest::mouseRelease(form.stopwatchPage()->SWStart, Qt::RightButton);
    QVERIFY(!form.stopwatchPage()->SWTimer->isActive());
    QVERIFY(form.stopwatchPage()->CurrentFreeze->isVisible());
    QCOMPARE(form.stopwatchPage()->CurrentFreeze->text(), QStringLiteral("00:00:01:75"));
    QCOMPARE(form.stopwatchPage()->CurrentFreeze->pos(), QPoint(1, 1));

    // Started again in the strip, it keeps running through the way back.
    QTest::mousePress(form.stopwatchPage()->SWStart, Qt::LeftButton);
    QTest::mouseRelease(form.stopwatchPage()->SWStart, Qt::LeftButton);
    clickSmall();
    QVERIFY(form.stopwatchPage()->SWTimer->isActive());
    QCOMPARE(form.stopwatchPage()->SWStart->text(), QStringLiteral("Stop"));
    m_fixture.fake().ticks.advance(1000);
    form.stopwatchPage()->SWTimerTimer();
    QCOMPARE(form.stopwatchPage()->CurrentTime->text(), QStringLiteral("00:00:02:75"));
}

void TestCompactMode::closingInCompactMode()
{
    m_form->move(300, 200);
    clickSmall();
    m_form->move(50, 60);
    QVERIFY(m_form->close());
    const ProfileFile stored(m_fixture.fake().settingsFile);
    QCOMPARE(stored.readInteger(u"Position", u"SmallTop", -1), 60);
    QCOMPARE(stored.readInteger(u"Position", u"SmallLeft", -1), 50);
    QCOMPARE(stored.readInteger(u"Position", u"Top", -1), 200);
    QCOMPARE(stored.readInteger(u"Position", u"Left", -1), 300);
    QCOMPARE(stored.readInteger(u"Timer", u"Times", -1), 1);

    // The next start is the full window at the full window's place.
    createForm();
    QCOMPARE(layout(), kFullLayout);
    QCOMPARE(m_form->pos(), QPoint(300, 200));
}

void TestCompactMode::pageKeysLeaveTheStripAlone_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("toWindow");
    // The page the key brings in front of the full window; none where it turns no page.
    QTest::addColumn<QString>("nextPage");
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString nextPage;
    } keys[] = {
        { "Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("Tempo") },
        { "Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
            QStringLiteral("Alarm") },
        // Qt 6.4 turns no page on these in the full window either; the strip keeps to its page
        // under a Qt that does.
        { "Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, QString() },
        { "Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, QString() },
    };
    for (const auto& key : keys) {
        // Through the window as the window system delivers a key, and straight to the widget
        // with the focus.
        for (const bool toWindow : { true, false })
            QTest::addRow("%s, %s", key.name, toWindow ? "window" : "focus widget")
                << key.key << key.modifiers << toWindow << key.nextPage;
    }
}

void TestCompactMode::pageKeysLeaveTheStripAlone()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, toWindow);
    QFETCH(QString, nextPage);
    TForm1& form = *m_form;
    const auto press = [&] {
        // The offscreen platform keeps the window focused through its hide and show, so the
        // application is told again which window is active (window shortcuts match only there).
        QApplication::setActiveWindow(&form);
        QCOMPARE(QApplication::activeWindow(), &form);
        // A key the window itself took would prove nothing: it goes to a control of the page.
        QWidget* const focus = QApplication::focusWidget();
        QVERIFY(focus && form.TabSheet4->isAncestorOf(focus));
        if (toWindow)
            QTest::keyClick(form.windowHandle(), key, modifiers);
        else
            QTest::keyClick(focus, key, modifiers);
    };
    QSignalSpy turned(form.PageControl1, &QTabWidget::currentChanged);

    clickSmall();
    QCOMPARE(tabAccess(), QStringLiteral("hidden 00100"));
    const QPoint display = form.stopwatchPage()->CurrentFreeze->mapTo(&form, QPoint());
    press();
    // Not even for a moment on another page.
    QCOMPARE(turned.size(), 0);
    QCOMPARE(layout(), kCompactLayout);
    QCOMPARE(tabAccess(), QStringLiteral("hidden 00100"));
    QVERIFY(form.stopwatchPage()->CurrentFreeze->isVisible());
    QCOMPARE(form.stopwatchPage()->CurrentFreeze->mapTo(&form, QPoint()), display);
    QVERIFY(form.TabSheet4->isAncestorOf(QApplication::focusWidget()));
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Stopwatch: 00:00:00:00"));

    // Out of the strip, the tabs are back and the same key turns the page.
    clickSmall();
    QCOMPARE(layout(), kFullLayout);
    QCOMPARE(tabAccess(), QStringLiteral("shown 11111"));
    if (nextPage.isEmpty())
        return;
    press();
    QCOMPARE(form.PageControl1->tabText(form.PageControl1->currentIndex()), nextPage);
}

void TestCompactMode::screenReaderFindsNoTabInTheStrip()
{
    TForm1& form = *m_form;
    QAccessibleInterface* tabRow
        = QAccessible::queryAccessibleInterface(form.PageControl1->tabBar());
    QVERIFY(tabRow);
    // The tab row's children are its tabs, then its scroll buttons.
    QList<QAccessibleInterface*> tabs;
    for (int index = 0; index < tabRow->childCount(); ++index) {
        if (tabRow->child(index)->role() == QAccessible::PageTab)
            tabs << tabRow->child(index);
    }
    QCOMPARE(tabs.size(), 5);
    const auto tabsShowing = [&] {
        QString showing;
        for (const QAccessibleInterface* tab : tabs)
            showing += tab->state().invisible ? QLatin1Char('0') : QLatin1Char('1');
        return showing;
    };
    const auto pressTab = [&](int index) {
        QAccessibleActionInterface* actions = tabs.at(index)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    };

    clickSmall();
    QCOMPARE(tabsShowing(), QStringLiteral("00000"));
    QWidget* const focus = form.focusWidget();
    QVERIFY(focus && form.TabSheet4->isAncestorOf(focus));
    for (int index = 0; index < tabs.size(); ++index) {
        pressTab(index);
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet4);
    }
    QCOMPARE(layout(), kCompactLayout);
    // The strip shows its display and keeps the focus where it was.
    QVERIFY(form.stopwatchPage()->CurrentFreeze->isVisible());
    QCOMPARE(form.focusWidget(), focus);

    clickSmall();
    QCOMPARE(tabsShowing(), QStringLiteral("11111"));
    pressTab(0);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
}

void TestCompactMode::countdownEndBringsTheFullWindowBack()
{
    TForm1& form = *m_form;
    form.move(300, 200);
    form.timerPage()->SpinEdit3->setValue(1);
    form.timerPage()->ButtonTimerStart->click();
    QVERIFY(form.timerPage()->TimerTimer->Enabled());
    clickSmall();
    form.move(50, 60);
    m_fixture.fake().timerClock.advance(1000ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        form.timerPage()->ButtonTimerStart->text(), QStringLiteral("OK"), 5000);
    QVERIFY(form.isVisible());
    QCOMPARE(form.stopwatchPage()->SWSmall->text(), QStringLiteral("Small"));
    QCOMPARE(form.size(), QSize(303, 193));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(form.pos(), QPoint(300, 200));
    // The countdown's own page comes in front after the Stopwatch page.
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    const ProfileFile stored(m_fixture.fake().settingsFile);
    QCOMPARE(stored.readInteger(u"Position", u"SmallTop", -1), 60);
    QCOMPARE(stored.readInteger(u"Position", u"SmallLeft", -1), 50);
}

void TestCompactMode::refusedWriteLeavesAWindowShown_data()
{
    QTest::addColumn<bool>("entering");
    QTest::newRow("entering") << true;
    QTest::newRow("leaving") << false;
}

void TestCompactMode::refusedWriteLeavesAWindowShown()
{
    QFETCH(bool, entering);
    TForm1& form = *m_form;
    form.move(300, 200);
    if (!entering) {
        clickSmall();
        form.move(50, 60);
        QVERIFY(QFile::remove(m_fixture.fake().settingsFile));
    }
    QVERIFY(QDir().mkdir(m_fixture.fake().settingsFile));
    QTest::mouseClick(form.stopwatchPage()->SWSmall, Qt::LeftButton);
    QCOMPARE(m_fixture.boxTexts(),
        QStringList { QStringLiteral("Unable to write to ") + m_fixture.fake().settingsFile });
    // Never hidden for good: the full window shows as an ordinary window, where it was
    // (entering) or where the file, now unreadable, puts it (leaving: the default place).
    QVERIFY(form.isVisible());
    QCOMPARE(layout(), kFullLayout);
    QCOMPARE(form.pos(), entering ? QPoint(300, 200) : QPoint(186, 114));
}

void TestCompactMode::refusedWriteLetsTheAlertRunInFull_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::newRow("countdown's end") << false;
    QTest::newRow("due alarm") << true;
}

void TestCompactMode::refusedWriteLetsTheAlertRunInFull()
{
    QFETCH(bool, alarm);
    TForm1& form = *m_form;
    FakeEnvironment& fake = m_fixture.fake();
    if (alarm) {
        form.alarmPage()->Store.Append(
            QStringLiteral("due"), fake.ticks.now() + 1.0 / 86400, QStringLiteral("Date"));
        form.alarmPage()->Store.Append(
            QStringLiteral("next"), fake.ticks.now() + 2.0 / 86400, QStringLiteral("Date"));
        form.alarmPage()->Store.FindNextAlarm();
    } else {
        form.timerPage()->SpinEdit3->setValue(1);
        form.timerPage()->ButtonTimerStart->click();
    }
    clickSmall();
    QVERIFY(QFile::remove(fake.settingsFile));
    QVERIFY(QDir().mkdir(fake.settingsFile));
    // By the time the refusal shows, every step of the alert has run.
    QStringList seenUnderTheBox;
    m_fixture.duringNextBox([&] {
        seenUnderTheBox << layout().first() << layout().at(1);
        if (alarm) {
            seenUnderTheBox << QStringLiteral("snooze %1, panel %2, page %3")
                                   .arg(form.alarmPage()->ButtonSnooze->isEnabled())
                                   .arg(form.alarmPage()->PanelAlarm->isVisible())
                                   .arg(form.PageControl1->currentIndex());
        } else {
            seenUnderTheBox << QStringLiteral("%1, Time's Up %2, page %3")
                                   .arg(form.timerPage()->ButtonTimerStart->text())
                                   .arg(form.timerPage()->LabelTimes->isVisible())
                                   .arg(form.PageControl1->currentIndex());
        }
    });
    const std::size_t portAccesses = fake.ports.accesses.size();
    if (alarm) {
        fake.ticks.advance(1500);
        RunHandler([&] { form.TimerTitleTimer(); }); // as the ticker's slot runs it
    } else {
        fake.timerClock.advance(1000ms);
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.boxTexts().size(), 1, 5000);
    }
    QCOMPARE(m_fixture.boxTexts(),
        QStringList { QStringLiteral("Unable to write to ") + fake.settingsFile });
    QCOMPARE(seenUnderTheBox,
        (QStringList { QStringLiteral("window 303x193, normal"),
            alarm ? QStringLiteral("tabs 11111, Alarm in front")
                  : QStringLiteral("tabs 11111, Timer in front"),
            alarm ? QStringLiteral("snooze 1, panel 1, page 1")
                  : QStringLiteral("OK, Time's Up 1, page 0") }));
    // The siren sounded before the refusal was shown.
    QVERIFY(fake.ports.accesses.size() > portAccesses);
    QCOMPARE(form.pos(), QPoint(186, 114));
    if (alarm) {
        // Acknowledged, the alarm lets the next one ring: none is swallowed.
        QTest::mouseClick(form.alarmPage()->ButtonAlarmSet, Qt::LeftButton);
        fake.ticks.advance(2000);
        form.TimerTitleTimer();
        QCOMPARE(form.alarmPage()->lAlarm->text(), QStringLiteral("next"));
        QVERIFY(form.alarmPage()->ButtonSnooze->isEnabled());
    }
}

void TestCompactMode::nothingRunsAfterTheLastSave_data()
{
    QTest::addColumn<bool>("countdown");
    QTest::newRow("a status tick with an alarm due") << false;
    QTest::newRow("a countdown's last tick") << true;
}

void TestCompactMode::nothingRunsAfterTheLastSave()
{
    QFETCH(bool, countdown);
    TForm1& form = *m_form;
    FakeEnvironment& fake = m_fixture.fake();
    form.timerPage()->SpinEdit3->setValue(1);
    form.timerPage()->ButtonTimerStart->click();
    form.alarmPage()->Store.Append(
        QStringLiteral("due"), fake.ticks.now() + 1.0 / 86400, QStringLiteral("Date"));
    form.alarmPage()->Store.FindNextAlarm();
    clickSmall();
    // The session's end saves as a close does, and frees the settings.
    form.FormClose();
    QVERIFY(form.Closed() && !form.Settings);
    QVERIFY(!form.TimerTitle->isActive() && !form.timerPage()->TimerTimer->Enabled());
    // A tick queued before the save still arrives: it finds the window closed.
    fake.ticks.advance(1500);
    RunHandler([&] {
        if (countdown)
            form.timerPage()->TimerTimerTimer();
        else
            form.TimerTitleTimer();
    });
    QCOMPARE(m_fixture.boxTexts(), QStringList {});
    QCOMPARE(form.stopwatchPage()->SWSmall->text(), QStringLiteral("Big"));
    QVERIFY(!form.alarmPage()->ButtonSnooze->isEnabled());
    QCOMPARE(form.timerPage()->ButtonTimerStart->text(), QStringLiteral("Stop"));
}

QTEST_MAIN(TestCompactMode)
#include "tst_compactmode.moc"
