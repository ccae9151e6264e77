// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"
#include "common/DateTimeText.h"
#include "pages/alarm/AlarmFiles.h"

#include <QStringList>
#include <QStringListModel>
#include <cstdint>
#include <optional>

/// The alarm store: three parallel lists (the messages, AlarmTimes, AlarmKinds), the result of
/// the last search for the earliest alarm, and the three files that keep them. The messages are
/// the model the alarm list box shows, so the list box's items are the messages themselves.
/// Times are date-time text and are parsed whenever a number is needed. GUI thread only.
class AlarmStore
{
public:
    AlarmStore();
    /// A store whose times are the date-time text of locale rather than the system's.
    explicit AlarmStore(const QLocale& locale);
    AlarmStore(const AlarmStore&) = delete;
    AlarmStore& operator=(const AlarmStore&) = delete;

    /// The kind text of an alarm that recurs every day; every other kind is a one-date alarm.
    static inline const QString EveryDayKind = QStringLiteral("EvDay");
    static inline const QString OneDateKind = QStringLiteral("Date");

    QStringListModel AlarmMessages;
    QStringList AlarmTimes;
    QStringList AlarmKinds;
    /// The earliest alarm of the last search. No NextAlarmTime means that none is pending: every
    /// date a file can hold is an alarm time, 30 December 1899 (value 0) and the years before it
    /// (negative values) included.
    std::int32_t NextAlarmIndex = 0;
    std::optional<TDateTime> NextAlarmTime;

    /// Sets NextAlarmIndex and NextAlarmTime to the earliest entry of AlarmTimes in time (of
    /// equal times, the one nearest the top); with no entries, index 0 and no time. An entry
    /// that is not date-time text raises its parse error and leaves both as they were.
    void FindNextAlarm();

    /// Entry i of a list; raises AppError "List index out of bounds" when the list has none.
    QString Message(int i) const;
    QString Time(int i) const;
    QString Kind(int i) const;
    /// Entry i of AlarmTimes as a date-time value.
    TDateTime TimeValue(int i) const;
    int MessageCount() const;

    void InsertAtTop(const QString& message, TDateTime time, const QString& kind);
    void Append(const QString& message, TDateTime time, const QString& kind);
    void ReplaceTime(int i, TDateTime time);
    /// Deletes entry i from AlarmTimes, AlarmKinds, then the messages. A missing time or kind
    /// raises "List index out of bounds" at that step; a missing message is not deleted.
    void Delete(int i);

    /// Empties AlarmTimes and AlarmKinds, as they are when the main window is created; the
    /// messages are the alarm list box's own and are left as they are.
    void CreateLists();

    /// Loads each of the three files that exists (an empty directory: the current one). A file
    /// that exists and cannot be read raises "Cannot open file <name>", and any other failure of
    /// the load its own error; the store then stays empty, and saving is refused for the rest of
    /// the run, so the unreadable alarms are not overwritten with fewer.
    void LoadAlarmFiles(const QString& directory = {});

    /// Writes the three lists to their files, replacing all three together (AlarmFiles::
    /// ReplaceAll). Raises "Cannot create file <name>" when a file cannot be written; the old
    /// files are then unchanged. In a run whose files could not be read it writes nothing, and
    /// raises SaveRefusal() the first time the lists have changes that are not saved.
    void SaveAlarmFiles(const QString& directory = {}, const AlarmFiles::SaveProbe& probe = {});

    /// Whether this run may write the alarm files.
    bool SavesAllowed() const { return m_unreadFile.isEmpty(); }
    /// Why this run's alarms cannot be saved, naming the file that could not be read; empty
    /// while they can.
    QString SaveRefusal() const;
    /// The same as an error, whose text the error boundary shows in the user's language.
    AppError SaveRefusalError() const;
    /// Alarms were set, changed or deleted in a run that cannot save them.
    bool UnsavedChanges() const { return !SavesAllowed() && m_changes > 0; }

    /// Counts the changes made to the lists through the operations above (insert, append,
    /// replace, delete), so that a handler's caller can tell whether the alarms need saving.
    std::uint64_t ChangeCount() const { return m_changes; }

    const DateTimeTextCodec& Codec() const { return m_codec; }

private:
    QStringList messageList() const { return AlarmMessages.stringList(); }

    DateTimeTextCodec m_codec;
    /// The file the load could not read; empty when the load succeeded.
    QString m_unreadFile;
    bool m_refusalReported = false;
    std::uint64_t m_changes = 0;
};
