#pragma once

#include "pages/stopwatch/StopwatchRules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class MouseDownButton;

/// The Stopwatch page's controls and state, under the names of the form. The main window
/// derives from it; the controls are created and the handlers defined in StopwatchPage.cpp.
/// GUI thread only.
struct StopwatchPage
{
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

    StopwatchState Stopwatch;
    /// The lap log table the lap log window shows.
    LapLogTable LapLog;
};
