#include "common/AppError.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzTargets.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmStore.h"

#include <QFile>
#include <algorithm>
#include <array>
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

void load(AlarmStore& store, const QString& directory)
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

    AlarmStore store;
    load(store, directory);
    if (store.AlarmMessages.stringList() != expected[0] || store.AlarmTimes != expected[1]
        || store.AlarmKinds != expected[2])
        FuzzFailure(QStringLiteral("the store holds other lines than its files"));

    // The search either finds an alarm or raises the parse error of an entry and keeps the
    // result it had.
    if (!storeOperation([&] { store.FindNextAlarm(); })
        && (store.NextAlarmIndex != 0 || store.NextAlarmTime))
        FuzzFailure(QStringLiteral("a failed search changed its result"));
    if (!store.AlarmTimes.isEmpty()
        && (store.NextAlarmIndex < 0 || store.NextAlarmIndex >= store.AlarmTimes.size()))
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
    AlarmStore reloaded;
    load(reloaded, directory);
    if (reloaded.AlarmMessages.stringList() != expected[0] || reloaded.AlarmTimes != expected[1]
        || reloaded.AlarmKinds != expected[2])
        FuzzFailure(QStringLiteral("saving and loading again changed the lists"));

    // Deleting from the top until a shorter list runs out keeps the lists in step.
    while (reloaded.MessageCount() > 0 || !reloaded.AlarmTimes.isEmpty()) {
        const auto times = reloaded.AlarmTimes.size();
        const auto kinds = reloaded.AlarmKinds.size();
        if (!storeOperation([&] { reloaded.Delete(0); })) {
            if (times != 0 && kinds != 0)
                FuzzFailure(QStringLiteral("a delete failed with entries in both lists"));
            break;
        }
        if (reloaded.AlarmTimes.size() != times - 1 || reloaded.AlarmKinds.size() != kinds - 1)
            FuzzFailure(QStringLiteral("a delete left the lists out of step"));
    }
}
