#pragma once

#include "common/TickSource.h"
#include "pages/about/AboutPage.h"
#include "pages/alarm/AlarmPage.h"
#include "pages/stopwatch/StopwatchPage.h"
#include "pages/tempo/TempoPage.h"
#include "pages/timer/TimerPage.h"
#include "platform/PageControl.h"

#include <QString>
#include <QStringView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DesktopNotifications;
class QTimer;
class SpeakerPorts;
class MessagePump;
class ProfileFile;
class TPCSpeaker;
class TFormSWLog;
class TThreadedTimer;
class TimerClock;

/// What the main window gets from the running system; tests hand in fakes.
struct FormEnvironment
{
    const TickSource& ticks;
    /// The time base of the threaded timers.
    TimerClock& timerClock;
    SpeakerPorts& speakerPorts;
    MessagePump& messagePump;
    /// The system's default beep, sounded at a steady-clock moment in nanoseconds (a threaded
    /// timer's TickTimeNs); a moment already past sounds at once.
    std::function<void(std::int64_t steadyNs)> messageBeep;
    /// The full name of the settings file.
    QString settingsFile;
    /// The Timer, Alarm, Stopwatch and Tempo pages are built, and the settings and alarm files
    /// read, by FinishCreation once the window has been shown, so that the window appears
    /// without waiting for them; only its position is read before. The program does this; tests
    /// build everything in the constructor.
    bool hiddenPagesAfterShow = false;
};

/// The main window: owner of every control, every non-visual component and every piece of page
/// state. Each page's controls and handlers are defined in that page's folder. GUI thread only.
class TForm1 : public QWidget,
               public TimerPage,
               public AlarmPage,
               public StopwatchPage,
               public TempoPage,
               public AboutPage
{
    Q_OBJECT

public:
    explicit TForm1(const FormEnvironment& environment, QWidget* parent = nullptr);
    ~TForm1() override;

    /// The status text of the page in front, as the title shows it.
    QString StatusText() const;

    // Main window
    PageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QTimer* TimerTitle = nullptr;
    QTimer* SWTimer = nullptr;
    TThreadedTimer* TimerTimer = nullptr;
    TThreadedTimer* TGenTimer = nullptr;
    TPCSpeaker* Speaker = nullptr;
    /// The settings file, from FormCreate to FormClose.
    std::unique_ptr<ProfileFile> Settings;
    /// Where the alerts are also posted as desktop notifications; none when null.
    DesktopNotifications* Notifications = nullptr;

    // Main window handlers (vezizovazi.cpp)
    void FormCreate();
    void FormClose();
    /// With FormEnvironment::hiddenPagesAfterShow: builds the hidden pages and runs FormCreate.
    /// Does nothing once done, or after the window has closed.
    void FinishCreation();
    /// FormCreate has run: the settings have been read, and a close saves them.
    bool Created() const { return m_created; }
    /// FormClose has saved: the stores are gone, and every timer is stopped.
    bool Closed() const { return m_closed; }
    void TimerTitleTimer();

    // Timer page handlers (pages/timer/TimerPage.cpp)
    void SpinEdit3Change();
    void SpinEdit2Click();
    void ButtonTimerStartClick();
    void Button2Click();
    void TimerTimerTimer();

    // Alarm page handlers (pages/alarm/AlarmPage.cpp)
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

    // Stopwatch page handlers (pages/stopwatch/StopwatchPage.cpp)
    void SWStartMouseDown();
    void SWLapMouseDown();
    void SWResetClick();
    void SWTimerTimer();
    void SWLogClick();
    // Compact mode (pages/stopwatch/CompactMode.cpp)
    void SWSmallClick();

    // Tempo page handlers (pages/tempo/TempoPage.cpp)
    void CountMultiplierChange();
    void Button3MouseDown();
    void SpinEditTempoChange();
    void TempogenbuttonClick();
    void TGenTimerTimer();

    /// Loads the Timer page's fields and switches in the order of creation, running their
    /// change handlers: the enabling rule, and "Run" checked by a run count other than 1.
    void LoadTimerPage(const TimerPageValues& values);

    /// Loads the tap counter's multiplier, then the metronome's tempo, running their change
    /// handlers: the count label rule, and a new tap measurement when the tempo changes.
    void LoadTempoPage(int multiplier, int tempo);

    /// Compact stopwatch mode and the lap log window take part in the alerts.
    void RestoreNormalSize();
    /// Compact stopwatch mode is on: the window shows as the strip.
    bool CompactModeOn() const;
    /// An alert's first step: leaves compact mode if it is on. Every step of the leaving runs; a
    /// settings write it could not make is reported once the alert's steps are done (RunAlert).
    void LeaveCompactModeForAlert();
    /// Runs the steps of an alert (the countdown's end, a due alarm), then reports the write that
    /// leaving compact mode could not make, once: a refused write never swallows the alert.
    void RunAlert(const std::function<void()>& steps);
    bool LapLogVisible() const;
    void CloseLapLog();
    /// The lap log window, made hidden the first time it is asked for (unless one was made for
    /// this window already): a start that never shows it does not pay for its grid.
    TFormSWLog* LapLogWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateTimerPage();
    void CreateAlarmPage();
    void CreateStopwatchPage();
    void CreateTempoPage();
    void CreateAboutPage();
    /// The Timer, Alarm, Stopwatch and Tempo pages, in that order.
    void CreateHiddenPages();

    /// Places the window's outer frame at the stored position, its top read before its left.
    void ReadWindowPosition(QStringView topKey, QStringView leftKey);
    /// Stores the position of the window's outer frame, its top written before its left.
    void WriteWindowPosition(QStringView topKey, QStringView leftKey);
    /// Holds an error of an alert's first step for the end of the innermost RunAlert; shows it
    /// at once when no alert runs.
    void DeferAlertError(const QString& text);

    const TickSource& m_ticks;
    const QString m_settingsFile;
    /// FormEnvironment::hiddenPagesAfterShow: the position is read before the window shows.
    const bool m_pagesAfterShow;
    /// The default beep, sounded at a steady-clock moment (the metronome's tick time).
    std::function<void(std::int64_t steadyNs)> m_messageBeep;
    /// Destroyed before the pages' state, whose lap log it shows.
    std::unique_ptr<TFormSWLog> m_lapLogWindow;
    /// The error the running alert reports after its steps; null while no alert runs.
    std::optional<QString>* m_alertError = nullptr;
    bool m_pagesBuilt = false; // the Timer, Alarm, Stopwatch and Tempo pages exist
    bool m_created = false;
    /// The last save has run (FormClose): no tick, alarm check or beat runs any more.
    bool m_closed = false;
};

/// The main window, reachable program-wide as the single instance while it exists.
extern TForm1* Form1;

/// Plays the two-tone siren on Form1's Speaker; returns when it is over (about a second).
void SoundAlarm();
