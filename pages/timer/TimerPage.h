#pragma once

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpinEdit;

/// The Timer page's controls and state, under the names of the form. The main window derives
/// from it; the controls are created and the handlers defined in TimerPage.cpp. GUI thread only.
struct TimerPage
{
    SpinEdit* SpinEdit4 = nullptr;
    SpinEdit* SpinEdit1 = nullptr;
    SpinEdit* SpinEdit3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButtonRunOnce = nullptr;
    QRadioButton* RadioButtonRepeat = nullptr;
    QRadioButton* RadioButtonrunxtimes = nullptr;
    SpinEdit* SpinEdit2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* ButtonTimerStart = nullptr;
    QLabel* LabelTimes = nullptr;
    QLabel* LabelUp = nullptr;

    /// Seconds left of the running period.
    std::int32_t RemainingSeconds = 0;
};

/// The Timer page's stored set-up, as it is loaded when the main window is created.
struct TimerPageValues
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    bool runOnce = true;
    bool repeat = false;
    bool runXTimes = false;
    int times = 0;
    bool showAlarm = true;
};
