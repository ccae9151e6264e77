// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Tempo page alone, on a sheet of its own, through its real widgets: the tap counter on the
// fake tick count, the metronome on the threaded timer's fake clock, the typed tempo field and the
// status text the window titles itself with.
#include "components/ThdTimer.h"
#include "pages/tempo/TempoPage.h"
#include "platform/Layout.h"
#include "platform/MouseDownButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/TempoTyping.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

// Drives a page built anew for every test function and data row. Button presses are paced by
// advancing m_fake->ticks and metronome beats by advancing m_fake->timerClock, so the expected
// tempos and beep times are exact and do not depend on how fast the machine runs.
class TestTempoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function, once per data row, and cleanup after it, also
    // when the test failed.
    void init();
    void cleanup();
    void controlsAtTheirPlaces();
    void beatActsOnMouseDown_data();
    void beatActsOnMouseDown();
    void pressesShowTheTempoAndStatus_data();
    void pressesShowTheTempoAndStatus();
    void multiplierLabelRule();
    void tempoChangeStartsANewMeasurement_data();
    void tempoChangeStartsANewMeasurement();
    void typedTempoIsBroughtIntoRange_data();
    void typedTempoIsBroughtIntoRange();
    void metronomeBeatsAtTheTickTimes();
    void loadsStoredValues_data();
    void loadsStoredValues();

private:
    void press(int times = 1);
    void typeTempo(const QString& text);
    /// Moves the metronome's clock on by ms and waits until the beats so far have been heard.
    void advanceToBeat(std::chrono::milliseconds by, qsizetype beats);
    // The times of the beeps so far, in milliseconds since the fake timer clock's origin.
    QList<long long> beepMs() const;

    // Declared in this order because members are destroyed in reverse: page, sheet, fake
    // environment, the same order cleanup uses. The page works with objects that m_fake owns.
    std::unique_ptr<FakeEnvironment> m_fake;
    std::unique_ptr<QWidget> m_sheet;
    std::unique_ptr<TempoPage> m_page;
};

void TestTempoPage::init()
{
    m_fake = std::make_unique<FakeEnvironment>();
    // The sheet as the window's tab holds it: the window's font (the labels are sized to it as
    // they are made), the window's client area without the tab row.
    m_sheet = std::make_unique<QWidget>();
    m_sheet->setFont(FormFont());
    m_sheet->resize(297, 169);
    m_page = std::make_unique<TempoPage>(
        m_sheet.get(), m_fake->ticks, m_fake->timerClock, m_fake->beep());
    m_sheet->show();
    // Keyboard focus is only given inside an active window. The tests that send keys or ask for
    // the focus widget would fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_sheet.get()));
}

void TestTempoPage::cleanup()
{
    // The page first: its timer's worker goes before the clock it sleeps on.
    m_page.reset();
    m_sheet.reset();
    m_fake.reset();
}

// Clicks several times without moving the fake tick, so repeated clicks in one call fall on the
// same tick. Tests that need an interval advance the tick between calls.
void TestTempoPage::press(int times)
{
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(m_page->Button3, Qt::LeftButton);
}

// Leaves the new text in the field with the focus still there, so a test can look at the number
// before the page brings it into range.
void TestTempoPage::typeTempo(const QString& text)
{
    TypeTempo(*m_page, text);
}

void TestTempoPage::advanceToBeat(std::chrono::milliseconds by, qsizetype beats)
{
    m_fake->timerClock.advance(by);
    // The count is the total since init, not the beats added by this step. The timer works on its
    // own thread, so the macro keeps the event loop running and checks again for up to 5 s of real
    // time.
    QTRY_COMPARE_WITH_TIMEOUT(qsizetype(m_fake->beepTimes.size()), beats, 5000);
}

QList<long long> TestTempoPage::beepMs() const
{
    // Beep times are nanoseconds counted from the clock's epoch. Taking the origin off first makes
    // them relative: origin + 2200000000 ns becomes 2200.
    const long long origin = std::chrono::duration_cast<std::chrono::nanoseconds>(
        m_fake->timerClock.origin().time_since_epoch())
                                 .count();
    QList<long long> ms;
    for (std::int64_t ns : m_fake->beepTimes)
        ms << (ns - origin) / 1000000;
    return ms;
}

void TestTempoPage::controlsAtTheirPlaces()
{
    TempoPage& page = *m_page;
    // A control with the parent it must sit in. The geometry is relative to that parent, so a
    // rectangle is only meaningful together with the group.
    struct Place
    {
        QWidget* control;
        QWidget* group;
        QRect geometry;
    };
    const Place places[] = {
        { page.GroupBoxBeat, m_sheet.get(), { 0, 8, 137, 153 } },
        { page.CountMultiplier, page.GroupBoxBeat, { 48, 37, 41, 22 } },
        { page.Button3, page.GroupBoxBeat, { 8, 120, 121, 25 } },
        { page.Countbox, page.GroupBoxBeat, { 72, 64, 41, 21 } },
        { page.Edit2, page.GroupBoxBeat, { 72, 88, 41, 21 } },
        { page.GroupBoxTG, m_sheet.get(), { 152, 8, 137, 153 } },
        { page.SpinEditTempo, page.GroupBoxTG, { 72, 37, 49, 22 } },
        { page.Tempogenbutton, page.GroupBoxTG, { 8, 120, 121, 25 } },
    };
    for (const Place& place : places) {
        // The parent is checked before the rectangle, since the same numbers in the other group
        // would put the control somewhere else on the sheet.
        QCOMPARE(place.control->parentWidget(), place.group);
        QCOMPARE(place.control->geometry(), place.geometry);
    }
    // Labels start where they were drawn and are at least as wide, so the groups read:
    // "Click the Beat button on / every [1] count. / Total Count: [0] / Tempo: [0] bpm" and
    // "Tempo: [60] beats per minute".
    const std::initializer_list<std::tuple<QLabel*, QWidget*, QString, QRect>> labels = {
        { page.Label5, page.GroupBoxBeat, QStringLiteral("Click the Beat button on"),
            { 7, 16, 114, 13 } },
        { page.Label10, page.GroupBoxBeat, QStringLiteral("every"), { 16, 40, 26, 13 } },
        { page.Countlabel, page.GroupBoxBeat, QStringLiteral("count."), { 91, 40, 30, 13 } },
        { page.Label12, page.GroupBoxBeat, QStringLiteral("Total Count:"), { 8, 64, 58, 13 } },
        { page.Label13, page.GroupBoxBeat, QStringLiteral("Tempo:"), { 8, 88, 36, 13 } },
        { page.Label14, page.GroupBoxBeat, QStringLiteral("bpm"), { 18, 104, 20, 13 } },
        { page.Tempodes, page.GroupBoxTG, QStringLiteral("Tempo:"), { 24, 40, 36, 13 } },
        { page.Label15, page.GroupBoxTG, QStringLiteral("beats per minute"), { 24, 64, 78, 13 } },
    };
    for (const auto& [label, group, caption, designed] : labels) {
        QCOMPARE(label->parentWidget(), group);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->pos(), designed.topLeft());
        // Only the position is exact. The width may grow with the font, so the drawn width is a
        // lower limit.
        QVERIFY(label->width() >= designed.width());
        // right() is the last pixel column inside the label, x + width - 1. Label5 at x 7 may
        // therefore be up to 130 wide in its group of 137, which puts its right edge at 136.
        QVERIFY(label->geometry().right() < group->width());
    }
    QCOMPARE(page.GroupBoxBeat->title(), QStringLiteral("Tempo Counter"));
    QCOMPARE(page.GroupBoxTG->title(), QStringLiteral("Tempo Generator"));
    QCOMPARE(page.Button3->text(), QStringLiteral("Beat"));
    QCOMPARE(page.Tempogenbutton->text(), QStringLiteral("Start"));
    QCOMPARE(page.Countbox->text(), QStringLiteral("0"));
    QCOMPARE(page.Edit2->text(), QStringLiteral("0"));
    // The total can only be changed by the page, while the counter's tempo field accepts typing.
    QVERIFY(page.Countbox->isReadOnly() && !page.Edit2->isReadOnly());
    QCOMPARE(page.Countbox->toolTip(), QStringLiteral("Tracks the count total"));
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE((QList<int> { page.CountMultiplier->minimum(), page.CountMultiplier->maximum(),
                 page.CountMultiplier->value() }),
        (QList<int> { 1, 99, 1 }));
    QCOMPARE((QList<int> { page.SpinEditTempo->minimum(), page.SpinEditTempo->maximum(),
                 page.SpinEditTempo->value() }),
        (QList<int> { 1, 300, 60 }));
    // The multiplier changes by stepping only. The tempo can also be typed, which is why only the
    // tempo has tests for numbers outside its range.
    QVERIFY(!page.CountMultiplier->typeable() && page.SpinEditTempo->typeable());
    QCOMPARE(page.CountMultiplier->accessibleName(), QStringLiteral("Multiplier"));
    QCOMPARE(page.Countbox->accessibleName(), QStringLiteral("Total Count"));
    QCOMPARE(page.Edit2->accessibleName(), QStringLiteral("Tempo"));
    QCOMPARE(page.SpinEditTempo->accessibleName(), QStringLiteral("Tempo"));

    // Tab order: the counter's group first; the two edits are no tab stops.
    page.CountMultiplier->setFocus();
    // Starts with the widget that really has the focus, so a failed setFocus shows up as a wrong
    // first entry.
    QList<QWidget*> order { QApplication::focusWidget() };
    // Three Tabs from the first control reach the other three stops. Each key goes to the widget
    // that has the focus at that moment. If Countbox or Edit2 were a tab stop, it would take one
    // of these places.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    QCOMPARE(order,
        (QList<QWidget*> {
            page.CountMultiplier, page.Button3, page.SpinEditTempo, page.Tempogenbutton }));
}

// The first word of the input chooses the branch in the test, and counts is the total the page
// must show at the end. Keys are expected to add nothing.
void TestTempoPage::beatActsOnMouseDown_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("counts");
    QTest::newRow("left press") << QStringLiteral("press left") << 1;
    QTest::newRow("right press") << QStringLiteral("press right") << 1;
    QTest::newRow("middle press") << QStringLiteral("press middle") << 1;
    QTest::newRow("double-click: each press") << QStringLiteral("double-click") << 2;
    QTest::newRow("Space") << QStringLiteral("key space") << 0;
    QTest::newRow("Enter") << QStringLiteral("key enter") << 0;
}

void TestTempoPage::beatActsOnMouseDown()
{
    QFETCH(QString, input);
    QFETCH(int, counts);
    TempoPage& page = *m_page;
    const QHash<QString, Qt::MouseButton> buttons { { QStringLiteral("left"), Qt::LeftButton },
        { QStringLiteral("right"), Qt::RightButton },
        { QStringLiteral("middle"), Qt::MiddleButton } };
    if (input.startsWith(QStringLiteral("press"))) {
        // Takes everything after the first space as the name of the button, so "press right" looks
        // up "right".
        const Qt::MouseButton button = buttons.value(input.section(QLatin1Char(' '), 1));
        QTest::mousePress(page.Button3, button);
        // Counted on the way down, before any release.
        QCOMPARE(page.Countbox->text(), QString::number(counts));
        // Lets the button up again. The check at the end of the test then shows that the release
        // added no second count.
        QTest::mouseRelease(page.Button3, button);
    } else if (input == QStringLiteral("double-click")) {
        // A desktop delivers a double-click as a press, a release, a double-click and a release.
        QTest::mouseClick(page.Button3, Qt::LeftButton);
        // Gives the two presses an interval of 150 ms, so the tempo becomes 60000 / 150 = 400.00.
        // With no time between them there would be no tempo to show.
        m_fake->ticks.advance(150);
        // The click has counted 1 already, so the double-click event must count as a press too for
        // the total to reach 2.
        QTest::mouseDClick(page.Button3, Qt::LeftButton);
        QCOMPARE(page.Edit2->text(), QStringLiteral("400.00"));
    } else {
        page.Button3->setFocus();
        // Makes sure the key really goes to the button. Otherwise a count of 0 would prove
        // nothing.
        QVERIFY(page.Button3->hasFocus());
        const Qt::Key key = input.endsWith(QStringLiteral("space")) ? Qt::Key_Space : Qt::Key_Enter;
        QTest::keyClick(page.Button3, key);
    }
    QCOMPARE(page.Countbox->text(), QString::number(counts));
}

void TestTempoPage::pressesShowTheTempoAndStatus_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<QString>("tempo");
    QTest::newRow("500 ms") << 500 << QStringLiteral("120.00");
    // 60000 / 8000 is 7.5. The text is filled up to five characters, hence the space in front.
    QTest::newRow("8000 ms: the leading space reaches the status")
        << 8000 << QStringLiteral(" 7.50");
}

void TestTempoPage::pressesShowTheTempoAndStatus()
{
    QFETCH(int, intervalMs);
    QFETCH(QString, tempo);
    TempoPage& page = *m_page;
    // While the metronome is stopped, the status takes its number from the counter's tempo field,
    // which starts at 0.
    QCOMPARE(page.StatusText(), QStringLiteral("Tempo: 0 beats per minute"));
    press();
    // The first press counts but shows no tempo.
    QCOMPARE(page.Countbox->text(), QStringLiteral("1"));
    QCOMPARE(page.Edit2->text(), QStringLiteral("0"));
    // The second press ends the first interval and gives the first tempo. The third repeats the
    // interval, which shows that each press also starts the next measurement.
    for (int count = 2; count <= 3; ++count) {
        m_fake->ticks.advance(static_cast<std::uint32_t>(intervalMs));
        press();
        QCOMPARE(page.Countbox->text(), QString::number(count));
        QCOMPARE(page.Edit2->text(), tempo);
    }
    // The tempo text is put in unchanged, so for 8000 ms there are two spaces after the colon.
    QCOMPARE(
        page.StatusText(), QStringLiteral("Tempo: ") + tempo + QStringLiteral(" beats per minute"));
}

void TestTempoPage::multiplierLabelRule()
{
    TempoPage& page = *m_page;
    page.CountMultiplier->setFocus();
    QTest::keyClick(page.CountMultiplier, Qt::Key_PageUp);
    QCOMPARE(page.CountMultiplier->value(), 2);
    QCOMPARE(page.Countlabel->text(), QStringLiteral("counts."));
    // The new caption is longer than the one the label was made for, so the label has to widen or
    // the text would be cut.
    QVERIFY(page.Countlabel->width() >= page.Countlabel->sizeHint().width());
    // Two more steps take the multiplier from 2 to 4. Each press then counts 4, which gives a
    // total of 8, and 4 * 60000 / 1000 = 240.00.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(page.CountMultiplier, Qt::Key_Up);
    press();
    m_fake->ticks.advance(1000);
    press();
    QCOMPARE(page.Countbox->text(), QStringLiteral("8"));
    QCOMPARE(page.Edit2->text(), QStringLiteral("240.00"));
    // Three steps down bring the multiplier from 4 back to 1, where the caption is singular again.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(page.CountMultiplier, Qt::Key_Down);
    QCOMPARE(page.Countlabel->text(), QStringLiteral("count."));
    // A multiplier change leaves the measurement running.
    m_fake->ticks.advance(500);
    press();
    // 60000 / 500 with multiplier 1. Had the change dropped the previous press, this press would
    // give no tempo and the field would still show 240.00.
    QCOMPARE(page.Edit2->text(), QStringLiteral("120.00"));
}

// The three ways the metronome's tempo can change: stepping with a key, typing and loading stored
// values. All must have the same effect on the counter.
void TestTempoPage::tempoChangeStartsANewMeasurement_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("stepped") << QStringLiteral("step");
    QTest::newRow("typed") << QStringLiteral("type");
    QTest::newRow("loaded") << QStringLiteral("load");
}

// A changed metronome tempo makes the counter forget its previous press but keep its total. The
// next press counts without a tempo, and the one after it measures again.
void TestTempoPage::tempoChangeStartsANewMeasurement()
{
    QFETCH(QString, change);
    TempoPage& page = *m_page;
    press();
    m_fake->ticks.advance(500);
    press();
    QCOMPARE(page.Edit2->text(), QStringLiteral("120.00"));
    if (change == QStringLiteral("step")) {
        page.SpinEditTempo->setFocus();
        QTest::keyClick(page.SpinEditTempo, Qt::Key_Up);
    } else if (change == QStringLiteral("type")) {
        typeTempo(QStringLiteral("90"));
    } else {
        // The multiplier stays at 1, so the tempo is the only value that changes here.
        page.LoadTempoPage(1, 75);
    }
    // Guards the rest of the test: if the tempo were still 60, nothing would have been changed and
    // the checks below would be about an ordinary third press.
    QVERIFY(page.SpinEditTempo->shownNumber() != 60);
    m_fake->ticks.advance(250);
    press();
    QCOMPARE(page.Countbox->text(), QStringLiteral("3"));
    // This press comes 250 ms after the last one. A measurement that went on would show 240.00, so
    // the old 120.00 proves that the press only began a new one.
    QCOMPARE(page.Edit2->text(), QStringLiteral("120.00"));
    m_fake->ticks.advance(250);
    press();
    // The second press since the change is the first to have an interval: 60000 / 250 = 240.00.
    QCOMPARE(page.Edit2->text(), QStringLiteral("240.00"));
}

// readWhileTyped is the number the page sees while the text is still being edited, and shownAfter
// is what remains after the field is left. The range is 1 to 300, but it is not applied to a
// number while typing.
void TestTempoPage::typedTempoIsBroughtIntoRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("readWhileTyped");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("in range") << QStringLiteral("120") << 120 << QStringLiteral("120");
    QTest::newRow("zero") << QStringLiteral("0") << 0 << QStringLiteral("1");
    QTest::newRow("above the range") << QStringLiteral("999") << 999 << QStringLiteral("300");
    QTest::newRow("negative") << QStringLiteral("-20") << -20 << QStringLiteral("1");
    // Text without a number in it, empty or a lone sign, reads as 1, the bottom of the range.
    QTest::newRow("emptied") << QString() << 1 << QStringLiteral("1");
    QTest::newRow("a lone sign") << QStringLiteral("-") << 1 << QStringLiteral("1");
    // The field does not accept letters, so the 60 it started with stays in place.
    QTest::newRow("letters refused") << QStringLiteral("abc") << 60 << QStringLiteral("60");
}

void TestTempoPage::typedTempoIsBroughtIntoRange()
{
    QFETCH(QString, typed);
    QFETCH(int, readWhileTyped);
    QFETCH(QString, shownAfter);
    TempoPage& page = *m_page;
    typeTempo(typed);
    // Read before the focus moves, so 0, 999 and -20 must come back as typed.
    QCOMPARE(page.SpinEditTempo->shownNumber(), readWhileTyped);
    // Leaving the field, here for the Start button, brings the number into range.
    QTest::mouseClick(page.Tempogenbutton, Qt::LeftButton);
    QVERIFY(!page.SpinEditTempo->hasFocus());
    QCOMPARE(page.SpinEditTempo->text(), shownAfter);
    // The value is checked as well as the text, since the two could differ after an edit.
    QCOMPARE(page.SpinEditTempo->value(), shownAfter.toInt());
    // The click that took the focus away also did its own work and started the metronome.
    QCOMPARE(page.Tempogenbutton->text(), QStringLiteral("Stop"));
}

// Follows one metronome through tempo changes and two stops on a single time line. Each beat reads
// the tempo field and sets the length of the wait that follows, so a change is heard one beat
// late.
void TestTempoPage::metronomeBeatsAtTheTickTimes()
{
    TempoPage& page = *m_page;
    QVERIFY(!page.TGenTimer->Enabled());
    QTest::mouseClick(page.Tempogenbutton, Qt::LeftButton);
    QCOMPARE(page.Tempogenbutton->text(), QStringLiteral("Stop"));
    QVERIFY(page.TGenTimer->Enabled());
    QCOMPARE(page.StatusText(), QStringLiteral("Tempo: 60 beats per minute"));

    advanceToBeat(1000ms, 1);
    QCOMPARE(page.TGenTimer->Interval(), 1000);
    // 300 typed while running, still in the field: the next beat still after 1000 ms, then
    // 200 ms apart, and the status shows the new tempo.
    typeTempo(QStringLiteral("300"));
    QVERIFY(page.SpinEditTempo->hasFocus());
    QCOMPARE(page.StatusText(), QStringLiteral("Tempo: 300 beats per minute"));
    // The wait running when 300 was typed keeps its 1000 ms. The beat at its end, at 2000, reads
    // the field and sets 60000 / 300 = 200 ms.
    advanceToBeat(1000ms, 2);
    QCOMPARE(page.TGenTimer->Interval(), 200);
    advanceToBeat(200ms, 3);
    // A typed 0 still in the field: the nearest end of the range, a beat a minute.
    typeTempo(QStringLiteral("0"));
    QCOMPARE(page.StatusText(), QStringLiteral("Tempo: 1 beats per minute"));
    // The 0 was typed during a 200 ms wait, so this beat still comes at 2400. It is the one that
    // sets the minute-long wait.
    advanceToBeat(200ms, 4);
    QCOMPARE(page.TGenTimer->Interval(), 60000);

    // Stop in the middle of the wait, Start again before its end: the beat at its end.
    m_fake->timerClock.advance(20000ms);
    // The clock stands at 22400, 20000 ms into the wait that began at 2400 and ends at 62400.
    QTest::mouseClick(page.Tempogenbutton, Qt::LeftButton);
    QCOMPARE(page.Tempogenbutton->text(), QStringLiteral("Start"));
    QVERIFY(!page.TGenTimer->Enabled());
    // Clicking the button took the focus from the field, so the typed 0 has now become 1.
    QCOMPARE(page.SpinEditTempo->text(), QStringLiteral("1"));
    // A stopped metronome no longer supplies the status. It falls back to the counter's tempo, and
    // no Beat press was made in this test.
    QCOMPARE(page.StatusText(), QStringLiteral("Tempo: 0 beats per minute"));
    m_fake->timerClock.advance(10000ms);
    QTest::mouseClick(page.Tempogenbutton, Qt::LeftButton);
    // From 32400 these 30000 ms reach 62400, the end of the interrupted wait. Neither the stop nor
    // the new start moved that end.
    advanceToBeat(30000ms, 5);
    // Stopped again and started after the wait's end: the beat at once, its sound placed at
    // the moment Start let the held tick go (when it became due), not at the past end of the
    // wait and not at the moment the handler ran.
    QTest::mouseClick(page.Tempogenbutton, Qt::LeftButton);
    // The new wait would end at 122400. The clock goes 100 ms past it, to 122500, while the
    // metronome is stopped.
    m_fake->timerClock.advance(60100ms);
    QTest::mouseClick(page.Tempogenbutton, Qt::LeftButton);
    // Waits without advancing the clock, because the beat is already due when Start is clicked.
    QTRY_COMPARE_WITH_TIMEOUT(qsizetype(m_fake->beepTimes.size()), qsizetype(6), 5000);
    // The sum of all advances above, which confirms that the last beat needed no further fake
    // time.
    QCOMPARE(m_fake->timerClock.elapsedMs(), 122500);
    QCOMPARE(beepMs(), (QList<long long> { 1000, 2000, 2200, 2400, 62400, 122500 }));
}

// measurementKept tells whether a Beat press made before the load still counts as the previous
// press after it.
void TestTempoPage::loadsStoredValues_data()
{
    QTest::addColumn<int>("multiplier");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("shownMultiplier");
    QTest::addColumn<int>("shownTempo");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("measurementKept");
    // Loading the tempo already shown is no change, so the counter keeps its previous press.
    QTest::newRow("defaults: nothing changes")
        << 1 << 60 << 1 << 60 << QStringLiteral("count.") << true;
    QTest::newRow("multiplier 4, tempo 120")
        << 4 << 120 << 4 << 120 << QStringLiteral("counts.") << false;
    QTest::newRow("out of range: clamped")
        << 150 << 500 << 99 << 300 << QStringLiteral("counts.") << false;
}

void TestTempoPage::loadsStoredValues()
{
    QFETCH(int, multiplier);
    QFETCH(int, tempo);
    QFETCH(int, shownMultiplier);
    QFETCH(int, shownTempo);
    QFETCH(QString, label);
    QFETCH(bool, measurementKept);
    TempoPage& page = *m_page;
    // Comes before the load, so the press after it has an earlier press to measure from if the
    // load left the counter alone.
    press();
    page.LoadTempoPage(multiplier, tempo);
    QCOMPARE(page.CountMultiplier->value(), shownMultiplier);
    QCOMPARE(page.SpinEditTempo->value(), shownTempo);
    QCOMPARE(page.Countlabel->text(), label);
    m_fake->ticks.advance(1000);
    press();
    // 1000 ms at multiplier 1 is 60.00. If the load restarted the measurement, the second press is
    // a first press again and the field keeps its 0.
    QCOMPARE(page.Edit2->text(), measurementKept ? QStringLiteral("60.00") : QStringLiteral("0"));
    // Nothing starts: the metronome stays stopped.
    QCOMPARE(page.Tempogenbutton->text(), QStringLiteral("Start"));
    QVERIFY(!page.TGenTimer->Enabled());
}

// Creates the full QApplication that widgets need.
QTEST_MAIN(TestTempoPage)
#include "tst_tempopage.moc"
