#include "app/vezizovazi.h"

#include "common/Captions.h"
#include "common/DateTimeText.h"
#include "components/PCSpk.h"
#include "components/SoundAlarm.h"
#include "components/ThdTimer.h"
#include "platform/Application.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/MouseDownButton.h"
#include "platform/PageControl.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TForm1* Form1 = nullptr;

namespace {
constexpr int kClientWidth = 303;
constexpr int kClientHeight = 193;
constexpr int kTabWidth = 60;
constexpr int kDefaultTop = 114;
constexpr int kDefaultLeft = 186;
} // namespace

TForm1::TForm1(const FormEnvironment& environment, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_ticks(environment.ticks)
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
    TGenTimer->setThreadPriority(TThreadPriority::tpNormal);
    Speaker = new TPCSpeaker(
        this, environment.speakerPorts, environment.ticks, environment.messagePump);

    SWTimer = new QTimer(this);
    SWTimer->setInterval(85);
    SWTimer->setTimerType(Qt::PreciseTimer);
    connect(SWTimer, &QTimer::timeout, this, Guarded(this, &TForm1::SWTimerTimer));

    CreateTimerPage();
    CreateAlarmPage();
    CreateStopwatchPage();
    CreateTempoPage();
    CreateAboutPage();
    PageControl1->setCurrentWidget(TabSheet6);

    TimerTitle = new QTimer(this);
    TimerTitle->setInterval(1000);
    connect(TimerTitle, &QTimer::timeout, this, Guarded(this, &TForm1::TimerTitleTimer));
    TimerTitle->start();

    // An error in a creation step leaves the later steps undone; the window opens all the same.
    RunHandler([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    // The settings file supplies the stored position and page values; until then the defaults.
    move(kDefaultLeft, kDefaultTop);
    LoadTimerPage(TimerPageValues {});
}

void TForm1::FormClose() { }

void TForm1::closeEvent(QCloseEvent* event)
{
    // A failed save keeps the window open; closing again saves again from the first step.
    bool saved = false;
    RunHandler([&] {
        FormClose();
        saved = true;
    });
    if (saved)
        event->accept();
    else
        event->ignore();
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
    case 4:
        return QStringLiteral("Zelvane : ") + DateTimeToText(m_ticks.now());
    default:
        // The Tempo page's status comes with its controls.
        return TApplication::Title();
    }
}

void TForm1::TimerTitleTimer()
{
    TApplication::setTitle(StatusText());
    setWindowTitle(TApplication::Title());
}

// Compact mode and the lap log window have no state of their own yet: the stopwatch page is
// always full size and the log never shows.
void TForm1::RestoreNormalSize() { }

bool TForm1::LapLogVisible() const
{
    return false;
}

void TForm1::CloseLapLog() { }

void SoundAlarm()
{
    SoundAlarm(*Form1->Speaker);
}
