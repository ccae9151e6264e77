// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Plays the alarm siren and the metronome's beat through the program's real sound path
// (emulated ports, the default beep, the audio thread, the sound server) and prints when each
// sound was made, for the end-to-end sound tests and the sound benchmark.
//
//   zelvane_siren_player [--wait-connected MS] [--settle MS] [--hold MS] [--beep]
//                        [--tempo BPM --beats N [--siren-after-beat K]] [--no-siren]
//                        [--stall-at TONE --stall MS] [--latency MS] [--normal-priority]
//                        [--expect-sound] [--stall-idle MS] [--beep-first]
//                        [--hold-gui-at TONE --hold-gui MS]
//
// --wait-connected  first connect, waiting up to MS for a sound server (prints connected=0/1)
// --settle          then wait MS more before the sound starts (prints library_before_sound=0/1:
//                   whether libpulse was loaded by then)
// --beep-first      play the default beep before the siren, and wait 300 ms
// --hold            keep running MS after the last sound, so that it plays out before exit
// --beep            play the default beep after the siren
// --tempo/--beats   a metronome as the Tempo page runs it: a threaded timer, disabled when
//                   created and enabled at the start, whose every tick beeps at its TickTimeNs
//                   and then sets Interval to 60000 div BPM; stops after N beats. The siren is
//                   then played only with --siren-after-beat: 150 ms after beat K, with the
//                   interval after beat K stretched to 2000 ms so that it sounds between beats
// --no-siren        no siren (without a metronome: only the waits)
// --stall-at/--stall  keep the audio thread from running for MS once tone TONE (from 0) began
// --latency         the output's constant latency instead of its default
// --normal-priority  do not ask for a higher scheduling class for the audio thread
// --expect-sound    tell the output that sound is expected from the start (its stream stays
//                   open); prints whether it was open before the first sound
// --stall-idle      keep the audio thread from running for MS at the start of the settle wait
// --hold-gui-at/--hold-gui  keep the GUI thread from going on for MS between the speaker going
//                   off after tone TONE - 1 and on again for tone TONE, as a busy machine may
//
// fallback_beeps counts the beeps handed to the fallback for want of a server. The output's
// figures (underruns, streams opened, ...) count from the end of the settle wait.
//
// Times are printed in milliseconds since the start (port_on_ms, port_off_ms: each tone's two
// port writes; beat_ms: each beat's TickTimeNs; beat_pickup_ms: how long after it the handler
// ran), the port times taken just before each write, so that they never include what the write
// itself set off. port_on_done_ms and port_off_done_ms are the same writes' times once they had
// returned: the emulated ports stamp each event between the two.
#include "common/TickSource.h"
#include "components/PCSpk.h"
#include "components/SoundAlarm.h"
#include "components/ThdTimer.h"
#include "platform/audio/PulseAudioOutput.h"
#include "platform/audio/SoundSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

/// Passes every access on to the real ports and notes when each tone began and ended there, so
/// that the sound can be compared with the port writes that made it. The time is taken before
/// the write: the emulated ports stamp the tone event inside it, so the two differ only by the
/// call, never by whatever runs once the write has been made.
double steadyMs()
{
    return static_cast<double>(steadyClock().nowNs()) / 1e6;
}

class TimedPorts final : public SpeakerPorts
{
public:
    explicit TimedPorts(SpeakerPorts& inner) : m_inner(inner) { }

    std::uint8_t read(std::uint16_t port) override { return m_inner.read(port); }

    void write(std::uint16_t port, std::uint8_t value) override
    {
        const double ms = steadyMs();
        if (port == 0x43)
            m_countBytes = 0;
        const bool toneBegins = port == 0x42 && ++m_countBytes == 2;
        if (toneBegins)
            onMs.push_back(ms);
        if (port == 0x61 && (value & 3) == 0 && onMs.size() > offMs.size())
            offMs.push_back(ms);
        if (port == 0x61 && (value & 3) == 3 && holdAt >= 0
            && onMs.size() == static_cast<std::size_t>(holdAt))
            std::this_thread::sleep_for(holdFor);
        m_inner.write(port, value);
        // The stamp lies between the two times: a thread kept from running in between (a
        // busy machine) moves it past the first.
        const double doneMs = steadyMs();
        if (toneBegins)
            onDoneMs.push_back(doneMs);
        if (offMs.size() > offDoneMs.size())
            offDoneMs.push_back(doneMs);
        if (toneBegins && onToneBegun)
            onToneBegun(onMs.size() - 1);
    }

    std::vector<double> onMs;
    std::vector<double> offMs;
    std::vector<double> onDoneMs; // once the write that began each tone had returned
    std::vector<double> offDoneMs;
    std::function<void(std::size_t tone)> onToneBegun;
    int holdAt = -1; // the tone before whose gate-on write the GUI thread is held
    std::chrono::milliseconds holdFor { 0 };

private:
    SpeakerPorts& m_inner;
    int m_countBytes = 0;
};

void printTimes(const char* name, const std::vector<double>& times, double zero)
{
    std::printf("%s=", name);
    for (std::size_t i = 0; i < times.size(); ++i)
        std::printf("%s%.3f", i ? "," : "", times[i] - zero);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const char* name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const auto flag = [&args](const char* name) {
        return args.contains(QLatin1String(name));
    };

    PulseAudioOutput::Settings settings;
    if (const int latencyMs = option("--latency", 0); latencyMs > 0)
        settings.latencyNs = std::int64_t(latencyMs) * 1000000;
    settings.raisePriority = !flag("--normal-priority");
    SoundSystem sound(settings);
    std::atomic<int> fallbackBeeps { 0 };
    sound.setFallbackBeep([&fallbackBeeps] { fallbackBeeps.fetch_add(1); });
    TimedPorts ports(sound.speakerPorts());
    ports.holdAt = option("--hold-gui-at", -1);
    ports.holdFor = std::chrono::milliseconds(option("--hold-gui", 0));
    const int stallAt = option("--stall-at", -1);
    const int stallMs = option("--stall", 0);
    ports.onToneBegun = [&sound, stallAt, stallMs](std::size_t tone) {
        if (static_cast<int>(tone) == stallAt)
            sound.audioOutput().stallOnce(std::int64_t(stallMs) * 1000000);
    };
    TPCSpeaker speaker(nullptr, ports, systemTickSource(), applicationMessagePump());

    if (const int waitMs = option("--wait-connected", -1); waitMs >= 0) {
        QElapsedTimer waited;
        waited.start();
        while (!sound.audioOutputConnected() && waited.elapsed() < waitMs) {
            sound.audioOutput().requestConnection();
            speaker.Delay(20);
        }
        std::printf("connected=%d\n", sound.audioOutputConnected() ? 1 : 0);
        std::fflush(stdout);
    }
    if (flag("--expect-sound"))
        sound.setSoundExpected(true);
    if (const int stallIdleMs = option("--stall-idle", 0); stallIdleMs > 0) {
        speaker.Delay(200); // the held stream is open by then
        sound.audioOutput().stallOnce(std::int64_t(stallIdleMs) * 1000000);
    }
    speaker.Delay(option("--settle", 0));
    std::printf("library_before_sound=%d\n", sound.audioOutput().stats().libraryLoaded ? 1 : 0);
    if (flag("--beep-first")) {
        sound.MessageBeep(steadyClock().nowNs()); // before the output has tried a server
        speaker.Delay(300);
    }
    if (flag("--expect-sound"))
        std::printf("open_before_sound=%d\n", sound.audioOutput().stats().streamOpen ? 1 : 0);
    sound.audioOutput().resetStats();

    const double zero = steadyMs();
    double sirenMs = -1.0;
    const auto playSiren = [&] {
        QElapsedTimer clock;
        clock.start();
        SoundAlarm(speaker);
        sirenMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    };

    std::vector<double> beats;
    std::vector<double> pickups;
    if (const int tempo = option("--tempo", 0); tempo > 0) {
        const int beatCount = option("--beats", 10);
        const int sirenAfter = option("--siren-after-beat", -1);
        TThreadedTimer generator(nullptr);
        generator.setEnabled(false); // as the form does the moment it has made the timer
        generator.setOnTimer([&](QObject*) {
            const double ran = steadyMs();
            const std::int64_t due = generator.TickTimeNs();
            sound.MessageBeep(due);
            beats.push_back(static_cast<double>(due) / 1e6 - zero);
            pickups.push_back(ran - static_cast<double>(due) / 1e6);
            const auto beat = static_cast<int>(beats.size());
            generator.setInterval(
                static_cast<std::uint16_t>(beat == sirenAfter ? 2000 : 60000 / tempo));
            if (beat == sirenAfter)
                QTimer::singleShot(150, &app, playSiren);
            if (beat == beatCount) {
                generator.setEnabled(false);
                QTimer::singleShot(option("--hold", 0), &app, &QCoreApplication::quit);
            }
        });
        generator.setEnabled(true); // Start
        app.exec();
    } else if (!flag("--no-siren")) {
        playSiren();
        if (flag("--beep"))
            sound.MessageBeep(steadyClock().nowNs());
        speaker.Delay(option("--hold", 0));
    } else {
        speaker.Delay(option("--hold", 0));
    }

    if (sirenMs >= 0.0)
        std::printf("siren_ms=%.1f\n", sirenMs);
    printTimes("port_on_ms", ports.onMs, zero);
    printTimes("port_off_ms", ports.offMs, zero);
    printTimes("port_on_done_ms", ports.onDoneMs, zero);
    printTimes("port_off_done_ms", ports.offDoneMs, zero);
    printTimes("beat_ms", beats, 0.0);
    printTimes("beat_pickup_ms", pickups, 0.0);

    const PulseAudioOutput::Stats stats = sound.audioOutput().stats();
    std::printf("fallback_beeps=%d\n", fallbackBeeps.load());
    std::printf("latency_ms=%.1f post_window_ms=%.1f latency_min_ms=%.2f latency_max_ms=%.2f "
                "latency_median_ms=%.2f reports=%zu underruns=%llu "
                "streams=%llu late_events=%llu realtime=%d nice=%d\n",
        static_cast<double>(sound.audioOutput().latencyNs()) / 1e6,
        static_cast<double>(PulseAudioOutput::PostWindowNs) / 1e6,
        static_cast<double>(stats.minLatencyNs) / 1e6,
        static_cast<double>(stats.maxLatencyNs) / 1e6,
        static_cast<double>(stats.medianLatencyNs) / 1e6, stats.reportedLatencies,
        static_cast<unsigned long long>(stats.underruns),
        static_cast<unsigned long long>(stats.streamsOpened),
        static_cast<unsigned long long>(stats.lateEvents), stats.realtime ? 1 : 0, stats.nice);
    return 0;
}
