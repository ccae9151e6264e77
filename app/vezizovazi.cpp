#include "app/vezizovazi.h"

#include "common/Captions.h"
#include "common/DateTimeText.h"
#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "components/PCSpk.h"
#include "components/SoundAlarm.h"
#include "components/ThdTimer.h"
#include "pages/stopwatch/UnitSWLog.h"
#include "platform/Application.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/MessageBox.h"
#include "platform/MouseDownButton.h"
#include "platform/PageControl.h"
#include "platform/SpinEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <exception>

TForm1* Form1 = nullptr;

namespace {
constexpr int kClientWidth = 303;
constexpr int kClientHeight = 193;
constexpr int kTabWidth = 60;
} // namespace

TForm1::TForm1(const FormEnvironment& environment, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_ticks(environment.ticks),
      m_settingsFile(environment.settingsFile),
      m_pagesAfterShow(environment.hiddenPagesAfterShow),
      m_messageBeep(environment.messageBeep)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(TApplication::Title());
    setFixedSize(kClientWidth, kClientHeight);
    setFont(FormFont());

    PageControl1 = new PageControl(this, kTabWidth);
    PageControl1->setGeometry(0, 0, kClientWidth, kClientHeight);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet4 = new QWidget;
    TabSheet5 = new QWidget;
    TabSheet6 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Timer"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Alarm"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Stopwatch"));
    PageControl1->addTab(TabSheet5, QStringLiteral("Tempo"));
    PageControl1->addTab(TabSheet6, QStringLiteral("About"));

    // The threaded timers are disabled the moment they exist, so each worker waits before its
    // first sleep and the first start ticks one full interval later.
    TimerTimer = new TThreadedTimer(this, environment.timerClock);
    TimerTimer->setEnabled(false);
    TimerTimer->setOnTimer([this](QObject*) { RunHandler([this] { TimerTimerTimer(); }); });
    TimerTimer->setThreadPriority(TThreadPriority::tpNormal);
    TGenTimer = new TThreadedTimer(this, environment.timerClock);
    TGenTimer->setEnabled(false);
    TGenTimer->setOnTimer([this](QObject*) { RunHandler([this] { TGenTimerTimer(); }); });
    TGenTimer->setThreadPriority(TThreadPriority::tpNormal);
    Speaker = new TPCSpeaker(
        this, environment.speakerPorts, environment.ticks, environment.messagePump);

    SWTimer = new QTimer(this);
    SWTimer->setInterval(85);
    SWTimer->setTimerType(Qt::PreciseTimer);
    connect(SWTimer, &QTimer::timeout, this, Guarded(this, &TForm1::SWTimerTimer));

    if (!m_pagesAfterShow)
        CreateHiddenPages();
    CreateAboutPage();
    PageControl1->setCurrentWidget(TabSheet6);

    TimerTitle = new QTimer(this);
    TimerTitle->setInterval(1000);
    // Queued, so that the timer is free to tick again while a tick's alarm siren keeps the
    // message queue running: those ticks title the window and find the alarm ringing already.
    connect(TimerTitle, &QTimer::timeout, this, Guarded(this, &TForm1::TimerTitleTimer),
        Qt::QueuedConnection);
    TimerTitle->start();

    if (m_pagesAfterShow) {
        // The window opens where it was left; the rest comes once it shows.
        Settings = std::make_unique<ProfileFile>(m_settingsFile);
        ReadWindowPosition(SettingsKeys::Top, SettingsKeys::Left);
        return;
    }
    // An error in a creation step leaves the later steps undone; the window opens all the same.
    RunHandler([this] { FormCreate(); });
    m_created = true;
}

void TForm1::CreateHiddenPages()
{
    CreateTimerPage();
    CreateAlarmPage();
    CreateStopwatchPage();
    CreateTempoPage();
    m_pagesBuilt = true;
    // A page opened before its controls were made (a click on its tab while the window was
    // still finishing) shows them now: controls made inside a widget that is already visible stay
    // hidden until shown. Those that the page hid itself stay hidden.
    for (QWidget* sheet : { TabSheet1, TabSheet2, TabSheet4, TabSheet5 }) {
        if (!sheet->isVisible())
            continue;
        for (QWidget* control : sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide))
                control->show();
        }
    }
}

void TForm1::FinishCreation()
{
    if (m_pagesBuilt || !Settings)
        return;
    CreateHiddenPages();
    RunHandler([this] { FormCreate(); });
    m_created = true;
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    namespace Key = SettingsKeys;
    // The settings file is only named here; each value is read from it as it is needed.
    if (!Settings)
        Settings = std::make_unique<ProfileFile>(m_settingsFile);

    // The alarm lists start empty, the alarm date at today.
    CreateLists();
    ShowAlarmDateToday();
    // The alarms from their files. A file that cannot be read is reported and creation goes on;
    // that run then leaves the alarm files alone at close.
    RunHandler([this] { LoadAlarmFiles(); });

    // The full window where it was left (already, when the window was shown before this).
    if (!m_pagesAfterShow)
        ReadWindowPosition(Key::Top, Key::Left);

    // The Timer page; the change handlers run as the values arrive. The file is read once for
    // both pages.
    const ProfileValues saved = Settings->values();
    TimerPageValues timer;
    timer.hours = saved.readInteger(Key::Timer, Key::Hours, timer.hours);
    timer.minutes = saved.readInteger(Key::Timer, Key::Minutes, timer.minutes);
    timer.seconds = saved.readInteger(Key::Timer, Key::Seconds, timer.seconds);
    timer.runOnce = saved.readBool(Key::Timer, Key::RunOnce, timer.runOnce);
    timer.repeat = saved.readBool(Key::Timer, Key::Repeat, timer.repeat);
    timer.runXTimes = saved.readBool(Key::Timer, Key::RunXTimes, timer.runXTimes);
    timer.times = saved.readInteger(Key::Timer, Key::Times, timer.times);
    timer.showAlarm = saved.readBool(Key::Timer, Key::ShowAlarm, timer.showAlarm);
    LoadTimerPage(timer);

    // The Tempo page.
    const int multiplier = saved.readInteger(Key::Tempo, Key::Multiplier, 1);
    const int tempo = saved.readInteger(Key::Tempo, Key::TempoKey, 60);
    LoadTempoPage(multiplier, tempo);

    // The earliest alarm, when any alarm message was loaded.
    if (MessageCount() > 0)
        FindNextAlarm();
}

void TForm1::FormClose()
{
    namespace Key = SettingsKeys;
    // The alarms to their files, all three replaced together.
    SaveAlarmFiles();

    // The window's position: the strip's own while the stopwatch is compact.
    if (SWSmall->text() != Captions::Small)
        WriteWindowPosition(Key::SmallTop, Key::SmallLeft);
    else
        WriteWindowPosition(Key::Top, Key::Left);

    // The Timer page, then the Tempo page. A refused write ends the close at that key.
    Settings->writeInteger(Key::Timer, Key::Hours, SpinEdit4->value());
    Settings->writeInteger(Key::Timer, Key::Minutes, SpinEdit1->value());
    Settings->writeInteger(Key::Timer, Key::Seconds, SpinEdit3->value());
    Settings->writeBool(Key::Timer, Key::RunOnce, RadioButtonRunOnce->isChecked());
    Settings->writeBool(Key::Timer, Key::Repeat, RadioButtonRepeat->isChecked());
    Settings->writeBool(Key::Timer, Key::RunXTimes, RadioButtonrunxtimes->isChecked());
    Settings->writeInteger(Key::Timer, Key::Times, SpinEdit2->value());
    Settings->writeBool(Key::Timer, Key::ShowAlarm, CheckBox1->isChecked());
    Settings->writeInteger(Key::Tempo, Key::Multiplier, CountMultiplier->value());
    // The tempo the metronome keeps for the field as it reads, a number still being typed too;
    // value() holds only the last one the typing ended with.
    Settings->writeInteger(Key::Tempo, Key::TempoKey, MetronomeTempo(SpinEditTempo->shownNumber()));

    // Every value is in the file already; the stores go, and nothing runs after the last save:
    // a tick queued before this finds the window closed (a close or the session's end).
    Settings.reset();
    for (QTimer* timer : { TimerTitle, SWTimer })
        timer->stop();
    TimerTimer->setEnabled(false);
    TGenTimer->setEnabled(false);
    m_closed = true;
}

void TForm1::ReadWindowPosition(QStringView topKey, QStringView leftKey)
{
    const ProfileValues saved = Settings->values();
    const int top = saved.readInteger(SettingsKeys::Position, topKey, SettingsKeys::DefaultTop);
    const int left = saved.readInteger(SettingsKeys::Position, leftKey, SettingsKeys::DefaultLeft);
    // A window's position is its outer frame's, whatever frame the desktop draws.
    move(left, top);
}

void TForm1::WriteWindowPosition(QStringView topKey, QStringView leftKey)
{
    // pos() is the outer frame's corner. x(), y() and frameGeometry() are a frame off between a
    // change of the window's flags and its next showing.
    const QPoint corner = pos();
    Settings->writeInteger(SettingsKeys::Position, topKey, corner.y());
    Settings->writeInteger(SettingsKeys::Position, leftKey, corner.x());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A window closed once has saved and freed its stores; a second close has nothing to save,
    // nor has one closed before its settings were read.
    if (!Settings || !m_created) {
        Settings.reset();
        event->accept();
        return;
    }
    // A run that could not read its alarm files cannot save the alarms set in it: the user
    // decides whether to close all the same.
    if (UnsavedChanges()
        && !MessageBoxes::question(
            this, TApplication::Title(), SaveRefusal() + QStringLiteral(" Close anyway?"))) {
        event->ignore();
        return;
    }
    // A failed save keeps the window open; closing again saves again from the first step.
    bool saved = false;
    RunHandler([&] {
        FormClose();
        saved = true;
    });
    if (!saved) {
        event->ignore();
        return;
    }
    event->accept();
}

QString TForm1::StatusText() const
{
    switch (PageControl1->currentIndex()) {
    case 0:
        return QStringLiteral("Timer: ") + Edit1->text() + QStringLiteral(" left");
    case 1:
        return QStringLiteral("Alarm");
    case 2:
        return QStringLiteral("Stopwatch: ")
            + (SWStart->text() == Captions::Stop ? CurrentTime : CurrentFreeze)->text();
    case 3:
        // Running: the tempo the metronome keeps; stopped: the measured tempo as shown.
        return QStringLiteral("Tempo: ")
            + (Tempogenbutton->text() == Captions::Stop
                    ? QString::number(MetronomeTempo(SpinEditTempo->shownNumber()))
                    : Edit2->text())
            + QStringLiteral(" beats per minute");
    case 4:
        // The alarm store's codec: built once, in the locale the alarm times are written in.
        return QStringLiteral("Zelvane : ") + Codec().toText(m_ticks.now());
    default:
        return TApplication::Title();
    }
}

void TForm1::TimerTitleTimer()
{
    if (m_closed)
        return;
    TApplication::setTitle(StatusText());
    setWindowTitle(TApplication::Title());
    AlarmCheck();
}

void TForm1::RunAlert(const std::function<void()>& steps)
{
    // Each alert has its own: an alarm that rings inside the countdown's siren does not report
    // the countdown's refused write in the middle of the countdown's steps.
    std::optional<QString> deferred;
    std::optional<QString>* const outer = std::exchange(m_alertError, &deferred);
    // An error of the steps themselves goes on to the handler's boundary, after the report.
    std::exception_ptr failure;
    try {
        steps();
    } catch (...) {
        failure = std::current_exception();
    }
    m_alertError = outer;
    if (deferred)
        ShowException(*deferred);
    if (failure)
        std::rethrow_exception(failure);
}

void TForm1::DeferAlertError(const QString& text)
{
    if (!m_alertError) {
        ShowException(text);
        return;
    }
    if (!*m_alertError)
        *m_alertError = text;
}

void SoundAlarm()
{
    SoundAlarm(*Form1->Speaker);
}
