// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/TickSource.h"

#include <QString>

class AlarmStore;

/// The Alarm page's rules: composing, selecting and deleting alarms, the once-a-second alarm
/// check that raises a due alarm, and its acknowledgement or snooze. They work on the store and
/// on a small view of the page, read and write in the order the page's behaviour needs (a click
/// may run inside the siren and sees every change made before it), and read the clock through
/// the tick source. No widgets; GUI thread only.

/// What the rules read and write of the Alarm page.
class AlarmView
{
public:
    virtual ~AlarmView() = default;

    /// The two track bars, hour H (0 to 23) and minute M (0 to 59).
    virtual int hour() const = 0;
    virtual int minute() const = 0;
    /// Sets both track bars, each clamped to its range, without raising their change event.
    virtual void setTimeSilently(int hour, int minute) = 0;
    /// The three clock panels: the hour, the minute, and AM (pm false) or PM.
    virtual void showClock(const QString& hours, const QString& minutes, bool pm) = 0;

    /// "Every Day" checked (true) or the one-date switch checked (false).
    virtual bool everyDay() const = 0;
    virtual void setEveryDay(bool everyDay) = 0;
    /// The date field's date, as a value with no time of day.
    virtual TDateTime alarmDate() const = 0;
    virtual void setAlarmDate(TDateTime date) = 0;

    /// The message field: whether it is in the placeholder state (its silver colour), its text.
    virtual bool messagePlaceholder() const = 0;
    virtual QString messageText() const = 0;
    /// Sets the message field's colour (silver for the placeholder, black else), then its text.
    virtual void setMessage(bool placeholder, const QString& text) = 0;
    /// The text the message field shows in its placeholder state, in the user's language.
    virtual QString placeholderText() const = 0;
    /// Shows "You must type an alarm message." and returns when it is answered.
    virtual void refuseMessage() = 0;

    /// The selected entry of the alarm list, -1 for none.
    virtual int selectedIndex() const = 0;

    /// The ringing flag: the enabled state of "Snooze".
    virtual bool snoozeEnabled() const = 0;
    virtual void setSnoozeEnabled(bool enabled) = 0;
    /// Whether the alarm button reads "Set Alarm" (composing) rather than "OK" (ringing).
    virtual bool composing() const = 0;
    virtual void setComposing(bool composing) = 0;

    virtual void setRingingTime(const QString& text) = 0;
    virtual void setRingingMessage(const QString& text) = 0;
    virtual void setRingingPanelVisible(bool visible) = 0;
    virtual void setComposingGroupVisible(bool visible) = 0;
    virtual void setDeleteVisible(bool visible) = 0;

    /// Leaves compact stopwatch mode if it is on.
    virtual void leaveCompactMode() = 0;
    /// Closes the lap log window if it shows.
    virtual void closeLapLog() = 0;
    virtual void showAlarmPage() = 0;
    /// Restores the window if minimised, then asks the desktop to bring it to the front.
    virtual void bringForward() = 0;
    /// Plays the siren; returns when it is over. Other handlers may run meanwhile.
    virtual void soundAlarm() = 0;
};

/// The three clock panels for hour H and minute M: 0 shows 12 AM, 12 shows 12 PM, 13:05 shows
/// 1 : 05 PM.
struct ClockPanels
{
    QString hours;
    QString minutes;
    /// PM rather than AM.
    bool pm = false;
};
ClockPanels AlarmClockPanels(int hour, int minute);

/// Updates the clock panels from the track bars.
void ShowAlarmPanels(AlarmView& view);

/// Entering the date field selects the one-date kind.
void AlarmDateEntered(AlarmView& view);

/// Puts the message field in its placeholder state, as it starts and as it is after a set or a
/// delete.
void ResetAlarmMessage(AlarmView& view);

/// Entering the message field empties it if it shows the placeholder.
void AlarmMessageEntered(AlarmView& view);

/// The selection of the alarm list changed: loads the selected alarm into the composing controls.
void AlarmListClicked(AlarmView& view, AlarmStore& store);

/// "Delete Alarm": deletes the selected alarm.
void AlarmDeleteClicked(AlarmView& view, AlarmStore& store);

/// "Set Alarm" / "OK" (snooze false) or "Snooze" (snooze true): sets a new alarm while composing,
/// acknowledges the ringing alarm otherwise; both end with the closing steps, except where an
/// alarm began to ring while the click waited in a modal box: that ringing is left as it is.
void AlarmSetClicked(AlarmView& view, AlarmStore& store, const TickSource& clock, bool snooze);

/// The alarm check of the status ticker: raises the earliest alarm once the clock is strictly
/// past it, unless one rings already or none is pending.
void AlarmTick(AlarmView& view, AlarmStore& store, const TickSource& clock);

/// The next due time of a daily alarm acknowledged at now: its time of day on the first day after
/// its date on which that moment lies strictly after now, so at least one day on.
TDateTime NextDailyTime(TDateTime due, TDateTime now);

/// The snooze interval: five minutes, added to the clock in long double before the sum is
/// rounded to a date-time value.
inline constexpr long double kSnoozeInterval = 1.0L / 288;
/// Appended to the message of a snooze alarm. Part of the message the alarm files keep, so the
/// same in every language: a file reads the same whatever language wrote it.
inline const QString kSnoozeSuffix = QStringLiteral(" : Snooze");
