// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmStore.h"

#include "common/AppError.h"

namespace {

[[noreturn]] void outOfBounds()
{
    throw AppError(QT_TRANSLATE_NOOP("AppError", "List index out of bounds"), {});
}

const QString& entry(const QStringList& list, int i)
{
    if (i < 0 || i >= list.size())
        outOfBounds();
    return list.at(i);
}

} // namespace

AlarmStore::AlarmStore() = default;

AlarmStore::AlarmStore(const QLocale& locale) : m_codec(locale) { }

void AlarmStore::FindNextAlarm()
{
    std::optional<TDateTime> best;
    std::int32_t bestIndex = 0;
    if (!AlarmTimes.isEmpty())
        best = TimeValue(0);
    for (int i = 1; i < AlarmTimes.size(); ++i) {
        const TDateTime time = TimeValue(i);
        if (TimelinePosition(time) < TimelinePosition(*best)) {
            best = time;
            bestIndex = i;
        }
    }
    NextAlarmIndex = bestIndex;
    NextAlarmTime = best;
}

QString AlarmStore::Message(int i) const
{
    if (i < 0 || i >= AlarmMessages.rowCount())
        outOfBounds();
    return AlarmMessages.index(i).data().toString();
}

QString AlarmStore::Time(int i) const
{
    return entry(AlarmTimes, i);
}

QString AlarmStore::Kind(int i) const
{
    return entry(AlarmKinds, i);
}

TDateTime AlarmStore::TimeValue(int i) const
{
    return m_codec.fromText(Time(i));
}

int AlarmStore::MessageCount() const
{
    return AlarmMessages.rowCount();
}

void AlarmStore::InsertAtTop(const QString& message, TDateTime time, const QString& kind)
{
    AlarmMessages.insertRows(0, 1);
    AlarmMessages.setData(AlarmMessages.index(0), message);
    AlarmTimes.insert(0, m_codec.toText(time));
    AlarmKinds.insert(0, kind);
    ++m_changes;
}

void AlarmStore::Append(const QString& message, TDateTime time, const QString& kind)
{
    const int row = AlarmMessages.rowCount();
    AlarmMessages.insertRows(row, 1);
    AlarmMessages.setData(AlarmMessages.index(row), message);
    AlarmTimes.append(m_codec.toText(time));
    AlarmKinds.append(kind);
    ++m_changes;
}

void AlarmStore::ReplaceTime(int i, TDateTime time)
{
    entry(AlarmTimes, i);
    AlarmTimes[i] = m_codec.toText(time);
    ++m_changes;
}

void AlarmStore::Delete(int i)
{
    entry(AlarmTimes, i);
    AlarmTimes.removeAt(i);
    // Counted at once: a delete stopped by a missing kind has changed the times already.
    ++m_changes;
    entry(AlarmKinds, i);
    AlarmKinds.removeAt(i);
    if (i >= 0 && i < AlarmMessages.rowCount())
        AlarmMessages.removeRows(i, 1);
}

void AlarmStore::CreateLists()
{
    AlarmTimes.clear();
    AlarmKinds.clear();
}

void AlarmStore::LoadAlarmFiles(const QString& directory)
{
    QString reading = AlarmFiles::MessagesFile; // the file a failure is put down to
    try {
        // A save that a kill interrupted is put right before anything is read.
        if (const QString stuck = AlarmFiles::FinishInterruptedSave(directory); !stuck.isEmpty()) {
            reading = stuck;
            throw AppError(QT_TRANSLATE_NOOP("AppError", "Cannot open file %1"), { stuck });
        }
        QStringList lines;
        if (AlarmFiles::ReadLines(directory, reading, lines))
            AlarmMessages.setStringList(lines);
        reading = AlarmFiles::TimesFile;
        if (AlarmFiles::ReadLines(directory, reading, lines))
            AlarmTimes = lines;
        reading = AlarmFiles::KindsFile;
        if (AlarmFiles::ReadLines(directory, reading, lines))
            AlarmKinds = lines;
    } catch (...) {
        // Half of the alarms would pair messages with the wrong times; none is shown instead.
        // Any failure (memory too) counts, so that a half-read store is never saved.
        AlarmMessages.setStringList({});
        AlarmTimes.clear();
        AlarmKinds.clear();
        m_unreadFile = reading;
        throw;
    }
}

QString AlarmStore::SaveRefusal() const
{
    if (SavesAllowed())
        return {};
    return SaveRefusalError().message();
}

AppError AlarmStore::SaveRefusalError() const
{
    return AppError(QT_TRANSLATE_NOOP("AppError",
                        "The alarms of this run cannot be saved: %1 could not be read at start."),
        { m_unreadFile });
}

void AlarmStore::SaveAlarmFiles(const QString& directory, const AlarmFiles::SaveProbe& probe)
{
    if (!SavesAllowed()) {
        // Never in silence: the first change that is not saved says why, once.
        if (m_changes > 0 && !m_refusalReported) {
            m_refusalReported = true;
            throw SaveRefusalError();
        }
        return;
    }
    const QStringList messages = messageList();
    try {
        AlarmFiles::ReplaceAll(directory,
            { AlarmFiles::FileLines { AlarmFiles::MessagesFile, &messages },
                AlarmFiles::FileLines { AlarmFiles::TimesFile, &AlarmTimes },
                AlarmFiles::FileLines { AlarmFiles::KindsFile, &AlarmKinds } },
            probe);
    } catch (const AppError&) {
        // No alarm and no file: nothing is lost, and a folder where no file can be created
        // does not keep the window from closing.
        const bool nothingToSave = messages.isEmpty() && AlarmTimes.isEmpty()
            && AlarmKinds.isEmpty() && !AlarmFiles::AnyExists(directory);
        if (!nothingToSave)
            throw;
    }
}
