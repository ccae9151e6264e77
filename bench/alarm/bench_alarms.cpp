// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Figures of the alarm store with many alarms, on the real main window: how long the window
// takes to open on alarm files that hold them (creation loads the files and searches for the
// earliest alarm), the CPU time of the once-a-second alarm check and of the whole status tick with
// the Alarm page in front, of one search for the earliest alarm, and of a save, with how long its
// three renames take (the only moment at which the three files can be from different saves), and
// the GUI thread's share of a save made after a change: the snapshot of the lists and its hand-over
// to the saver's thread, which writes it while the GUI thread goes on.
//
//     bench_alarms [alarms, default 1000]   (QT_QPA_PLATFORM=offscreen works)

#include "app/vezizovazi.h"
#include "components/PCSpk.h"
#include "components/ThdTimerClock.h"
#include "pages/alarm/AlarmPage.h"
#include "pages/timer/TimerPage.h"
#include "platform/Application.h"
#include "platform/PageControl.h"
#include "platform/audio/SoundSystem.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

template<typename Action> double cpuNsPerCall(int calls, Action action)
{
    const double begin = threadCpuNs();
    for (int i = 0; i < calls; ++i)
        action();
    return (threadCpuNs() - begin) / calls;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    const int alarms = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir directory;
    QDir::setCurrent(directory.path());

    SoundSystem sound;
    const FormEnvironment environment { systemTickSource(), steadyTimerClock(),
        sound.speakerPorts(), applicationMessagePump(),
        [&sound](std::int64_t steadyNs) { sound.MessageBeep(steadyNs); },
        directory.filePath(QStringLiteral("Zelvane.ini")) };
    {
        // The files of alarms a year ahead and later, so that the check compares and never fires.
        AlarmStore files;
        const TDateTime now = systemTickSource().now();
        for (int i = 0; i < alarms; ++i)
            files.Append(QStringLiteral("Alarm number %1").arg(i), now + 365 + i / 97.0,
                i % 3 ? QStringLiteral("Date") : QStringLiteral("EvDay"));
        files.SaveAlarmFiles();
    }

    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point begin) {
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    };
    std::vector<double> loads;
    for (int round = 0; round < 5; ++round) {
        AlarmStore store;
        const auto begin = Clock::now();
        store.LoadAlarmFiles();
        loads.push_back(msSince(begin));
    }
    const auto opening = Clock::now();
    TForm1 form(environment);
    const double created = msSince(opening);
    form.TimerTitle->stop();
    form.show();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QCoreApplication::processEvents();
    const double shown = msSince(opening);

    std::printf("store of %d alarms, Alarm page in front\n", alarms);
    std::printf("reading the three files into a store: %.1f ms median of 5\n", median(loads));
    std::printf("opening the main window on them: %.1f ms to create it (read and search), "
                "%.1f ms to its first paint on the Alarm page\n",
        created, shown);
    std::printf("alarm check: %.1f ns CPU per tick\n",
        cpuNsPerCall(1000000, [&] { form.alarmPage()->AlarmCheck(); }));
    std::printf("status tick (title, then the check): %.2f us CPU per tick\n",
        cpuNsPerCall(20000, [&] { form.TimerTitleTimer(); }) / 1000.0);
    std::printf("search for the earliest alarm: %.3f ms CPU\n",
        cpuNsPerCall(50, [&] { form.alarmPage()->Store.FindNextAlarm(); }) / 1e6);

    std::vector<double> saves;
    std::vector<double> renameWindows;
    for (int round = 0; round < 20; ++round) {
        Clock::time_point firstRename;
        Clock::time_point lastRenamed;
        const auto begin = Clock::now();
        form.alarmPage()->Store.SaveAlarmFiles(
            {}, [&](AlarmFileSave::SaveStep step, int index, qint64) {
                if (step == AlarmFileSave::SaveStep::Renaming && index == 0)
                    firstRename = Clock::now();
                if (step == AlarmFileSave::SaveStep::Renamed && index == 2)
                    lastRenamed = Clock::now();
            });
        saves.push_back(msSince(begin));
        renameWindows.push_back(
            std::chrono::duration<double, std::micro>(lastRenamed - firstRename).count());
    }
    // A change, then its save in the background: only the hand-over is the GUI thread's. The
    // last save is written before the next change, so each hand-over starts the saver anew.
    AlarmStore& store = form.alarmPage()->Store;
    std::vector<double> handOvers;
    for (int round = 0; round < 200; ++round) {
        store.ReplaceTime(0, store.TimeValue(0) + 1.0 / 86400);
        const auto begin = Clock::now();
        store.SaveInBackground();
        handOvers.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        store.WaitForSaves();
    }
    std::sort(handOvers.begin(), handOvers.end());
    std::printf("GUI thread's share of a save after a change (snapshot and hand-over): %.1f us "
                "median, %.1f us at the 99th percentile, %.1f us longest of 200\n",
        handOvers[handOvers.size() / 2], handOvers[handOvers.size() * 99 / 100], handOvers.back());
    std::printf("save of the three files (written, flushed, renamed): %.2f ms median of 20\n",
        median(saves));
    std::printf("the three renames: %.1f us median, %.1f us longest of 20\n", median(renameWindows),
        *std::max_element(renameWindows.begin(), renameWindows.end()));
    return 0;
}
