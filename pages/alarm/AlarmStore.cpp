// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmStore.h"

#include "common/AppError.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmRecord.h"
#include "pages/alarm/AlarmSaver.h"

#include <QDir>
#include <QMetaObject>
#include <QObject>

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

qint64 bytesOf(const QStringList& lines)
{
    qint64 bytes = 0;
    for (const QString& line : lines)
        bytes += AlarmFiles::EncodedLineBytes(line);
    return bytes;
}

/// The locales a file with no record may have been written in, after the store's own: C, then
/// those of the languages the program speaks.
const QStringList kOtherLocales
    = { QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("en_GB"),
          QStringLiteral("de_DE"), QStringLiteral("fr_FR"), QStringLiteral("es_ES") };

bool readsEvery(const DateTimeTextCodec& codec, const QStringList& times)
{
    try {
        for (const QString& time : times)
            codec.fromText(time);
    } catch (const AppError&) {
        return false;
    }
    return true;
}

} // namespace

AlarmStore::AlarmStore()
    : m_localeName(SystemTimeLocaleName()), m_recordFolder(AlarmRecord::DefaultFolder())
{ }

AlarmStore::AlarmStore(const QLocale& locale)
    : m_codec(locale), m_localeName(locale.name()), m_recordFolder(AlarmRecord::DefaultFolder())
{ }

AlarmStore::~AlarmStore() = default;

void AlarmStore::FindNextAlarm()
{
    std::optional<TDateTime> best;
    std::int32_t bestIndex = 0;
    if (!m_times.isEmpty())
        best = TimeValue(0);
    for (int i = 1; i < m_times.size(); ++i) {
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
    if (i < 0 || i >= m_messages.rowCount())
        outOfBounds();
    return m_messages.index(i).data().toString();
}

QString AlarmStore::Time(int i) const
{
    return entry(m_times, i);
}

QString AlarmStore::Kind(int i) const
{
    return entry(m_kinds, i);
}

TDateTime AlarmStore::TimeValue(int i) const
{
    return m_codec.fromText(Time(i));
}

int AlarmStore::MessageCount() const
{
    return m_messages.rowCount();
}

void AlarmStore::requireRoom(std::array<qint64, 3> more) const
{
    const qsizetype alarms
        = std::max({ qsizetype(m_messages.rowCount()), m_times.size(), m_kinds.size() });
    if (alarms >= AlarmFiles::MaxAlarms)
        throw AppError(QT_TRANSLATE_NOOP("AppError",
                           "No more alarms can be set: Zelvane keeps up to 100,000 alarms."),
            {});
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (m_bytes[i] + more[i] > AlarmFiles::MaxFileBytes)
            throw AppError(QT_TRANSLATE_NOOP("AppError",
                               "The alarm cannot be set: its message would take the alarm files "
                               "past the 16 MiB that Zelvane reads."),
                {});
    }
}

void AlarmStore::InsertAtTop(const QString& message, TDateTime time, const QString& kind)
{
    const QString timeText = m_codec.toText(time);
    const std::array<qint64, 3> more = { AlarmFiles::EncodedLineBytes(message),
        AlarmFiles::EncodedLineBytes(timeText), AlarmFiles::EncodedLineBytes(kind) };
    requireRoom(more);
    m_messages.insertRows(0, 1);
    m_messages.setData(m_messages.index(0), message);
    m_times.insert(0, timeText);
    m_kinds.insert(0, kind);
    for (std::size_t i = 0; i < more.size(); ++i)
        m_bytes[i] += more[i];
    ++m_changes;
}

void AlarmStore::Append(const QString& message, TDateTime time, const QString& kind)
{
    const QString timeText = m_codec.toText(time);
    const std::array<qint64, 3> more = { AlarmFiles::EncodedLineBytes(message),
        AlarmFiles::EncodedLineBytes(timeText), AlarmFiles::EncodedLineBytes(kind) };
    requireRoom(more);
    const int row = m_messages.rowCount();
    m_messages.insertRows(row, 1);
    m_messages.setData(m_messages.index(row), message);
    m_times.append(timeText);
    m_kinds.append(kind);
    for (std::size_t i = 0; i < more.size(); ++i)
        m_bytes[i] += more[i];
    ++m_changes;
}

void AlarmStore::ReplaceTime(int i, TDateTime time)
{
    const qint64 old = AlarmFiles::EncodedLineBytes(entry(m_times, i));
    const QString timeText = m_codec.toText(time);
    const qint64 bytes = AlarmFiles::EncodedLineBytes(timeText);
    if (m_bytes[1] - old + bytes > AlarmFiles::MaxFileBytes)
        throw AppError(QT_TRANSLATE_NOOP("AppError",
                           "The alarm cannot be set: its message would take the alarm files "
                           "past the 16 MiB that Zelvane reads."),
            {});
    m_times[i] = timeText;
    m_bytes[1] += bytes - old;
    ++m_changes;
}

void AlarmStore::Delete(int i)
{
    m_bytes[1] -= AlarmFiles::EncodedLineBytes(entry(m_times, i));
    m_times.removeAt(i);
    // Counted at once: a delete stopped by a missing kind has changed the times already.
    ++m_changes;
    m_bytes[2] -= AlarmFiles::EncodedLineBytes(entry(m_kinds, i));
    m_kinds.removeAt(i);
    if (i >= 0 && i < m_messages.rowCount()) {
        m_bytes[0] -= AlarmFiles::EncodedLineBytes(Message(i));
        m_messages.removeRows(i, 1);
    }
}

void AlarmStore::CreateLists()
{
    m_times.clear();
    m_kinds.clear();
    recount();
}

void AlarmStore::SetLists(
    const QStringList& messages, const QStringList& times, const QStringList& kinds)
{
    m_messages.setStringList(messages);
    m_times = times;
    m_kinds = kinds;
    recount();
}

void AlarmStore::recount()
{
    m_bytes = { bytesOf(m_messages.stringList()), bytesOf(m_times), bytesOf(m_kinds) };
}

void AlarmStore::adoptTimes(QStringList times, const QString& folder)
{
    QStringList candidates = AlarmFileSave::RecordedLocales(folder, m_recordFolder);
    const bool recorded = !candidates.isEmpty();
    if (!recorded)
        candidates = QStringList { m_localeName } + kOtherLocales;
    candidates.removeDuplicates();
    // The first locale that reads every time wins; with a record of one locale, that one.
    QString chosen = recorded ? candidates.front() : m_localeName;
    if (!times.isEmpty() && (candidates.size() > 1 || chosen != m_localeName)) {
        for (const QString& name : candidates) {
            if (readsEvery(
                    name == m_localeName ? m_codec : DateTimeTextCodec(QLocale(name)), times)) {
                chosen = name;
                break;
            }
        }
    }
    if (chosen != m_localeName) {
        // Each time in the store's own text; one that the file's locale cannot read either stays
        // as it is, and fails where it is parsed.
        const DateTimeTextCodec written { QLocale(chosen) };
        for (QString& time : times) {
            try {
                time = m_codec.toText(written.fromText(time));
            } catch (const AppError&) { }
        }
    }
    m_times = std::move(times);
}

void AlarmStore::LoadAlarmFiles(const QString& directory)
{
    // A save still on its way is written before anything is read.
    WaitForSaves();
    m_folder = QDir::cleanPath(QDir::current().absoluteFilePath(directory));
    QString reading = AlarmFiles::MessagesFile; // the file a failure is put down to
    try {
        // A save that a kill interrupted is put right before anything is read.
        if (const std::optional<AlarmFileSave::Stuck> stuck
            = AlarmFileSave::FinishInterrupted(m_folder, m_recordFolder)) {
            reading = stuck->name;
            throw AppError(QT_TRANSLATE_NOOP("AppError", "Cannot open file %1"), { stuck->name });
        }
        QStringList lines;
        if (AlarmFiles::ReadLines(m_folder, reading, lines))
            m_messages.setStringList(lines);
        reading = AlarmFiles::TimesFile;
        if (AlarmFiles::ReadLines(m_folder, reading, lines))
            adoptTimes(std::move(lines), m_folder);
        reading = AlarmFiles::KindsFile;
        if (AlarmFiles::ReadLines(m_folder, reading, lines))
            m_kinds = lines;
        recount();
        // Lines read as Windows-1252, or times in a longer form, may take more bytes as the
        // store writes them: a store that could not be written back is not loaded.
        for (std::size_t i = 0; i < m_bytes.size(); ++i) {
            if (m_bytes[i] > AlarmFiles::MaxFileBytes) {
                reading = AlarmFiles::Names[i];
                throw AppError(QT_TRANSLATE_NOOP("AppError", "Cannot open file %1"), { reading });
            }
        }
    } catch (...) {
        // Half of the alarms would pair messages with the wrong times; none is shown instead.
        // Any failure (memory too) counts, so that a half-read store is never saved.
        m_messages.setStringList({});
        m_times.clear();
        m_kinds.clear();
        recount();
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

bool AlarmStore::mayWrite()
{
    if (SavesAllowed())
        return true;
    // Never in silence: the first change that is not saved says why, once.
    if (m_changes > 0 && !m_refusalReported) {
        m_refusalReported = true;
        throw SaveRefusalError();
    }
    return false;
}

AlarmFileSave::FileSet AlarmStore::snapshot(const QString& directory)
{
    if (m_folder.isEmpty() || !directory.isEmpty())
        m_folder = QDir::cleanPath(QDir::current().absoluteFilePath(directory));
    // The lists are shared with the snapshot, not copied: the next change copies its list.
    return { m_folder, m_recordFolder, { m_messages.stringList(), m_times, m_kinds },
        m_localeName };
}

AlarmSaver& AlarmStore::saver()
{
    if (!m_saver) {
        // The context (the page) owns the store, and the store's saver ends its thread before
        // the store goes: the context is there whenever an outcome is reported.
        m_saver = std::make_unique<AlarmSaver>(
            [this, context = m_reportContext](const AlarmSaver::Outcome& outcome) {
                if (!context)
                    return;
                QMetaObject::invokeMethod(
                    context,
                    [this, serial = outcome.serial, error = outcome.error] {
                        outcomeArrived(serial, error);
                    },
                    Qt::QueuedConnection);
            });
    }
    return *m_saver;
}

void AlarmStore::SaveAlarmFiles(const QString& directory, const AlarmFileSave::SaveProbe& probe)
{
    if (!mayWrite())
        return;
    m_submitted = saver().Submit(snapshot(directory), probe);
    const AlarmSaver::Outcome outcome = m_saver->Flush();
    // This wait reports the outcome itself: the saver's report of it comes too late to count.
    m_waitedFor = outcome.serial;
    if (outcome.error)
        throw *outcome.error;
}

void AlarmStore::SaveInBackground()
{
    if (!mayWrite())
        return;
    m_submitted = saver().Submit(snapshot({}));
}

void AlarmStore::WaitForSaves()
{
    if (m_saver)
        m_saver->Flush();
}

void AlarmStore::SetSaveReport(
    QObject* context, std::function<void(const AppError&, std::uint64_t)> show)
{
    m_reportContext = context;
    m_showFailure = std::move(show);
}

void AlarmStore::outcomeArrived(std::uint64_t serial, const std::optional<AppError>& error)
{
    m_arrived = serial;
    m_arrivedFailed = error.has_value();
    if (error && m_showFailure && StillFailing(serial))
        m_showFailure(*error, serial);
}

bool AlarmStore::StillFailing(std::uint64_t serial) const
{
    // A later snapshot says more than this one, and a close that waited has shown its own.
    return m_arrived == serial && m_arrivedFailed && serial == m_submitted && serial > m_waitedFor;
}
