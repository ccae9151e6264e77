#pragma once

#include "pages/tempo/TempoRules.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MouseDownButton;
class SpinEdit;

/// The Tempo page's controls and state, under the names of the form. The main window derives
/// from it; the controls are created and the handlers defined in TempoPage.cpp. GUI thread only.
struct TempoPage
{
    // Tempo Counter
    QGroupBox* GroupBoxBeat = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label10 = nullptr;
    SpinEdit* CountMultiplier = nullptr;
    QLabel* Countlabel = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* Countbox = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label14 = nullptr;
    MouseDownButton* Button3 = nullptr;

    // Tempo Generator
    QGroupBox* GroupBoxTG = nullptr;
    QLabel* Tempodes = nullptr;
    SpinEdit* SpinEditTempo = nullptr;
    QLabel* Label15 = nullptr;
    QPushButton* Tempogenbutton = nullptr;

    /// BeatTick, LastBeatTick and the total count of the tap counter.
    TapCounterState TapCounter;
};
