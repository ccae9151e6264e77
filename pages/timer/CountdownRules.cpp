// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/timer/CountdownRules.h"

void CountdownFieldsChanged(CountdownView& view)
{
    view.setStartEnabled(view.fields().anyNonZero());
}

void CountdownStartClick(CountdownView& view, std::int32_t& remainingSeconds)
{
    if (view.caption() == StartCaption::OK) {
        view.setCaption(view.running() ? StartCaption::Stop : StartCaption::Start);
        view.showTimesUp(false);
        return;
    }
    if (view.running()) {
        view.setCaption(StartCaption::Start);
        view.setRunning(false);
        return;
    }
    const TimerFields fields = view.fields();
    if (!fields.anyNonZero())
        return;
    view.setCaption(StartCaption::Stop);
    // A stopped or reset countdown resumes where it stands.
    if (remainingSeconds == 0) {
        remainingSeconds = fields.period();
        view.showCountdown(remainingSeconds);
    }
    view.setRunning(true);
}

void CountdownReset(CountdownView& view, std::int32_t& remainingSeconds)
{
    const TimerFields fields = view.fields();
    if (fields.anyNonZero())
        remainingSeconds = fields.period();
    view.showCountdown(remainingSeconds);
}

void CountdownTick(CountdownView& view, std::int32_t& remainingSeconds)
{
    remainingSeconds = remainingSeconds - 1;
    if (remainingSeconds != 0) {
        view.showCountdownAtTickEnd(remainingSeconds);
        return;
    }
    view.showCountdown(remainingSeconds);

    // End of a period: the next one is read from the fields now.
    remainingSeconds = view.fields().period();
    const RepeatMode mode = view.repeatMode();
    const int runCount = view.runCount();
    const bool lastRun
        = mode == RepeatMode::RunOnce || (mode == RepeatMode::RunXTimes && runCount == 1);
    // Fields all set to zero while running leave no period to run on with: that ends the run
    // instead of counting below zero.
    if (lastRun || remainingSeconds == 0) {
        remainingSeconds = 0;
        view.setRunning(false);
        view.setCaption(StartCaption::Start);
    } else if (mode == RepeatMode::RunXTimes && runCount > 1) {
        view.setRunCount(runCount - 1);
    }
    if (!view.showAlarm())
        return;

    view.alert();
    view.setCaption(StartCaption::OK);
    view.showTimesUp(true);
    view.showTimerPage();
}
