// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's side of the alerts: what the countdown's end and a due alarm ask of the window.
#include "app/vezizovazi.h"
#include "components/SoundAlarm.h"
#include "pages/stopwatch/StopwatchPage.h"
#include "platform/Application.h"
#include "platform/ErrorBoundary.h"
#include "platform/PageControl.h"

#include <exception>

void TForm1::CloseLapLog()
{
    if (m_stopwatchPage)
        m_stopwatchPage->CloseLapLog();
}

void TForm1::ShowPage(QWidget* sheet)
{
    PageControl1->setCurrentWidget(sheet);
}

void TForm1::BringForward()
{
    TApplication::Restore(this);
    SetForegroundWindow(this);
    // Many desktops refuse to raise a window for a program that has no focus: the task bar marks
    // it.
    QApplication::alert(this);
}

void TForm1::SoundAlarm()
{
    ::SoundAlarm(*Speaker);
}

void TForm1::RunAlert(const std::function<void()>& steps)
{
    // Each alert has its own: an alarm that rings inside the countdown's siren does not report
    // the countdown's refused write in the middle of the countdown's steps.
    std::optional<QString> deferred;
    // A report that belongs to no handler (a save that failed on the saver's thread) waits for
    // the alert's end too.
    const HandlerScope running;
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
