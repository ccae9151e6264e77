// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves the store of an interrupted save into the current directory and kills itself with
// SIGKILL at one point of the save, as a crash or a power cut would end it there.
//
//     alarm_save_child <step number> <file index> <bytes of that file written>
//     alarm_save_child <step number> <file index> <bytes> copy <data folder> <home> <records>
//
// The second form kills the first start's copy of the home folder's alarms into the data folder.
//
//     alarm_save_child unprivileged <alarms> <generation>
//
// saves that many alarms of a generation into the current directory as a user without root's
// powers (nobody, when started as root) and prints the save's error, if any, on standard output.

#include "pages/alarm/AlarmFolder.h"
#include "tests/pages/alarm/SaveInterruption.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "unprivileged") == 0) {
        // Root passes every permission check.
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return 2;
        AlarmStore store;
        FillGeneration(store, std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
        try {
            store.SaveAlarmFiles();
        } catch (const AppError& error) {
            std::fputs(error.message().toUtf8().constData(), stdout);
        }
        return 0;
    }
    if (argc != 4 && argc != 8)
        return 2;
    const SavePoint point { static_cast<AlarmFileSave::SaveStep>(std::atoi(argv[1])),
        std::atoi(argv[2]), std::atoll(argv[3]) };
    const auto killAtThePoint = [&](AlarmFileSave::SaveStep step, int index, qint64 written) {
        if (point.reachedBy(step, index, written))
            std::raise(SIGKILL);
    };
    if (argc == 8) {
        AlarmFolder::Prepare(QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]),
            QString::fromLocal8Bit(argv[7]), killAtThePoint);
        std::fprintf(stderr, "the copy ended without reaching its kill point\n");
        return 1;
    }
    AlarmStore store;
    FillInterruptedSave(store);
    store.SaveAlarmFiles({}, killAtThePoint);
    std::fprintf(stderr, "the save ended without reaching its kill point\n");
    return 1;
}
