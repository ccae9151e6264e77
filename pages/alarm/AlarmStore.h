// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"
#include "common/DateTimeText.h"
#include "pages/alarm/AlarmFileSave.h"

#include <QStringList>
#include <QStringListModel>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AlarmSaver;
class QObject;

/// The alarm store: three parallel lists (the messages, AlarmTimes, AlarmKinds), the result of
/// the last search for the earliest alarm, and the three files that keep them. The messages are
/// the model the alarm list box shows, so the list box's items are the messages themselves.
/// Times are date-time text and are parsed whenever a number is needed. The lists change only
/// through the operations below; their files are written by the store's saver, on a thread of its
/// own. GUI thread only.
class AlarmStore
{
public:
    AlarmStore();
    /// A store whose times are the date-time text of locale rather than the system's.
    explicit AlarmStore(const QLocale& locale);
    ~AlarmStore();
    AlarmStore(const AlarmStore&) = delete;
    AlarmStore& operator=(const AlarmStore&) = delete;

    /// The kind text of an alarm that recurs every day; every other kind is a one-date alarm.
    static inline const QString EveryDayKind = QStringLiteral("EvDay");
    static inline const QString OneDateKind = QStringLiteral("Date");

    /// The earliest alarm of the last search. No NextAlarmTime means that none is pending: every
    /// date a file can hold is an alarm time, 30 December 1899 (value 0) and the years before it
    /// (negative values) included.
    std::int32_t NextAlarmIndex = 0;
    std::optional<TDateTime> NextAlarmTime;

    /// Sets NextAlarmIndex and NextAlarmTime to the earliest entry of AlarmTimes in time (of
    /// equal times, the one nearest the top); with no entries, index 0 and no time. An entry
    /// that is not date-time text raises its parse error and leaves both as they were.
    void FindNextAlarm();

    /// The lists as they stand.
    QStringList AlarmMessages() const { return m_messages.stringList(); }
    const QStringList& AlarmTimes() const { return m_times; }
    const QStringList& AlarmKinds() const { return m_kinds; }
    /// The messages as the model the alarm list box shows.
    QAbstractItemModel* MessagesModel() { return &m_messages; }

    /// Entry i of a list; raises AppError "List index out of bounds" when the list has none.
    QString Message(int i) const;
    QString Time(int i) const;
    QString Kind(int i) const;
    /// Entry i of AlarmTimes as a date-time value.
    TDateTime TimeValue(int i) const;
    int MessageCount() const;

    /// Each of these refuses with an AppError, and changes nothing, where the alarm files would
    /// grow past what a start reads (AlarmFiles::MaxAlarms, AlarmFiles::MaxFileBytes).
    void InsertAtTop(const QString& message, TDateTime time, const QString& kind);
    void Append(const QString& message, TDateTime time, const QString& kind);
    void ReplaceTime(int i, TDateTime time);
    /// Deletes entry i from AlarmTimes, AlarmKinds, then the messages. A missing time or kind
    /// raises "List index out of bounds" at that step; a missing message is not deleted.
    void Delete(int i);

    /// Empties AlarmTimes and AlarmKinds, as they are when the main window is created; the
    /// messages are the alarm list box's own and are left as they are.
    void CreateLists();
    /// Puts the three lists in place as a load would find them in files, not counted as a
    /// change (tests, and lists read by other means).
    void SetLists(const QStringList& messages, const QStringList& times, const QStringList& kinds);

    /// Loads each of the three files that exists in directory (empty: the current folder), after
    /// putting right a save a kill cut short. Times written in another locale than the store's, as
    /// the folder's record says, are turned into the store's; files with no record are read in
    /// the store's locale, or else the first of C and the program's other locales that reads
    /// every time. A file that exists and cannot be read raises "Cannot open file <name>", and
    /// any other failure of the load its own error; the store then stays empty, and saving is
    /// refused for the rest of the run, so the unreadable alarms are not overwritten with fewer.
    void LoadAlarmFiles(const QString& directory = {});

    /// Writes the three lists to their files and waits until they are written, replacing all
    /// three together (AlarmFileSave::Replace) in the folder of the load (or directory when
    /// given). Raises "Cannot create file <name>" and the reason when a file cannot be written;
    /// the old files are then unchanged. In a run whose files could not be read it writes
    /// nothing, and raises SaveRefusal() the first time the lists have changes that are not saved.
    /// For the close and the session's end.
    void SaveAlarmFiles(const QString& directory = {}, const AlarmFileSave::SaveProbe& probe = {});
    /// The same without waiting: the saver writes a snapshot of the lists as they are now, and a
    /// failure comes back through the report set by SetSaveReport. For every change.
    void SaveInBackground();
    /// Waits until the saver has written every snapshot; its failures are reported as ever.
    void WaitForSaves();

    /// Where a failure of a save in the background is shown: show runs on context's thread, with
    /// the error, once the save's outcome arrives and unless a later snapshot is on its way or the
    /// close has already reported. show asks StillFailing(serial) when it shows later.
    void SetSaveReport(QObject* context, std::function<void(const AppError&, std::uint64_t)> show);
    /// Whether the failure of snapshot serial is still the last word on the files.
    bool StillFailing(std::uint64_t serial) const;

    /// Where the folders' records are kept (AlarmRecord); the user's state folder by default.
    void SetRecordFolder(const QString& folder) { m_recordFolder = folder; }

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
    /// The name of the locale the times are written in, as the folder's record keeps it.
    const QString& LocaleName() const { return m_localeName; }

private:
    /// Raises where a change would make the files larger than a start reads: one more alarm with
    /// these lines' bytes.
    void requireRoom(std::array<qint64, 3> more) const;
    /// Counts the lists' bytes afresh.
    void recount();
    /// The snapshot a save writes, for directory (empty: the folder of the load).
    AlarmFileSave::FileSet snapshot(const QString& directory);
    /// Whether a save may write; raises the refusal the first time it may not and changes wait.
    bool mayWrite();
    /// Turns times the folder's files hold in another locale into the store's.
    void adoptTimes(QStringList times, const QString& folder);
    AlarmSaver& saver();
    void outcomeArrived(std::uint64_t serial, const std::optional<AppError>& error);

    QStringListModel m_messages;
    QStringList m_times;
    QStringList m_kinds;
    /// The bytes each list takes in its file.
    std::array<qint64, 3> m_bytes {};

    DateTimeTextCodec m_codec;
    QString m_localeName;
    /// The folder of the load, absolute; empty before it (a save then takes the current one).
    QString m_folder;
    QString m_recordFolder;
    /// The file the load could not read; empty when the load succeeded.
    QString m_unreadFile;
    bool m_refusalReported = false;
    std::uint64_t m_changes = 0;

    QObject* m_reportContext = nullptr;
    std::function<void(const AppError&, std::uint64_t)> m_showFailure;
    /// The last snapshot handed over, and the last one the close (or a test) waited for.
    std::uint64_t m_submitted = 0;
    std::uint64_t m_waitedFor = 0;
    /// The last outcome that arrived: its serial, and whether it failed.
    std::uint64_t m_arrived = 0;
    bool m_arrivedFailed = false;
    std::unique_ptr<AlarmSaver> m_saver;
};
