#include "pages/alarm/AlarmRules.h"

#include "common/TimeText.h"
#include "pages/alarm/AlarmStore.h"

#include <cmath>

namespace {

/// The end of every click of the alarm button, in either branch.
void closingSteps(AlarmView& view, AlarmStore& store)
{
    if (store.AlarmTimes.isEmpty())
        store.NextAlarmTime = 0;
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
        // Whole days on, to the first moment strictly in the future; at least one day.
        TDateTime due = store.TimeValue(i);
        do {
            store.ReplaceTime(i, due + 1);
            due = store.TimeValue(i);
        } while (clock.now() >= due);
    } else {
        store.Delete(i);
    }
}

} // namespace

void ResetAlarmMessage(AlarmView& view)
{
    view.setMessage(true, QStringLiteral("<Click here and type the alarm message>"));
}

ClockPanels AlarmClockPanels(int hour, int minute)
{
    return { QString::number((hour + 23) % 12 + 1), TwoDigits(minute),
        hour > 11 ? QStringLiteral("PM") : QStringLiteral("AM") };
}

void ShowAlarmSetTime(AlarmView& view)
{
    const ClockPanels panels = AlarmClockPanels(view.hour(), view.minute());
    view.showClock(panels.hours, panels.minutes, panels.amPm);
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
    const TDateTime timeOfDay = time - std::trunc(time);
    const long long minutes = std::llround(timeOfDay * 1440);
    view.setTimeSilently(static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    ShowAlarmSetTime(view);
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
    if (view.composing())
        setAlarm(view, store, clock);
    else
        acknowledge(view, store, clock, snooze);
    closingSteps(view, store);
}

void AlarmCheck(AlarmView& view, AlarmStore& store, const TickSource& clock)
{
    if (!(clock.now() > store.NextAlarmTime && !view.snoozeEnabled() && store.NextAlarmTime > 0))
        return;
    // The ringing flag first: ticks that run inside the siren find it set and do not fire again.
    view.setSnoozeEnabled(true);
    view.leaveCompactMode();
    view.closeLapLog();
    view.setRingingTime(store.Codec().toText(store.NextAlarmTime));
    view.setRingingMessage(store.Message(store.NextAlarmIndex));
    view.setRingingPanelVisible(true);
    view.setComposingGroupVisible(false);
    view.setComposing(false);
    view.setDeleteVisible(false);
    view.showAlarmPage();
    view.bringForward();
    view.soundAlarm();
}
