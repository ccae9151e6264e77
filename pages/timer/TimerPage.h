// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class PageHost;
class ProfileFile;
class ProfileValues;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SpinEdit;
class TThreadedTimer;
class TimerClock;
enum class StartCaption;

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

/// The Timer page: the countdown's controls under the names of the form, its threaded timer, its
/// state and its handlers, on the sheet the main window gives it. The countdown's rules are in
/// CountdownRules. GUI thread only.
class TimerPage : public QObject
{
    Q_OBJECT

public:
    TimerPage(QWidget* sheet, PageHost& host, TimerClock& timerClock);
    ~TimerPage() override;

    /// Loads the page's fields and switches in the order of creation, running their change
    /// handlers: the enabling rule, and "Run" checked by a run count other than 1.
    void LoadTimerPage(const TimerPageValues& values);
    /// Loads the stored set-up from the settings ([Timer]).
    void ReadSettings(const ProfileValues& saved);
    /// Stores the set-up; a refused write ends the writing at that key.
    void WriteSettings(ProfileFile& settings) const;
    /// The window's last save has run: the countdown stops, and a tick handed over before it
    /// does nothing.
    void Close();

    /// The page's part of the window title.
    QString StatusText() const;

    // Handlers
    void SpinEdit3Change();
    void SpinEdit2Click();
    void ButtonTimerStartClick();
    void Button2Click();
    void TimerTimerTimer();

    QWidget* const TabSheet1;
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
    /// Ticks once a second while the countdown runs.
    TThreadedTimer* TimerTimer = nullptr;

    /// Seconds left of the running period.
    std::int32_t RemainingSeconds = 0;

    /// The Start button's caption for each of its modes, in the user's language.
    static QString StartCaptionText(StartCaption mode);

private:
    class View;

    PageHost& m_host;
    /// The Start button's mode: its caption shows it, and the handlers ask it.
    StartCaption m_startMode;
    bool m_closed = false;
};
