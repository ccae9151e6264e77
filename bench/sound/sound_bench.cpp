// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Figures of the sound path, printed, for the lead's tables:
//  - processor time of the GUI thread during one SoundAlarm, with the waiting message pump the
//    program uses and with a spinning one (processEvents in a loop) for comparison;
//  - latency from port write to sound as the audio stream reports it;
//  - wake-ups of the audio thread while the program is idle;
//  - speed of the offline renderer.
// Run it with and without a sound server (run_sound_bench.py does both).
#include "common/TickSource.h"
#include "components/PCSpk.h"
#include "components/SoundAlarm.h"
#include "platform/audio/PulseAudioOutput.h"
#include "platform/audio/SoundSystem.h"
#include "platform/audio/SquareWaveRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuMs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

/// The wait as a plain busy loop would do it: run the queue again and again until time is up.
class SpinningPump final : public MessagePump
{
public:
    void processMessages(std::int32_t) override { QCoreApplication::processEvents(); }
};

struct SirenFigures
{
    double wallMs;
    double guiCpuMs;
    double processCpuMs;
};

SirenFigures measureSiren(SpeakerPorts& ports, MessagePump& pump)
{
    TPCSpeaker speaker(nullptr, ports, systemTickSource(), pump);
    QElapsedTimer wall;
    const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    wall.start();
    SoundAlarm(speaker);
    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    return { wallMs, cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0,
        cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0 };
}

void printSiren(const char* name, const SirenFigures& f)
{
    std::printf("  %-22s wall %7.1f ms   GUI thread CPU %7.1f ms = %5.1f %% of a core   "
                "process CPU %7.1f ms\n",
        name, f.wallMs, f.guiCpuMs, 100.0 * f.guiCpuMs / f.wallMs, f.processCpuMs);
}

class NoPorts final : public SpeakerPorts
{
public:
    std::uint8_t read(std::uint16_t) override { return 0; }
    void write(std::uint16_t, std::uint8_t) override { }
};

// Waits as the program does, with the event queue running.
void idle(int ms)
{
    NoPorts ports;
    TPCSpeaker speaker(nullptr, ports, systemTickSource(), applicationMessagePump());
    speaker.Delay(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 5;
    std::printf("Zelvane sound figures\n");

    SoundSystem sound;
    {
        QElapsedTimer waited;
        waited.start();
        while (!sound.audioOutputConnected() && waited.elapsed() < 3000)
            idle(20);
    }
    std::printf("sound server: %s\n", sound.audioOutputConnected() ? "connected" : "none");

    // A message-loop timer like the status ticker and the stopwatch display, so that the queue
    // has work while the siren plays.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(85);

    SpinningPump spinning;
    std::printf("\nSoundAlarm, %d runs each (an 85 ms timer runs meanwhile)\n", runs);
    for (int i = 0; i < runs; ++i) {
        sound.audioOutput().resetStats();
        const SirenFigures waiting = measureSiren(sound.speakerPorts(), applicationMessagePump());
        const PulseAudioOutput::Stats stats = sound.audioOutput().stats();
        const SirenFigures spin = measureSiren(sound.speakerPorts(), spinning);
        std::printf("run %d\n", i + 1);
        printSiren("waiting pump (ours)", waiting);
        printSiren("spinning pump", spin);
        if (stats.minLatencyNs >= 0)
            std::printf("  latency port write -> sound: %.2f .. %.2f ms (stream report), "
                        "underruns %llu\n",
                static_cast<double>(stats.minLatencyNs) / 1e6,
                static_cast<double>(stats.maxLatencyNs) / 1e6,
                static_cast<unsigned long long>(stats.underruns));
        idle(200);
    }
    ticker.stop();

    // Idle: after the last tone the stream closes; then count the audio thread's wake-ups.
    idle(2000);
    sound.audioOutput().resetStats();
    const int idleMs = 10000;
    const double idleCpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    idle(idleMs);
    const PulseAudioOutput::Stats idleStats = sound.audioOutput().stats();
    std::printf("\nidle %d s: audio thread wake-ups %llu (%.2f per second), stream %s, "
                "process CPU %.2f ms\n",
        idleMs / 1000, static_cast<unsigned long long>(idleStats.wakeups),
        static_cast<double>(idleStats.wakeups) * 1000.0 / idleMs,
        idleStats.streamOpen ? "open" : "closed", cpuMs(CLOCK_PROCESS_CPUTIME_ID) - idleCpu0);

    // The renderer alone: one minute of siren-like tones.
    SquareWaveRenderer renderer;
    renderer.start(0);
    const std::int64_t ms = 1000000;
    for (std::int64_t t = 0; t < 60000; t += 35)
        renderer.push({ t * ms, (t / 35) % 2 ? 950.7 : 1200.4, ToneVoice::Speaker });
    std::vector<float> block(480);
    QElapsedTimer renderTime;
    renderTime.start();
    for (int i = 0; i < 60 * 100; ++i)
        renderer.render(block.data(), block.size());
    const double renderMs = static_cast<double>(renderTime.nsecsElapsed()) / 1e6;
    std::printf(
        "renderer: 60 s of tones in %.1f ms (%.0f x real time)\n", renderMs, 60000.0 / renderMs);
    return ticks > 0 ? 0 : 1;
}
