// Plays the alarm siren through the program's real sound path (emulated ports, audio thread,
// sound server) and prints how long it took, for the end-to-end sound tests.
//
//   zelvane_siren_player [--wait-connected MS] [--settle MS] [--hold MS] [--beep]
//
// --wait-connected  first wait up to MS for a sound server (prints connected=0/1)
// --settle          then wait MS more before the siren
// --hold            keep running MS after the siren, so the sound plays out before exit
// --beep            play the default beep after the siren
#include "common/TickSource.h"
#include "components/PCSpk.h"
#include "components/SoundAlarm.h"
#include "platform/audio/PulseAudioOutput.h"
#include "platform/audio/SoundSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

/// Passes every access on to the real ports and notes when each tone began and ended there, so
/// that the sound can be compared with the port writes that made it.
class TimedPorts final : public SpeakerPorts
{
public:
    explicit TimedPorts(SpeakerPorts& inner) : m_inner(inner) { }

    std::uint8_t read(std::uint16_t port) override { return m_inner.read(port); }

    void write(std::uint16_t port, std::uint8_t value) override
    {
        m_inner.write(port, value);
        const double ms = std::chrono::duration<double, std::milli>(
            std::chrono::steady_clock::now().time_since_epoch())
                              .count();
        if (port == 0x43)
            m_countBytes = 0;
        if (port == 0x42 && ++m_countBytes == 2)
            onMs.push_back(ms);
        if (port == 0x61 && (value & 3) == 0 && onMs.size() > offMs.size())
            offMs.push_back(ms);
    }

    std::vector<double> onMs;
    std::vector<double> offMs;

private:
    SpeakerPorts& m_inner;
    int m_countBytes = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const char* name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };

    SoundSystem sound;
    TimedPorts ports(sound.speakerPorts());
    TPCSpeaker speaker(nullptr, ports, systemTickSource(), applicationMessagePump());

    if (const int waitMs = option("--wait-connected", -1); waitMs >= 0) {
        QElapsedTimer waited;
        waited.start();
        while (!sound.audioOutputConnected() && waited.elapsed() < waitMs)
            speaker.Delay(20);
        std::printf("connected=%d\n", sound.audioOutputConnected() ? 1 : 0);
        std::fflush(stdout);
    }
    speaker.Delay(option("--settle", 0));

    QElapsedTimer clock;
    clock.start();
    SoundAlarm(speaker);
    const qint64 sirenNs = clock.nsecsElapsed();
    std::printf("siren_ms=%.1f\n", static_cast<double>(sirenNs) / 1e6);
    std::printf("port_tones_ms=");
    for (std::size_t i = 0; i < ports.offMs.size(); ++i)
        std::printf("%s%.3f", i ? "," : "", ports.offMs[i] - ports.onMs[i]);
    std::printf("\n");

    if (args.contains(QLatin1String("--beep")))
        sound.MessageBeep(steadyClock().nowNs());
    speaker.Delay(option("--hold", 0));

    const PulseAudioOutput::Stats stats = sound.audioOutput().stats();
    std::printf("latency_min_ms=%.2f latency_max_ms=%.2f underruns=%llu streams=%llu\n",
        static_cast<double>(stats.minLatencyNs) / 1e6,
        static_cast<double>(stats.maxLatencyNs) / 1e6,
        static_cast<unsigned long long>(stats.underruns),
        static_cast<unsigned long long>(stats.streamsOpened));
    return 0;
}
