#pragma once

#include "common/TickSource.h"
#include "pages/stopwatch/StopwatchRules.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class MouseDownButton;
class SpeakerPorts;
class MessagePump;
class SpinEdit;
class TPCSpeaker;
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
    /// The system's default beep.
    std::function<void()> messageBeep;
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

/// The main window: owner of every control, every non-visual component and every piece of page
/// state. Each page's controls and handlers are defined in that page's folder. GUI thread only.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(const FormEnvironment& environment, QWidget* parent = nullptr);
    ~TForm1() override;

    /// The status text of the page in front, as the title shows it.
    QString StatusText() const;

    // Main window
    QTabWidget* PageControl1 = nullptr;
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

    // Timer page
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

    // Stopwatch page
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

    // About page
    QFrame* AboutPanel = nullptr;
    QLabel* Label6 = nullptr;

    // Page state
    std::int32_t RemainingSeconds = 0;
    StopwatchState Stopwatch;
    LapLogTable LapLog;

    // Handlers
    void FormCreate();
    void FormClose();
    void TimerTitleTimer();
    void SpinEdit3Change();
    void SpinEdit2Click();
    void ButtonTimerStartClick();
    void Button2Click();
    void TimerTimerTimer();
    void SWStartMouseDown();
    void SWLapMouseDown();
    void SWResetClick();
    void SWTimerTimer();

    /// Loads the Timer page's fields and switches in the order of creation, running their
    /// change handlers: the enabling rule, and "Run" checked by a run count other than 1.
    void LoadTimerPage(const TimerPageValues& values);

    /// Compact stopwatch mode and the lap log window take part in the alerts.
    void RestoreNormalSize();
    bool LapLogVisible() const;
    void CloseLapLog();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateTimerPage();
    void CreateAlarmPage();
    void CreateStopwatchPage();
    void CreateTempoPage();
    void CreateAboutPage();

    const TickSource& m_ticks;
};

/// The main window, reachable program-wide as the single instance while it exists.
extern TForm1* Form1;

/// Plays the two-tone siren on Form1's Speaker; returns when it is over (about a second).
void SoundAlarm();
