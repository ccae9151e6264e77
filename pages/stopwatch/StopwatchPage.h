// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/stopwatch/StopwatchRules.h"

#include <QObject>
#include <QPointer>
#include <QString>

class MouseDownButton;
class PageHost;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class TFormSWLog;
class TickSource;

/// The Stopwatch page: its controls under the names of the form, the stopwatch and lap log state,
/// the refresh timer, the handlers, the lap log window and the page's side of compact mode, on
/// the sheet the main window gives it. The arithmetic is in StopwatchRules. GUI thread only.
class StopwatchPage : public QObject
{
    Q_OBJECT

public:
    StopwatchPage(QWidget* sheet, PageHost& host, const TickSource& ticks);
    ~StopwatchPage() override;

    /// The window's last save has run: the refresh stops.
    void Close();

    /// The page's part of the window title.
    QString StatusText() const;

    // Handlers
    void SWStartMouseDown();
    void SWLapMouseDown();
    void SWResetClick();
    void SWTimerTimer();
    void SWLogClick();
    /// "Small" shows the window as the compact strip, "Big" the full window again.
    void SWSmallClick();

    /// Compact mode is on: the window shows as the strip.
    bool CompactModeOn() const { return m_compact; }
    /// The stopwatch runs: SWStart reads "Stop".
    bool Running() const { return m_running; }

    /// SWStart's caption, "Start" or "Stop" while running, in the user's language.
    static QString StartCaption(bool running);
    /// SWSmall's caption, "Small" or "Big" in compact mode, in the user's language.
    static QString SmallCaption(bool compact);
    /// Lays the page's controls out as the strip (the elapsed time, "Big", "Lap" and
    /// "Start"/"Stop") or as the full page. The window's own size, flags and position are the
    /// window's.
    void LayOutStrip(bool compact);

    /// The lap log window, made hidden the first time it is asked for: a start that never shows
    /// it does not pay for its grid.
    TFormSWLog* LapLogWindow();
    bool LapLogVisible() const;
    /// Closes the lap log window if it shows.
    void CloseLapLog();

    QWidget* const TabSheet4;
    QLabel* LabelCurrentTime = nullptr;
    QLabel* LabelCurrentLap = nullptr;
    QLabel* LabelLapNum = nullptr;
    QLabel* LabelTotLapTime = nullptr;
    QLabel* LabelLapLast = nullptr;
    QLabel* LabelLapAvg = nullptr;
    QLineEdit* CurrentTime = nullptr;
    QLineEdit* CurrentFreeze = nullptr;
    QLineEdit* CurrentLap = nullptr;
    QLineEdit* CurrentLapFreeze = nullptr;
    QLineEdit* LapNumber = nullptr;
    QLineEdit* LapFreeze = nullptr;
    QLineEdit* LapLast = nullptr;
    QLineEdit* LapAvg = nullptr;
    QPushButton* SWLog = nullptr;
    QPushButton* SWSmall = nullptr;
    QPushButton* SWReset = nullptr;
    MouseDownButton* SWLap = nullptr;
    MouseDownButton* SWStart = nullptr;
    /// Refreshes the running times.
    QTimer* SWTimer = nullptr;

    StopwatchState Stopwatch;
    /// The lap log table the lap log window shows.
    LapLogTable LapLog;

private:
    PageHost& m_host;
    const TickSource& m_ticks;
    bool m_compact = false;
    bool m_running = false;
    /// A child of the main window, destroyed with the page before the lap log table it shows,
    /// unless the window went first and took it along.
    QPointer<TFormSWLog> m_lapLogWindow;
};
