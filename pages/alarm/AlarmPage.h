#pragma once

#include "pages/alarm/AlarmStore.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QSlider;

/// The Alarm page's controls and state, under the names of the form, with the alarm store
/// (AlarmTimes, AlarmKinds, NextAlarmIndex, NextAlarmTime, FindNextAlarm). The main window
/// derives from it; the controls are created and the handlers defined in AlarmPage.cpp. GUI
/// thread only.
struct AlarmPage : AlarmStore
{
    QGroupBox* GroupBoxAlarmTime = nullptr;
    QSlider* TrackBarHours = nullptr;
    QSlider* TrackBarMinutes = nullptr;
    QLabel* PanelHours = nullptr;
    QLabel* Paneldots = nullptr;
    QLabel* PanelMinutes = nullptr;
    QLabel* PanelAMPM = nullptr;
    QRadioButton* rbEvDay = nullptr;
    QRadioButton* rbSpecDate = nullptr;
    QDateEdit* deAlarm = nullptr;
    QLineEdit* eAlarmMessage = nullptr;
    /// Shows the messages of the store (AlarmMessages), in store order.
    QListView* lbAlarms = nullptr;
    QLabel* PanelAlarm = nullptr;
    QLabel* lAlarm = nullptr;
    QPushButton* BAlarmDelete = nullptr;
    QPushButton* ButtonAlarmSet = nullptr;
    QPushButton* ButtonSnooze = nullptr;
};
