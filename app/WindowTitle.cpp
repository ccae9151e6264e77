// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's title: the status text of the page in front, renewed every second by the title
// ticker, which then runs the alarm check.
#include "app/vezizovazi.h"
#include "pages/about/AboutPage.h"
#include "pages/alarm/AlarmPage.h"
#include "pages/stopwatch/StopwatchPage.h"
#include "pages/tempo/TempoPage.h"
#include "pages/timer/TimerPage.h"
#include "platform/Application.h"
#include "platform/PageControl.h"

QString TForm1::StatusText() const
{
    const QWidget* shown = PageControl1->currentWidget();
    if (shown == TabSheet6)
        return m_aboutPage->StatusText();
    if (!m_timerPage)
        return TApplication::Title();
    if (shown == TabSheet1)
        return m_timerPage->StatusText();
    if (shown == TabSheet2)
        return m_alarmPage->StatusText();
    if (shown == TabSheet4)
        return m_stopwatchPage->StatusText();
    return m_tempoPage->StatusText();
}

void TForm1::TimerTitleTimer()
{
    if (m_closed)
        return;
    TApplication::setTitle(StatusText());
    setWindowTitle(TApplication::Title());
    if (m_alarmPage)
        m_alarmPage->AlarmCheck();
}
