// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"

#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "components/PCSpk.h"
#include "pages/about/AboutPage.h"
#include "pages/alarm/AlarmPage.h"
#include "pages/stopwatch/StopwatchPage.h"
#include "pages/tempo/TempoPage.h"
#include "pages/timer/TimerPage.h"
#include "platform/Application.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/PageControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

TForm1::TForm1(const FormEnvironment& environment, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_environment(environment)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(TApplication::Title());
    setFont(FormFont());
    PageControl1 = new PageControl(this, 60);
    Resize(false);
    for (QWidget** sheet : { &TabSheet1, &TabSheet2, &TabSheet4, &TabSheet5, &TabSheet6 })
        *sheet = new QWidget;
    PageControl1->addTab(TabSheet1, tr("Timer", "a tab"));
    PageControl1->addTab(TabSheet2, tr("Alarm", "a tab"));
    PageControl1->addTab(TabSheet4, tr("Stopwatch", "a tab"));
    PageControl1->addTab(TabSheet5, tr("Tempo", "a tab"));
    PageControl1->addTab(TabSheet6, tr("About", "a tab"));
    Speaker = new TPCSpeaker(
        this, environment.speakerPorts, environment.ticks, environment.messagePump);

    if (!environment.hiddenPagesAfterShow)
        CreateHiddenPages();
    m_aboutPage = std::make_unique<AboutPage>(TabSheet6, environment.ticks);
    PageControl1->setCurrentWidget(TabSheet6);

    TimerTitle = new QTimer(this);
    TimerTitle->setInterval(1000);
    // Queued, so that the timer is free to tick again while a tick's alarm siren keeps the
    // message queue running: those ticks title the window and find the alarm ringing already.
    connect(TimerTitle, &QTimer::timeout, this, Guarded(this, &TForm1::TimerTitleTimer),
        Qt::QueuedConnection);
    TimerTitle->start();

    if (environment.hiddenPagesAfterShow) {
        // The window opens where it was left; the rest comes once it shows.
        Settings = std::make_unique<ProfileFile>(environment.settingsFile);
        ReadWindowPosition(SettingsKeys::Top, SettingsKeys::Left);
        return;
    }
    // An error in a creation step leaves the later steps undone; the window opens all the same.
    RunHandler([this] { FormCreate(); });
    m_created = true;
}

TForm1::~TForm1() = default;

void TForm1::CreateHiddenPages()
{
    const FormEnvironment& system = m_environment;
    m_timerPage = std::make_unique<TimerPage>(TabSheet1, *this, system.timerClock);
    m_alarmPage = std::make_unique<AlarmPage>(TabSheet2, *this, system.ticks);
    m_stopwatchPage = std::make_unique<StopwatchPage>(TabSheet4, *this, system.ticks);
    m_tempoPage = std::make_unique<TempoPage>(
        TabSheet5, system.ticks, system.timerClock, system.messageBeep);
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
    if (m_timerPage || !Settings)
        return;
    CreateHiddenPages();
    RunHandler([this] { FormCreate(); });
    m_created = true;
}

void TForm1::FormCreate()
{
    // The settings file is only named here; each value is read from it as it is needed.
    if (!Settings)
        Settings = std::make_unique<ProfileFile>(m_environment.settingsFile);
    m_alarmPage->LoadAlarms();
    // The full window where it was left (already, when the window was shown before this).
    if (!m_environment.hiddenPagesAfterShow)
        ReadWindowPosition(SettingsKeys::Top, SettingsKeys::Left);
    // The change handlers run as the values arrive. The file is read once for both pages.
    const ProfileValues saved = Settings->values();
    m_timerPage->ReadSettings(saved);
    m_tempoPage->ReadSettings(saved);
    m_alarmPage->FindFirstAlarm();
}

void TForm1::FormClose()
{
    namespace Key = SettingsKeys;
    // The alarms to their files, all three replaced together.
    m_alarmPage->Store.SaveAlarmFiles();
    // The window's position: the strip's own while the stopwatch is compact.
    if (m_stopwatchPage->CompactModeOn())
        WriteWindowPosition(Key::SmallTop, Key::SmallLeft);
    else
        WriteWindowPosition(Key::Top, Key::Left);
    // A refused write ends the close at that key.
    m_timerPage->WriteSettings(*Settings);
    m_tempoPage->WriteSettings(*Settings);

    // Every value is in the file already; the stores go, and nothing runs after the last save:
    // a tick queued before this finds the window closed (a close or the session's end).
    Settings.reset();
    TimerTitle->stop();
    m_stopwatchPage->Close();
    m_timerPage->Close();
    m_tempoPage->Close();
    m_alarmPage->Close();
    m_closed = true;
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
    // The question and a failed save's report wait in modal boxes, and an alarm that rings
    // inside one plays its siren there, so this can run for a while. A close of the window that
    // comes meanwhile (the box answered, the siren still playing under it) would be taken by Qt as
    // a close already under way and end the program without asking or saving: it waits here, and
    // is made again once this one has kept the window open.
    m_closeAgain = false;
    // A report of a save in the background waits until the close is over: the close saves anew
    // and reports what it finds itself.
    const HandlerScope running;
    qApp->installEventFilter(this);
    const auto handled = qScopeGuard([this] { qApp->removeEventFilter(this); });
    bool closes = m_alarmPage->MayClose();
    if (closes) {
        // A failed save keeps the window open; closing again saves again from the first step.
        closes = false;
        RunHandler([&] {
            FormClose();
            closes = true;
        });
    }
    event->setAccepted(closes);
    if (!closes && m_closeAgain)
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // On the application only while closeEvent() runs; the window filters nothing else.
    if (event->type() == QEvent::Close && watched == windowHandle()) {
        m_closeAgain = true;
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
