// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves the store of an interrupted save into the current directory and kills itself with
// SIGKILL at one point of the save, as a crash or a power cut would end it there.
//
//     alarm_save_child <step number> <file index> <bytes of that file written>

#include "tests/pages/alarm/SaveInterruption.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4)
        return 2;
    const SavePoint point { static_cast<AlarmFileSave::SaveStep>(std::atoi(argv[1])),
        std::atoi(argv[2]), std::atoll(argv[3]) };
    AlarmStore store;
    FillInterruptedSave(store);
    store.SaveAlarmFiles({}, [&](AlarmFileSave::SaveStep step, int index, qint64 written) {
        if (point.reachedBy(step, index, written))
            std::raise(SIGKILL);
    });
    std::fprintf(stderr, "the save ended without reaching its kill point\n");
    return 1;
}
