// Saves a store of new alarms into the current directory and kills itself with SIGKILL at one
// point of the save, as a crash or a power cut would end it there.
//
//     alarm_save_child write|rename <file index> <bytes of that file written, or "end">

#include "pages/alarm/AlarmStore.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4)
        return 2;
    const bool renaming = qstrcmp(argv[1], "rename") == 0;
    const int file = std::atoi(argv[2]);
    const bool atEnd = qstrcmp(argv[3], "end") == 0;
    const qint64 bytes = atEnd ? 0 : std::atoll(argv[3]);

    AlarmStore store;
    for (int i = 0; i < 4000; ++i)
        store.Append(QStringLiteral("New alarm %1 ").arg(i) + QString(80, QChar(0x00E9)),
            46377 + i / 1440.0, i % 2 ? AlarmStore::EveryDayKind : AlarmStore::OneDateKind);
    const QStringList messages = store.AlarmMessages.stringList();
    const QStringList* lists[] = { &messages, &store.AlarmTimes, &store.AlarmKinds };
    const qint64 fileSize = AlarmFiles::EncodeLines(*lists[file]).size();

    store.SaveAlarmFiles({}, [&](AlarmFiles::SaveStep step, int index, qint64 written) {
        const bool here = renaming ? step == AlarmFiles::SaveStep::Renaming
                                   : step == AlarmFiles::SaveStep::Writing;
        if (here && index == file && written >= (atEnd ? fileSize : bytes))
            std::raise(SIGKILL);
    });
    std::fprintf(stderr, "the save ended without reaching its kill point\n");
    return 1;
}
