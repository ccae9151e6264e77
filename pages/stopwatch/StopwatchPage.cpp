// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Stopwatch page: its controls and handlers. The arithmetic is in StopwatchRules.
#include "pages/stopwatch/StopwatchPage.h"

#include "common/TickSource.h"
#include "common/TimeText.h"
#include "pages/PageHost.h"
#include "pages/stopwatch/UnitSWLog.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/MouseDownButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// The constructor, start, stop and reset each take the caption from here when they set the running
// state, so the button names the action that the next press performs: "Stop" while running,
// "Start" otherwise.
QString StopwatchPage::StartCaption(bool running)
{
    return running ? tr("Stop") : tr("Start");
}

QString StopwatchPage::SmallCaption(bool compact)
{
    // The second argument of tr() is a note that tells translators the two short words apart; it
    // is not displayed.
    return compact ? tr("Big", "back to the full window") : tr("Small", "to the compact strip");
}

namespace {

const QString kZeroTime = QStringLiteral("00:00:00:00");

/// A read-only display edit. One with a hint shows the arrow cursor and is skipped by Tab.
QLineEdit* makeDisplay(QWidget* page, const QString& text, int left, int top,
    const QString& accessibleName, const QString& hint = QString())
{
    auto* edit = new QLineEdit(text, page);
    edit->setGeometry(left, top, 65, 21);
    edit->setReadOnly(true);
    SetFieldColour(edit, QPalette::Button);
    edit->setAccessibleName(accessibleName);
    if (!hint.isEmpty()) {
        edit->setToolTip(hint);
        edit->setCursor(Qt::ArrowCursor);
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    return edit;
}

} // namespace

// Builds the page in its stopped state: zero texts, the frozen edits showing, Lap disabled and the
// refresh timer created but not started. SWStartMouseDown is what sets it going.
StopwatchPage::StopwatchPage(QWidget* sheet, PageHost& host, const TickSource& ticks)
    : TabSheet4(sheet), m_host(host), m_ticks(ticks)
{
    SWTimer = new QTimer(this);
    // The interval sets only how often the display is refreshed. Each refresh reads the tick
    // source afresh, so a late or missed timeout loses no elapsed time.
    SWTimer->setInterval(85);
    SWTimer->setTimerType(Qt::PreciseTimer);
    connect(SWTimer, &QTimer::timeout, this, Guarded(this, &StopwatchPage::SWTimerTimer));

    QWidget* page = TabSheet4;
    LabelCurrentTime = MakeLabel(page, tr("Stopwatch Time:"), { 10, 13, 80, 13 }, Qt::AlignRight);
    LabelCurrentLap = MakeLabel(page, tr("Current Lap:"), { 8, 39, 82, 13 }, Qt::AlignRight);
    LabelLapNum = MakeLabel(page, tr("Completed laps:"), { 8, 65, 82, 13 }, Qt::AlignRight);
    LabelTotLapTime = MakeLabel(page, tr("Total lap Time:"), { 20, 91, 70, 13 }, Qt::AlignRight);
    LabelLapLast = MakeLabel(page, tr("Last lap time:"), { 8, 117, 82, 13 }, Qt::AlignRight);
    LabelLapAvg = MakeLabel(page, tr("Average lap time:"), { 8, 143, 82, 13 }, Qt::AlignRight);

    // The live edit and its frozen twin lie on top of each other; one of each pair shows.
    CurrentTime = makeDisplay(page, kZeroTime, 120, 10, tr("Stopwatch Time"));
    CurrentFreeze
        = makeDisplay(page, kZeroTime, 120, 10, tr("Stopwatch Time"), tr("Total elapsed time"));
    CurrentLap = makeDisplay(page, kZeroTime, 120, 36, tr("Current Lap"));
    CurrentLapFreeze = makeDisplay(
        page, kZeroTime, 120, 36, tr("Current Lap"), tr("Time elapsed for the current lap"));
    LapNumber = makeDisplay(
        page, QStringLiteral("0"), 120, 62, tr("Completed laps"), tr("Number of completed laps"));
    LapFreeze = makeDisplay(page, kZeroTime, 120, 88, tr("Total lap Time"),
        tr("Total elapsed time for the completed laps"));
    LapLast = makeDisplay(
        page, kZeroTime, 120, 114, tr("Last lap time"), tr("Time taken for the last lap"));
    LapAvg = makeDisplay(page, kZeroTime, 120, 140, tr("Average lap time"),
        tr("Average time for the completed laps"));
    // With the stopwatch stopped, the frozen twin of each pair is the visible one, which is also
    // the one StatusText reads while m_running is false.
    CurrentTime->hide();
    CurrentLap->hide();

    SWLog = MakeButton(page, tr("Log"), { 200, 10, 41, 35 });
    SWSmall = MakeButton(page, SmallCaption(false), { 248, 10, 41, 35 });
    SWReset = MakeButton(
        page, tr("Reset"), { 200, 49, 89, 35 }, tr("Stop the stopwatch and reset all settings"));
    SWLap = MakeButton<MouseDownButton>(page, tr("Lap"), { 200, 88, 89, 35 }, tr("Count a lap"));
    SWStart = MakeButton<MouseDownButton>(
        page, StartCaption(false), { 200, 127, 89, 35 }, tr("Start/stop the stopwatch"));
    // Lap can be pressed only while the stopwatch runs: starting enables it, stopping and
    // resetting disable it again.
    SWLap->setEnabled(false);

    // Start and Lap act on mouseDown, whereas the other buttons wait for clicked, which a mouse
    // gives only on release. The reading is thus not delayed by how long the button is held.
    connect(SWStart, &MouseDownButton::mouseDown, this,
        Guarded(this, &StopwatchPage::SWStartMouseDown));
    connect(
        SWLap, &MouseDownButton::mouseDown, this, Guarded(this, &StopwatchPage::SWLapMouseDown));
    connect(SWReset, &QPushButton::clicked, this, Guarded(this, &StopwatchPage::SWResetClick));
    connect(SWLog, &QPushButton::clicked, this, Guarded(this, &StopwatchPage::SWLogClick));
    connect(SWSmall, &QPushButton::clicked, this, Guarded(this, &StopwatchPage::SWSmallClick));
}

void StopwatchPage::SWStartMouseDown()
{
    // The tick count is read before any control is touched, so time spent updating the page does
    // not enter the measurement.
    const std::int32_t now = m_ticks.tickCount();
    if (!m_running) {
        StopwatchStart(Stopwatch, now);
        SWLap->setEnabled(true);
        m_running = true;
        SWStart->setText(StartCaption(true));
        SWTimer->start();
        // The live edits come forward with the text they last held; the first timeout, about 85 ms
        // later, brings them up to date.
        CurrentFreeze->hide();
        CurrentTime->show();
        CurrentLapFreeze->hide();
        CurrentLap->show();
        return;
    }
    // The frozen texts come from this reading, not from the live edits, which may lag by a
    // refresh. With refreshes at 85 and 170 ms and a stop at 240 ms, the live edit still says 170
    // ms while the frozen one gets 240.
    const StopwatchReading frozen = StopwatchStop(Stopwatch, now);
    SWTimer->stop();
    SWLap->setEnabled(false);
    m_running = false;
    SWStart->setText(StartCaption(false));
    CurrentFreeze->setText(MillisecondsToText(frozen.elapsed));
    CurrentLapFreeze->setText(MillisecondsToText(frozen.lap));
    CurrentTime->hide();
    CurrentFreeze->show();
    CurrentLap->hide();
    CurrentLapFreeze->show();
}

void StopwatchPage::SWTimerTimer()
{
    // A tick delivered after Stop or Reset changes nothing.
    if (!SWTimer->isActive())
        return;
    const StopwatchReading live = StopwatchRefresh(Stopwatch, m_ticks.tickCount());
    CurrentTime->setText(MillisecondsToText(live.elapsed));
    CurrentLap->setText(MillisecondsToText(live.lap));
}

void StopwatchPage::SWLapMouseDown()
{
    const LapReading lap = StopwatchLap(Stopwatch, m_ticks.tickCount());
    LapFreeze->setText(MillisecondsToText(lap.total));
    LapNumber->setText(QString::number(lap.count));
    LapLast->setText(MillisecondsToText(lap.last));
    LapAvg->setText(MillisecondsToText(lap.average));
    // The lap's number is its row index, so lap 3 needs at least four rows, 0 to 3. Rows are only
    // added here; laps go away through clearLaps in SWResetClick.
    if (LapLog.rowCount() < lap.count + 1)
        LapLog.setRowCount(lap.count + 1);
    // setCell takes the column first, then the row. The log keeps the texts just displayed, so it
    // agrees with the page.
    LapLog.setCell(0, lap.count, LapNumber->text());
    LapLog.setCell(1, lap.count, LapFreeze->text());
    LapLog.setCell(2, lap.count, LapLast->text());
    LapLog.setCell(3, lap.count, LapAvg->text());
}

void StopwatchPage::SWResetClick()
{
    SWTimer->stop();
    m_running = false;
    SWStart->setText(StartCaption(false));
    SWLap->setEnabled(false);
    StopwatchReset(Stopwatch);
    // Both twins of each pair are zeroed because a reset does not swap them: after a reset while
    // running, the live edits stay visible until the next start and stop.
    for (QLineEdit* edit : { CurrentTime, LapFreeze, LapLast, LapNumber, LapAvg, CurrentFreeze,
             CurrentLap, CurrentLapFreeze })
        edit->setText(edit == LapNumber ? QStringLiteral("0") : kZeroTime);
    LapLog.clearLaps();
}

void StopwatchPage::SWLogClick()
{
    // Modal: the main window takes no input, while the message loop, and with it the stopwatch
    // refresh, the status ticker and the threaded timers, goes on.
    LapLogWindow()->exec();
}

TFormSWLog* StopwatchPage::LapLogWindow()
{
    // Created on first use and then kept, so later openings reuse the same window.
    if (!m_lapLogWindow)
        m_lapLogWindow = new TFormSWLog(LapLog, TabSheet4->window());
    return m_lapLogWindow;
}

bool StopwatchPage::LapLogVisible() const
{
    // Asks without creating: before the log is first opened there is no window, and the answer is
    // false.
    return m_lapLogWindow && m_lapLogWindow->isVisible();
}

void StopwatchPage::CloseLapLog()
{
    if (LapLogVisible())
        m_lapLogWindow->Close();
}

StopwatchPage::~StopwatchPage()
{
    // Deleting a null pointer does nothing, so a log that was never opened needs no test.
    delete m_lapLogWindow;
}

// Ends the refresh only; m_running and the stopwatch's own state stay as they are.
void StopwatchPage::Close()
{
    SWTimer->stop();
}

// Reads the twin that matches m_running, since the other one holds an older time.
QString StopwatchPage::StatusText() const
{
    return tr("Stopwatch: %1", "the window title; %1 is the elapsed time")
        .arg((m_running ? CurrentTime : CurrentFreeze)->text());
}

void StopwatchPage::SWSmallClick()
{
    // Decided by the flag rather than the button's text, which is translated. The flag is not
    // flipped here; LayOutStrip sets it.
    if (m_compact)
        m_host.RestoreNormalSize();
    else
        m_host.EnterCompactMode();
}

void StopwatchPage::LayOutStrip(bool compact)
{
    // Where the strip's controls sit, and where they go back to.
    struct Places
    {
        QPoint time;
        QRect small;
        QRect lap;
        QRect start;
    };
    // These repeat the positions given in the constructor, so a control moved there must be moved
    // here too, or it jumps on the return from the strip.
    static constexpr Places kFull { { 120, 10 }, { 248, 10, 41, 35 }, { 200, 88, 89, 35 },
        { 200, 127, 89, 35 } };
    // One row with gaps of 5 pixels: the time edit is 65 wide and ends at 66, Small runs from 71
    // to 99, Lap from 104 to 169, and Start begins at 174.
    static constexpr Places kCompact { { 1, 1 }, { 71, 1, 28, 21 }, { 104, 1, 65, 21 },
        { 174, 1, 65, 21 } };
    const Places& places = compact ? kCompact : kFull;
    for (QWidget* control : std::initializer_list<QWidget*> { LabelCurrentTime, SWLog, SWReset })
        control->setVisible(!compact);
    // Both twins move, so that a start or stop within the strip shows the other one in the same
    // place. Their size does not change.
    CurrentTime->move(places.time);
    CurrentFreeze->move(places.time);
    SWSmall->setGeometry(places.small);
    SWLap->setGeometry(places.lap);
    SWStart->setGeometry(places.start);
    SWSmall->setText(SmallCaption(compact));
    m_compact = compact;
}
