// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppError.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzTargets.h"
#include "pages/alarm/AlarmFileSave.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmRecord.h"
#include "pages/alarm/AlarmRules.h"
#include "pages/alarm/AlarmStore.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

const std::array<QString, 3> kNames
    = { AlarmFiles::MessagesFile, AlarmFiles::TimesFile, AlarmFiles::KindsFile };

/// Runs an operation of the store that may raise one of the store's own errors; any other
/// outcome than success or such an error is a failure.
template<typename Operation> bool storeOperation(Operation operation)
{
    try {
        operation();
        return true;
    } catch (const AppError& error) {
        const QString& message = error.message();
        if (message != QStringLiteral("List index out of bounds")
            && !(message.startsWith(QLatin1Char('\''))
                && message.endsWith(QStringLiteral("' is not a valid date and time"))))
            FuzzTargets::FuzzFailure(QStringLiteral("unexpected error: %1").arg(message));
        return false;
    }
}

/// The locales the files' times are read in: bits 3 to 5 of the first byte pick one.
const std::array<const char*, 8> kLocales
    = { "C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "ar_EG", "fa_IR" };

/// The moments the alarm check runs at: bits 0 to 2 of the second byte pick one, the third byte
/// a part of a day after it. Before 1899, about now, the last day a date field holds.
const std::array<TDateTime, 8> kNows = { -693593.0 /* 1 Jan of year 1 */, -36522.0,
    -1.75 /* 28 Dec 1899 18:00 */, 0.0, 46377.5, 46378.0, 100000.0, 2958465.0 /* 9999 */ };

/// The page reduced to what the rules read and write.
class FuzzView final : public AlarmView
{
public:
    int hour() const override { return 0; }
    int minute() const override { return 0; }
    void setTimeSilently(int, int) override { }
    void showClock(const QString&, const QString&, bool) override { }
    bool everyDay() const override { return true; }
    void setEveryDay(bool) override { }
    TDateTime alarmDate() const override { return 0; }
    void setAlarmDate(TDateTime) override { }
    bool messagePlaceholder() const override { return true; }
    QString messageText() const override { return {}; }
    void setMessage(bool, const QString&) override { }
    QString placeholderText() const override { return {}; }
    void refuseMessage() override { }
    int selectedIndex() const override { return -1; }
    bool snoozeEnabled() const override { return snooze; }
    void setSnoozeEnabled(bool enabled) override { snooze = enabled; }
    bool composing() const override { return composingCaption; }
    void setComposing(bool value) override { composingCaption = value; }
    void setRingingTime(const QString&) override { }
    void setRingingMessage(const QString&) override { }
    void setRingingPanelVisible(bool) override { }
    void setComposingGroupVisible(bool) override { }
    void setDeleteVisible(bool) override { }
    void leaveCompactMode() override { }
    void closeLapLog() override { }
    void showAlarmPage() override { }
    void bringForward() override { }
    void soundAlarm() override { ++sirens; }

    bool snooze = false;
    bool composingCaption = true;
    int sirens = 0;
};

class FixedNow final : public TickSource
{
public:
    explicit FixedNow(TDateTime now) : m_now(now) { }
    std::int32_t tickCount() const override { return 0; }
    TDateTime now() const override { return m_now; }

private:
    TDateTime m_now;
};

/// The alarm check at now, and the acknowledgement (or snooze) of what it raises: it fires only
/// for a pending alarm strictly past, and a daily alarm moves on to a moment after now at its
/// time of day, a one-date alarm goes.
void checkAndAcknowledge(AlarmStore& store, TDateTime now, bool snooze)
{
    FuzzView view;
    const FixedNow clock(now);
    if (!storeOperation([&] { store.FindNextAlarm(); }))
        return;
    const std::optional<TDateTime> due = store.NextAlarmTime;
    const bool shouldFire = due && TimelinePosition(now) > TimelinePosition(*due);
    const bool fired = storeOperation([&] { AlarmTick(view, store, clock); });
    if (view.snooze != shouldFire)
        FuzzTargets::FuzzFailure(
            QStringLiteral("the check fired for no due alarm, or not for one"));
    if (!fired || !view.snooze)
        return;
    if (view.sirens != 1)
        FuzzTargets::FuzzFailure(QStringLiteral("a firing sounded no siren"));
    const int i = store.NextAlarmIndex;
    const QString kind = store.AlarmKinds().value(i);
    const auto count = store.AlarmTimes().size();
    if (!storeOperation([&] { AlarmSetClicked(view, store, clock, snooze); }))
        return;
    if (view.snooze || !view.composingCaption)
        FuzzTargets::FuzzFailure(QStringLiteral("an acknowledged alarm rings on"));
    const auto added = snooze ? 1 : 0;
    if (kind == AlarmStore::EveryDayKind) {
        if (store.AlarmTimes().size() != count + added)
            FuzzTargets::FuzzFailure(QStringLiteral("a daily alarm was removed"));
        TDateTime next = 0;
        if (!storeOperation([&] { next = store.TimeValue(i); }))
            return;
        if (!(TimelinePosition(next) > TimelinePosition(now)) || TimeOf(next) != TimeOf(*due))
            FuzzTargets::FuzzFailure(
                QStringLiteral("a daily alarm moved to %1, not after now at its time of day")
                    .arg(next, 0, 'f', 6));
    } else if (store.AlarmTimes().size() != count - 1 + added) {
        FuzzTargets::FuzzFailure(QStringLiteral("a one-date alarm was not removed"));
    }
}

/// The records of the scratch folder, kept beside it.
QString recordFolder()
{
    static const QString folder = FuzzTargets::ScratchDirectory() + QStringLiteral("-records");
    return folder;
}

/// Notes that the files of directory were written by this version in locale, as a save would,
/// so that the load reads their times as they stand.
void recordLocale(const QString& directory, const QLocale& locale)
{
    AlarmRecord::Record record;
    record.folder = QDir::cleanPath(QDir(directory).absolutePath());
    record.locales = QStringList { locale.name() };
    AlarmRecord::Write(recordFolder(), record, AlarmFiles::MessagesFile);
}

/// Lists of any text (CR, LF, NUL, U+FEFF, what invalid UTF-8 decodes to) saved and loaded
/// again: each entry comes back on its own line, its line breaks and NULs as blanks.
void roundTripLists(const std::array<std::string_view, 3>& bytes, const QString& directory)
{
    constexpr std::size_t kMostEntries = 512;
    std::array<QStringList, 3> lists;
    std::array<QStringList, 3> expected;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const QString text
            = QString::fromUtf8(bytes[i].data(), static_cast<qsizetype>(bytes[i].size()));
        if (text.isEmpty())
            continue;
        lists[i] = text.split(QChar(0x1E)).mid(0, kMostEntries);
        for (QString entry : lists[i]) {
            for (QChar& c : entry) {
                if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
                    c = QLatin1Char(' ');
            }
            expected[i] << entry;
        }
    }
    AlarmStore store;
    store.SetRecordFolder(recordFolder());
    store.SetLists(lists[0], lists[1], lists[2]);
    try {
        store.SaveAlarmFiles(directory);
    } catch (const AppError& error) {
        FuzzTargets::FuzzFailure(QStringLiteral("save of lists failed: %1").arg(error.message()));
    }
    AlarmStore reloaded;
    reloaded.SetRecordFolder(recordFolder());
    try {
        reloaded.LoadAlarmFiles(directory);
    } catch (const AppError& error) {
        FuzzTargets::FuzzFailure(
            QStringLiteral("saved lists did not load: %1").arg(error.message()));
    }
    if (reloaded.AlarmMessages() != expected[0] || reloaded.AlarmTimes() != expected[1]
        || reloaded.AlarmKinds() != expected[2])
        FuzzTargets::FuzzFailure(QStringLiteral("lists came back changed from their files"));
}

void loadStore(AlarmStore& store, const QString& directory)
{
    try {
        store.LoadAlarmFiles(directory);
    } catch (const AppError& error) {
        FuzzTargets::FuzzFailure(
            QStringLiteral("readable files did not load: %1").arg(error.message()));
    }
}

} // namespace

void FuzzTargets::AlarmFilesInput(const std::uint8_t* data, std::size_t size)
{
    const QString& directory = ScratchDirectory();
    // The first byte says which files exist (bit 0 the messages, 1 the times, 2 the kinds; "7"
    // all three); the rest is their bytes, the three separated by "~~~".
    if (size == 0)
        return;
    const std::uint8_t present = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::array<std::string_view, 3> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t end = i + 1 < bytes.size() ? rest.find("~~~") : std::string_view::npos;
        bytes[i] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 3);
    }

    std::array<QStringList, 3> expected;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const QString path = AlarmFiles::PathIn(directory, kNames[i]);
        if (present & (1u << i)) {
            PutFile(path, bytes[i].data(), static_cast<qsizetype>(bytes[i].size()));
            expected[i] = AlarmFiles::DecodeLines(
                QByteArray(bytes[i].data(), static_cast<qsizetype>(bytes[i].size())));
        } else {
            QFile::remove(path);
        }
    }

    const QLocale locale(QString::fromLatin1(kLocales[(present >> 3) & 7u]));
    recordLocale(directory, locale);
    AlarmStore store(locale);
    store.SetRecordFolder(recordFolder());
    loadStore(store, directory);
    if (store.AlarmMessages() != expected[0] || store.AlarmTimes() != expected[1]
        || store.AlarmKinds() != expected[2])
        FuzzFailure(QStringLiteral("the store holds other lines than its files"));

    // The search either finds an alarm or raises the parse error of an entry and keeps the
    // result it had.
    if (!storeOperation([&] { store.FindNextAlarm(); })
        && (store.NextAlarmIndex != 0 || store.NextAlarmTime))
        FuzzFailure(QStringLiteral("a failed search changed its result"));
    if (!store.AlarmTimes().isEmpty()
        && (store.NextAlarmIndex < 0 || store.NextAlarmIndex >= store.AlarmTimes().size()))
        FuzzFailure(QStringLiteral("the earliest alarm is not an entry"));

    // Every entry of every list, and one past the end.
    const int longest = static_cast<int>(
        std::max({ expected[0].size(), expected[1].size(), expected[2].size() }));
    for (int i = 0; i <= longest; ++i) {
        storeOperation([&] { store.Message(i); });
        storeOperation([&] { store.Kind(i); });
        storeOperation([&] { store.TimeValue(i); });
    }

    // What was loaded is saved and loads again unchanged, line for line.
    try {
        store.SaveAlarmFiles(directory);
    } catch (const AppError& error) {
        FuzzFailure(QStringLiteral("save failed: %1").arg(error.message()));
    }
    AlarmStore reloaded(locale);
    reloaded.SetRecordFolder(recordFolder());
    loadStore(reloaded, directory);
    if (reloaded.AlarmMessages() != expected[0] || reloaded.AlarmTimes() != expected[1]
        || reloaded.AlarmKinds() != expected[2])
        FuzzFailure(QStringLiteral("saving and loading again changed the lists"));

    // The alarm check at a moment the input picks, and the acknowledgement of what it raises.
    const std::uint8_t when = size > 1 ? data[1] : 0;
    const double partOfDay = (size > 2 ? data[2] : 0) / 256.0;
    checkAndAcknowledge(reloaded, kNows[when & 7u] + partOfDay, (when & 8u) != 0);
    loadStore(reloaded, directory);

    // Deleting from the top until a shorter list runs out keeps the lists in step (the first
    // few hundred: each delete moves the whole list).
    for (int deletes = 0;
         deletes < 256 && (reloaded.MessageCount() > 0 || !reloaded.AlarmTimes().isEmpty());
         ++deletes) {
        const auto times = reloaded.AlarmTimes().size();
        const auto kinds = reloaded.AlarmKinds().size();
        if (!storeOperation([&] { reloaded.Delete(0); })) {
            if (times != 0 && kinds != 0)
                FuzzFailure(QStringLiteral("a delete failed with entries in both lists"));
            break;
        }
        if (reloaded.AlarmTimes().size() != times - 1 || reloaded.AlarmKinds().size() != kinds - 1)
            FuzzFailure(QStringLiteral("a delete left the lists out of step"));
    }

    // Any lists, not only those that files decode to.
    roundTripLists(bytes, directory);
}
