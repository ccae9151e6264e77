// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/alarm/AlarmStore.h"

#include <QObject>
#include <QString>

class PageHost;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;
class TickSource;

/// The Alarm page: its controls under the names of the form, the alarm store they show, and the
/// handlers, on the sheet the main window gives it. The alarm rules are in AlarmRules. GUI thread
/// only.
class AlarmPage : public QObject
{
    Q_OBJECT

public:
    AlarmPage(QWidget* sheet, PageHost& host, const TickSource& ticks);
    ~AlarmPage() override;

    /// The first steps of the window's creation: the lists empty, the alarm date at today, then
    /// the alarms from their files. A file that cannot be read is reported and creation goes on;
    /// that run then leaves the alarm files alone at close.
    void LoadAlarms();
    /// The last step of the window's creation: the earliest alarm, when any was loaded.
    void FindFirstAlarm();
    /// The window may close: its alarms can be saved, or the user closes without them all the
    /// same.
    bool MayClose() const;
    /// The window's last save has run (the alarm files saved first): no alarm check runs any more.
    void Close();

    /// The page's part of the window title.
    QString StatusText() const;

    // Handlers
    void ShowAlarmSetTime();
    void TrackBarHoursChange();
    void deAlarmEnter();
    void eAlarmMessageEnter();
    void lbAlarmsClick();
    void BAlarmDeleteClick();
    /// "Set Alarm" (or "OK") and "Snooze"; sender is the button pressed.
    void ButtonAlarmSetClick(QObject* sender);
    /// The alarm check the status ticker runs after the title.
    void AlarmCheck();
    /// An action picked in the ringing alarm's notification: "ok" or "snooze", as the buttons.
    void AlarmNotificationAction(const QString& key);
    /// The date field shows today's date.
    void ShowAlarmDateToday();

    /// AlarmTimes, AlarmKinds, NextAlarmIndex, NextAlarmTime, FindNextAlarm and the messages
    /// lbAlarms shows.
    AlarmStore Store;

    QWidget* const TabSheet2;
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

    /// The alarm button's caption: "Set Alarm" while composing, "OK" while an alarm rings; in
    /// the user's language.
    static QString AlarmSetCaption(bool composing);
    /// The clock's "AM" or "PM", in the user's language.
    static QString AmPmText(bool pm);

private:
    class View;

    PageHost& m_host;
    const TickSource& m_ticks;
    /// Composing (the alarm button sets an alarm) or ringing (it acknowledges): the button's
    /// caption shows it, and the handlers ask it.
    bool m_composing = true;
    bool m_closed = false;
};
