// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Times a countdown of the real main window against the steady clock: from the Start click to
// the end-of-period tick. The countdown counts ticks, so every tick adds its hand-over and handler
// time to the period; the excess over the period is what this prints.
//
//     bench_countdown [seconds, default 60]   (QT_QPA_PLATFORM=offscreen works)

#include "app/vezizovazi.h"
#include "components/PCSpk.h"
#include "components/ThdTimer.h"
#include "components/ThdTimerClock.h"
#include "pages/alarm/AlarmPage.h"
#include "pages/timer/TimerPage.h"
#include "platform/Application.h"
#include "platform/PageControl.h"
#include "platform/SpinEdit.h"
#include "platform/audio/SoundSystem.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;

    SoundSystem sound;
    // The defaults, from a settings file of the run's own.
    const QTemporaryDir settingsDir;
    const FormEnvironment environment { systemTickSource(), steadyTimerClock(),
        sound.speakerPorts(), applicationMessagePump(),
        [&sound](std::int64_t steadyNs) { sound.MessageBeep(steadyNs); },
        settingsDir.filePath(QStringLiteral("Zelvane.ini")) };
    TForm1 form(environment);
    form.show();
    form.timerPage()->CheckBox1->setChecked(false);
    form.timerPage()->SpinEdit1->setValue(seconds / 60);
    form.timerPage()->SpinEdit3->setValue(seconds % 60);

    using Clock = std::chrono::steady_clock;
    Clock::time_point started;
    std::vector<double> tickTimes;
    QObject::connect(form.timerPage()->Edit1, &QLineEdit::textChanged, &form, [&] {
        const double at = std::chrono::duration<double>(Clock::now() - started).count();
        tickTimes.push_back(at);
        if (form.timerPage()->Edit1->text() == QStringLiteral("00 : 00 : 00"))
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
    });
    // The handler's own share of each tick, apart from the hand-over.
    std::vector<double> handlerTimes;
    const TNotifyEvent countdownTick = form.timerPage()->TimerTimer->OnTimer();
    form.timerPage()->TimerTimer->setOnTimer([&](QObject* sender) {
        const auto begin = Clock::now();
        countdownTick(sender);
        handlerTimes.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
    });
    QTimer::singleShot(200, &form, [&] {
        started = Clock::now();
        form.timerPage()->ButtonTimerStart->click();
    });
    TApplication::exec();

    if (tickTimes.size() < 2) {
        std::printf("no countdown ran\n");
        return 1;
    }
    const double end = tickTimes.back();
    double worst = 0;
    for (std::size_t i = 2; i < tickTimes.size(); ++i)
        worst = std::max(worst, tickTimes[i] - tickTimes[i - 1]);
    std::printf(
        "countdown of %d s: end-of-period tick %.3f ms after Start\n", seconds, end * 1000.0);
    double handlerTotal = 0;
    for (const double handler : handlerTimes)
        handlerTotal += handler;
    const double handlerMean = handlerTotal / static_cast<double>(handlerTimes.size());
    std::printf("tick handler: %.3f ms mean over %zu ticks; hand-over and wake-ups: %.3f ms per "
                "tick\n",
        handlerMean * 1000.0, handlerTimes.size(),
        ((end - seconds) / seconds - handlerMean) * 1000.0);
    std::printf("excess over the period: %.3f ms (%.3f ms per tick), longest tick gap %.3f ms\n",
        (end - seconds) * 1000.0, (end - seconds) * 1000.0 / seconds, worst * 1000.0);
    return 0;
}
