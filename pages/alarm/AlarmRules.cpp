// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmRules.h"

#include "common/DateTimeText.h"
#include "common/TimeText.h"
#include "pages/alarm/AlarmStore.h"

#include <cmath>

namespace {

/// The end of every click of the alarm button, in either branch.
void closingSteps(AlarmView& view, AlarmStore& store)
{
    if (store.AlarmTimes().isEmpty())
        store.NextAlarmTime.reset();
    else
        store.FindNextAlarm();
    view.setRingingPanelVisible(false);
    view.setDeleteVisible(true);
    view.setComposingGroupVisible(true);
}

void setAlarm(AlarmView& view, AlarmStore& store, const TickSource& clock)
{
    if (view.messagePlaceholder() || view.messageText().isEmpty()) {
        view.refuseMessage();
    } else {
        const bool everyDay = view.everyDay();
        const TDateTime day = everyDay ? std::trunc(clock.now()) : view.alarmDate();
        // A daily alarm takes today's date even when its time of day has passed: it is due at
        // once, and moves on to the next day when it is acknowledged.
        const long double time
            = static_cast<long double>(day) + view.hour() / 24.0L + view.minute() / 1440.0L;
        store.InsertAtTop(view.messageText(), static_cast<TDateTime>(time),
            everyDay ? AlarmStore::EveryDayKind : AlarmStore::OneDateKind);
        store.FindNextAlarm();
    }
    ResetAlarmMessage(view);
}

void acknowledge(AlarmView& view, AlarmStore& store, const TickSource& clock, bool snooze)
{
    const int i = store.NextAlarmIndex;
    if (snooze) {
        // Appended at the end, so index i still designates the alarm that rang.
        store.Append(store.Message(i) + kSnoozeSuffix,
            static_cast<TDateTime>(static_cast<long double>(clock.now()) + kSnoozeInterval),
            AlarmStore::OneDateKind);
    }
    view.setComposing(true);
    view.setSnoozeEnabled(false);
    if (store.Kind(i) == AlarmStore::EveryDayKind) {
        store.ReplaceTime(i, NextDailyTime(store.TimeValue(i), clock.now()));
    } else {
        store.Delete(i);
    }
}

} // namespace

TDateTime NextDailyTime(TDateTime due, TDateTime now)
{
    // On the date and the time of day rather than on the value, which before 1899 holds the
    // time of day as a subtracted fraction; and in one step rather than a day at a time, for an
    // alarm years overdue.
    const QDate date = DateOf(due);
    const QTime timeOfDay = TimeOf(due);
    const auto at = [&timeOfDay](const QDate& day) {
        return TimelinePosition(EncodeDateTime(day, timeOfDay));
    };
    const double nowPosition = TimelinePosition(now);
    QDate next = DateOf(now);
    if (at(next) <= nowPosition)
        next = next.addDays(1);
    if (next <= date)
        next = date.addDays(1);
    return EncodeDateTime(next, timeOfDay);
}

void ResetAlarmMessage(AlarmView& view)
{
    view.setMessage(true, view.placeholderText());
}

ClockPanels AlarmClockPanels(int hour, int minute)
{
    return { QString::number((hour + 23) % 12 + 1), TwoDigits(minute), hour > 11 };
}

void ShowAlarmPanels(AlarmView& view)
{
    const ClockPanels panels = AlarmClockPanels(view.hour(), view.minute());
    view.showClock(panels.hours, panels.minutes, panels.pm);
}

void AlarmDateEntered(AlarmView& view)
{
    view.setEveryDay(false);
}

void AlarmMessageEntered(AlarmView& view)
{
    if (view.messagePlaceholder())
        view.setMessage(false, QString());
}

void AlarmListClicked(AlarmView& view, AlarmStore& store)
{
    const int i = view.selectedIndex();
    if (i < 0)
        return;
    view.setMessage(false, store.Message(i));
    const TDateTime time = store.TimeValue(i);
    // The fraction's size: before 1899 a value's fraction is subtracted from its day.
    const TDateTime timeOfDay = std::fabs(time - std::trunc(time));
    const long long minutes = std::llround(timeOfDay * 1440);
    view.setTimeSilently(static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    ShowAlarmPanels(view);
    view.setAlarmDate(std::trunc(time));
    view.setEveryDay(store.Kind(i) == AlarmStore::EveryDayKind);
}

void AlarmDeleteClicked(AlarmView& view, AlarmStore& store)
{
    const int i = view.selectedIndex();
    if (i < 0)
        return;
    store.Delete(i);
    ResetAlarmMessage(view);
    store.FindNextAlarm();
}

void AlarmSetClicked(AlarmView& view, AlarmStore& store, const TickSource& clock, bool snooze)
{
    if (view.composing()) {
        const bool ringingBefore = view.snoozeEnabled();
        setAlarm(view, store, clock);
        // A refused message waits in a modal box, and the status ticker and the resume re-check
        // run inside it: an alarm that began to ring there keeps its panel, its "OK" and its
        // index, which the closing steps would take off the page and search away.
        if (!ringingBefore && view.snoozeEnabled())
            return;
    } else {
        acknowledge(view, store, clock, snooze);
    }
    closingSteps(view, store);
}

void AlarmTick(AlarmView& view, AlarmStore& store, const TickSource& clock)
{
    const std::optional<TDateTime> due = store.NextAlarmTime;
    if (!due || view.snoozeEnabled() || !(TimelinePosition(clock.now()) > TimelinePosition(*due)))
        return;
    // The ringing flag first: ticks that run inside the siren find it set and do not fire again.
    view.setSnoozeEnabled(true);
    view.leaveCompactMode();
    view.closeLapLog();
    view.setRingingTime(store.Codec().toText(*due));
    view.setRingingMessage(store.Message(store.NextAlarmIndex));
    view.setRingingPanelVisible(true);
    view.setComposingGroupVisible(false);
    view.setComposing(false);
    view.setDeleteVisible(false);
    view.showAlarmPage();
    view.bringForward();
    view.soundAlarm();
}
