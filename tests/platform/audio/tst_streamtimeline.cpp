// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The audio output's timing rules, to the sample, against a simulated sound server: where every
// sound lands in what the listener hears when the server's reports are early, late or jittered,
// when the device's clock runs apart, when the server or the audio thread stalls, when an event
// comes late and when a stream opens while sound waits for it.
#include "SimulatedStream.h"
#include "platform/audio/StreamTimeline.h"

#include <QTest>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t Ms = 1000000;
constexpr double SampleNs = 1e9 / StreamTimeline::SampleRate;
// An event sounds from the first sample at or after its time, and a tone's first sample is the
// zero of its first cycle, so the first sample heard lies one or two samples after the moment;
// a report's read position is a whole sample, which may put the timeline a sample early.
constexpr double OnsetSlackNs = 2.5 * SampleNs;
// The output leaves a deviation from its latency alone within the drift tolerance.
constexpr double SettledNs = StreamTimeline::DriftToleranceNs + OnsetSlackNs;
constexpr std::int64_t BeepNs = 90 * Ms;
constexpr std::int64_t BeepRampNs = 3 * Ms; // the renderer's ramp at a beep's end

using Posted = StreamRig::Posted;

// Deterministic noise in [-1, 1], so that every run of a row is the same run.
double noise(int k)
{
    std::uint32_t x = static_cast<std::uint32_t>(k) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<double>(x % 20001u) / 10000.0 - 1.0;
}

// Beeps of BeepNs every periodNs, each posted postDelayNs after its time, as the GUI thread
// picks a beat's tick up.
std::vector<Posted> beats(std::int64_t firstNs, std::int64_t periodNs, std::int64_t untilNs,
    std::int64_t postDelayNs = Ms)
{
    std::vector<Posted> posted;
    for (std::int64_t t = firstNs; t < untilNs; t += periodNs) {
        posted.push_back({ { t, 880.0, ToneVoice::Beep }, t + postDelayNs });
        posted.push_back({ { t + BeepNs, 0.0, ToneVoice::Beep }, t + BeepNs + postDelayNs });
    }
    return posted;
}

// The siren: 28 tones of 35 ms, each posted as it begins.
std::vector<Posted> siren(std::int64_t startNs)
{
    std::vector<Posted> posted;
    for (int i = 0; i < 28; ++i) {
        const std::int64_t t = startNs + i * 35 * Ms;
        posted.push_back(
            { { t, i % 2 ? 1193181.0 / 1255 : 1193181.0 / 994, ToneVoice::Speaker }, t });
    }
    posted.push_back(
        { { startNs + 28 * 35 * Ms, 0.0, ToneVoice::Speaker }, startNs + 28 * 35 * Ms });
    return posted;
}

// How far each sound heard lies from its event's time plus the latency: for every event that
// starts a sound, the onset heard nearest to where it belongs, if one lies within windowNs.
struct Onset
{
    std::int64_t eventNs;
    std::optional<double> errorNs;
    std::int64_t index = -1; // of the first sample heard
};

std::vector<Onset> onsetErrors(const StreamRig& rig, const std::vector<Posted>& posted,
    std::int64_t latencyNs, double windowNs = 50e6)
{
    const std::vector<std::int64_t> heard = rig.onsets();
    std::vector<Onset> result;
    std::array<double, 2> sounding {}; // per voice
    for (const Posted& p : posted) {
        double& voice = sounding[p.event.voice == ToneVoice::Beep ? 1 : 0];
        const bool starts = p.event.frequencyHz > 0.0 && voice == 0.0;
        voice = p.event.frequencyHz;
        if (!starts)
            continue;
        const double expected = static_cast<double>(p.event.timeNs + latencyNs);
        Onset onset { p.event.timeNs, std::nullopt };
        for (const std::int64_t index : heard) {
            const double error = rig.stream.playNs(static_cast<double>(index)) - expected;
            if (std::abs(error) < windowNs
                && (!onset.errorNs || std::abs(error) < std::abs(*onset.errorNs))) {
                onset.errorNs = error;
                onset.index = index;
            }
        }
        result.push_back(onset);
    }
    return result;
}

// How long a sound heard from its first sample lasts, up to a silence of three samples.
double heardLengthNs(const StreamRig& rig, std::int64_t from)
{
    const std::vector<float>& x = rig.stream.heard;
    auto i = static_cast<std::size_t>(from);
    while (i + 3 < x.size() && !(x[i] == 0.0f && x[i + 1] == 0.0f && x[i + 2] == 0.0f))
        ++i;
    return static_cast<double>(i - static_cast<std::size_t>(from)) * SampleNs;
}

// A silence of at least three samples inside the heard span of a sound [fromNs, toNs).
bool quietRunInside(const StreamRig& rig, double fromNs, double toNs)
{
    int run = 0;
    for (std::size_t i = 0; i < rig.stream.heard.size(); ++i) {
        const double at = rig.stream.playNs(static_cast<double>(i));
        if (at < fromNs || at >= toNs)
            continue;
        run = rig.stream.heard[i] == 0.0f ? run + 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

struct PlacementCase
{
    StreamRig::Run run;
    std::int64_t latencyNs = 80 * Ms; // the latency the stream should keep
    double offsetNs = 0; // where every sound lands against its event plus that latency
    double boundNs = OnsetSlackNs; // how far from there a sound may land
    std::int64_t settleNs = 0; // sounds before this moment may lie up to earlyBoundNs off
    double earlyBoundNs = OnsetSlackNs;
    bool underrun = false; // some samples come too late for their place
    bool catchUp = false; // the output skips a silence it has fallen behind in
};

} // namespace

Q_DECLARE_METATYPE(PlacementCase)

class TestStreamTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySoundLandsInPlace_data();
    void everySoundLandsInPlace();
    void eventPostedLate_data();
    void eventPostedLate();
    void streamOpenedWhileSoundWaits_data();
    void streamOpenedWhileSoundWaits();
    void streamLingersAfterTheLastSound_data();
    void streamLingersAfterTheLastSound();
};

void TestStreamTimeline::everySoundLandsInPlace_data()
{
    QTest::addColumn<PlacementCase>("c");
    const auto row = [](const char* name, auto edit) {
        PlacementCase c;
        c.run.endNs = 20000 * Ms;
        edit(c);
        QTest::newRow(name) << c;
    };
    row("exact reports", [](PlacementCase&) {});
    row("a sink that buffers 100 ms", [](PlacementCase& c) {
        c.run.device.sinkNs = 100 * Ms;
        // The sink's latency, the post window, a fill period and the lead-in.
        c.latencyNs = 116 * Ms;
    });
    // A constant error in the reports' timestamps cannot be told from the truth: every sound
    // moves by it alike, and the spacing stays exact.
    row("every report stamped 3 ms late", [](PlacementCase& c) {
        c.run.reportErrorNs = [](int) {
            return 3 * Ms;
        };
        c.offsetNs = -3e6;
    });
    row("every report stamped 3 ms early", [](PlacementCase& c) {
        c.run.reportErrorNs = [](int) {
            return -3 * Ms;
        };
        c.offsetNs = 3e6;
    });
    // The least deviation of the last five reports counts, and only when they all lie on one
    // side: the sounds move far less than the reports jitter.
    row("reports jittered by up to 2 ms", [](PlacementCase& c) {
        c.run.reportErrorNs = [](int k) {
            return static_cast<std::int64_t>(2e6 * noise(k));
        };
        c.boundNs = 1e6;
    });
    // What the first report got wrong is taken back in the silences, a sample per fill.
    row("the first report 4 ms late", [](PlacementCase& c) {
        c.run.reportErrorNs = [](int k) {
            return k == 0 ? 4 * Ms : 0;
        };
        c.settleNs = 3000 * Ms;
        c.earlyBoundNs = 4e6 + OnsetSlackNs;
        c.boundNs = SettledNs;
    });
    row("the first report 4 ms early", [](PlacementCase& c) {
        c.run.reportErrorNs = [](int k) {
            return k == 0 ? -4 * Ms : 0;
        };
        c.settleNs = 3000 * Ms;
        c.earlyBoundNs = 4e6 + OnsetSlackNs;
        c.boundNs = SettledNs;
    });
    // Uncorrected, 100 ppm would be 2 ms by the end. Corrected, the least deviation of the last
    // five reports (1.5 s apart) stays within the drift tolerance: a sound lies within that plus
    // what the device drifts over those reports and until the next one.
    row("a device clock 100 ppm fast", [](PlacementCase& c) {
        c.run.device.ppm = 100.0;
        c.boundNs = SettledNs + 100e-6 * 6 * 1500e6;
    });
    row("a device clock 100 ppm slow", [](PlacementCase& c) {
        c.run.device.ppm = -100.0;
        c.boundNs = SettledNs + 100e-6 * 6 * 1500e6;
    });
    row("fills up to 3 ms late", [](PlacementCase& c) {
        c.run.fillLatenessNs = [](int k) {
            return static_cast<std::int64_t>(1.5e6 * (1.0 + noise(k)));
        };
    });
    // The server reads nothing for 200 ms in a sound, then catches up; the report it makes
    // as it resumes shows a read position 200 ms behind, and is outvoted.
    row("the server stalled for 200 ms", [](PlacementCase& c) {
        c.run.device.stallFromNs = 5040 * Ms;
        c.run.device.stallNs = 200 * Ms;
    });
    // The audio thread kept from running for 200 ms in a sound: the stream runs dry, and every
    // sound after the gap lands where it belongs.
    row("an underrun", [](PlacementCase& c) {
        c.run.threadStallFromNs = 5010 * Ms;
        c.run.threadStallNs = 200 * Ms;
        c.underrun = true;
    });
    // Kept from running for 300 ms in a silence: the output skips what it cannot make in time.
    row("the audio thread stalled for 300 ms in a silence", [](PlacementCase& c) {
        c.run.threadStallFromNs = 7120 * Ms;
        c.run.threadStallNs = 300 * Ms;
        c.catchUp = true;
    });
}

void TestStreamTimeline::everySoundLandsInPlace()
{
    QFETCH(PlacementCase, c);
    const std::vector<Posted> posted = beats(500 * Ms, 500 * Ms, c.run.endNs - 1000 * Ms);
    StreamRig rig(c.run);
    rig.play(posted);

    const std::vector<Onset> onsets = onsetErrors(rig, posted, c.latencyNs);
    int checked = 0;
    std::optional<Onset> previous;
    for (const Onset& onset : onsets) {
        const double expected = static_cast<double>(onset.eventNs + c.latencyNs) + c.offsetNs;
        if (c.underrun && rig.lostNear(expected))
            continue; // the gap itself: a sound there may be cut or gone
        QVERIFY2(onset.errorNs,
            qPrintable(QStringLiteral("no sound for the beat at %1 ms").arg(onset.eventNs / Ms)));
        const double off = *onset.errorNs - c.offsetNs;
        const double bound = onset.eventNs < c.settleNs ? c.earlyBoundNs : c.boundNs;
        QVERIFY2(std::abs(off) <= bound,
            qPrintable(QStringLiteral("the beat at %1 ms sounds %2 us off, more than %3 us")
                           .arg(onset.eventNs / Ms)
                           .arg(off / 1e3, 0, 'f', 1)
                           .arg(bound / 1e3, 0, 'f', 1)));
        // No sound jumps: the timeline moves by at most a sample per fill of silence, plus
        // what the device's clock drifts meanwhile.
        if (previous && previous->errorNs) {
            const double silentFills
                = static_cast<double>(onset.eventNs - previous->eventNs - BeepNs)
                / static_cast<double>(c.run.settings.fillPeriodNs);
            const double drift = std::abs(c.run.device.ppm) * 1e-6
                * static_cast<double>(onset.eventNs - previous->eventNs);
            QVERIFY2(std::abs(*onset.errorNs - *previous->errorNs)
                    <= (silentFills + 2) * SampleNs + drift,
                qPrintable(QStringLiteral("the beat at %1 ms moved %2 us from the one before")
                               .arg(onset.eventNs / Ms)
                               .arg((*onset.errorNs - *previous->errorNs) / 1e3, 0, 'f', 1)));
        }
        previous = onset;
        ++checked;
        // Every beep sounds whole, as long as between its events and its ramp down (the
        // timeline moves only in silences), an underrun's gap aside.
        const double heardAt = expected + off;
        if (!(c.underrun && rig.lostNear(heardAt + static_cast<double>(BeepNs)))) {
            const double length = heardLengthNs(rig, onset.index);
            QVERIFY2(std::abs(length - static_cast<double>(BeepNs + BeepRampNs)) <= 3 * SampleNs,
                qPrintable(QStringLiteral("the beat at %1 ms lasts %2 ms")
                               .arg(onset.eventNs / Ms)
                               .arg(length / 1e6, 0, 'f', 3)));
        }
    }
    QVERIFY(checked >= static_cast<int>(onsets.size()) - (c.underrun ? 1 : 0));
    QCOMPARE(rig.anyLost(), c.underrun);
    QCOMPARE(rig.stream.skipped > 0, c.catchUp);
    for (const StreamTimeline::Placement placement : rig.placements)
        QCOMPARE(placement, StreamTimeline::Placement::OnTime);
}

void TestStreamTimeline::eventPostedLate_data()
{
    QTest::addColumn<std::int64_t>("postDelayNs");
    QTest::addColumn<bool>("late");
    // Within the post window an event is placed exactly; later, it sounds as soon as it can:
    // no earlier than its place, no later than its posting plus the latency.
    QTest::newRow("within the post window") << std::int64_t(8 * Ms) << false;
    QTest::newRow("30 ms late") << std::int64_t(30 * Ms) << true;
    QTest::newRow("200 ms late") << std::int64_t(200 * Ms) << true;
}

void TestStreamTimeline::eventPostedLate()
{
    QFETCH(std::int64_t, postDelayNs);
    QFETCH(bool, late);
    StreamRig::Run run;
    run.endNs = 4000 * Ms;
    std::vector<Posted> posted = beats(1000 * Ms, 1000 * Ms, 2500 * Ms);
    // The second sound's start comes late; its end, 400 ms after its start, in time.
    const std::int64_t startNs = posted[2].event.timeNs;
    posted[2].postNs = startNs + postDelayNs;
    posted[3] = { { startNs + 400 * Ms, 0.0, ToneVoice::Beep }, startNs + 401 * Ms };
    StreamRig rig(run);
    rig.play(posted);

    QCOMPARE(rig.placements[2],
        late ? StreamTimeline::Placement::Late : StreamTimeline::Placement::OnTime);
    const std::vector<Onset> onsets = onsetErrors(rig, posted, run.settings.latencyNs, 250e6);
    QCOMPARE(onsets.size(), std::size_t(2));
    QVERIFY(onsets[0].errorNs && std::abs(*onsets[0].errorNs) <= OnsetSlackNs);
    QVERIFY(onsets[1].errorNs);
    if (late) {
        // It lasts from there to its end.
        const double heardAt
            = static_cast<double>(startNs + run.settings.latencyNs) + *onsets[1].errorNs;
        QVERIFY(!quietRunInside(rig, heardAt + SampleNs,
            static_cast<double>(startNs + 400 * Ms + run.settings.latencyNs)));
        QVERIFY2(*onsets[1].errorNs >= 0
                && *onsets[1].errorNs <= static_cast<double>(postDelayNs) + OnsetSlackNs,
            qPrintable(QString::number(*onsets[1].errorNs / 1e3)));
    } else {
        QVERIFY2(std::abs(*onsets[1].errorNs) <= OnsetSlackNs,
            qPrintable(QString::number(*onsets[1].errorNs / 1e3)));
    }
}

void TestStreamTimeline::streamOpenedWhileSoundWaits_data()
{
    QTest::addColumn<std::int64_t>("deviceStartNs");
    QTest::addColumn<bool>("extraKept");
    // The siren is posted from the moment the stream is asked for; the server starts reading it
    // later. Sounding whole just after the earliest moment the sink can play takes more latency:
    // a few ms of it go in the next silence, more stay with the stream.
    QTest::newRow("server reads after 60 ms") << std::int64_t(60 * Ms) << false;
    QTest::newRow("server reads after 150 ms") << std::int64_t(150 * Ms) << true;
}

void TestStreamTimeline::streamOpenedWhileSoundWaits()
{
    QFETCH(std::int64_t, deviceStartNs);
    QFETCH(bool, extraKept);
    StreamRig::Run run;
    run.device.startNs = deviceStartNs;
    run.endNs = 5000 * Ms;
    std::vector<Posted> posted = siren(0);
    const std::vector<Posted> later = beats(3000 * Ms, 1000 * Ms, 4000 * Ms);
    posted.insert(posted.end(), later.begin(), later.end());
    StreamRig rig(run);
    rig.play(posted);

    for (const StreamTimeline::Placement placement : rig.placements)
        QCOMPARE(placement, StreamTimeline::Placement::OnTime);
    const std::int64_t latency = run.settings.latencyNs;
    const std::vector<std::int64_t> heard = rig.onsets();
    QCOMPARE(heard.size(), std::size_t(2)); // the siren, then the beat
    const double sirenAt = rig.stream.playNs(static_cast<double>(heard[0]));
    const double extra = sirenAt - static_cast<double>(latency);
    // Just after the earliest moment: the report that lays the timeline comes within a fill
    // and a ms of the first read; then the sink's latency and the lead-in.
    const double earliest
        = static_cast<double>(deviceStartNs + run.device.sinkNs + StreamTimeline::LeadInNs);
    QVERIFY2(sirenAt >= earliest && sirenAt <= earliest + 16e6,
        qPrintable(QString::number(sirenAt / 1e6)));
    // Whole: 980 ms without a quiet run, its tones as long as between their events.
    QVERIFY(!quietRunInside(rig, sirenAt + SampleNs, sirenAt + 980e6));
    QVERIFY(rig.stream.heard[static_cast<std::size_t>(heard[0] + 990 * 48)] == 0.0f);
    const double beatAt = rig.stream.playNs(static_cast<double>(heard[1]));
    const double beatExtra = beatAt - static_cast<double>(3000 * Ms + latency);
    if (extraKept)
        QVERIFY2(
            std::abs(beatExtra - extra) <= OnsetSlackNs, qPrintable(QString::number(beatExtra)));
    else
        QVERIFY2(std::abs(beatExtra) <= SettledNs, qPrintable(QString::number(beatExtra)));
}

namespace {

class NullWriter final : public StreamWriter
{
public:
    std::span<float> beginWrite(std::size_t frames) override
    {
        m_room.resize(frames);
        return m_room;
    }
    void commitWrite(std::size_t, std::int64_t) override { }

private:
    std::vector<float> m_room;
};

} // namespace

void TestStreamTimeline::streamLingersAfterTheLastSound_data()
{
    QTest::addColumn<std::int64_t>("gapNs");
    QTest::addColumn<std::int64_t>("lingerNs");
    QTest::newRow("one sound") << std::int64_t(0) << StreamTimeline::LingerNs;
    QTest::newRow("sounds 2 s apart") << std::int64_t(2000 * Ms) << 3000 * Ms;
    QTest::newRow("sounds 100 s apart")
        << std::int64_t(100000 * Ms) << StreamTimeline::LongestLingerNs;
}

void TestStreamTimeline::streamLingersAfterTheLastSound()
{
    QFETCH(std::int64_t, gapNs);
    QFETCH(std::int64_t, lingerNs);
    StreamTimeline timeline;
    NullWriter writer;
    StreamTimingReport report { 0, 1, 10 * Ms };
    timeline.lay(report, 0, std::nullopt);
    const std::int64_t lastNs = 1000 * Ms + gapNs;
    for (const std::int64_t t : { std::int64_t(1000 * Ms), lastNs }) {
        timeline.take({ t, 880.0, ToneVoice::Beep });
        timeline.take({ t + BeepNs, 0.0, ToneVoice::Beep });
    }
    const std::int64_t latency = StreamTimeline::Settings {}.latencyNs;
    // The last sound ends (ramped down) a few ms after its off event.
    const std::int64_t end = lastNs + BeepNs + 5 * Ms;
    for (std::int64_t now = 4 * Ms; now < end + lingerNs + latency - 10 * Ms; now += 4 * Ms) {
        timeline.fill(now, writer);
        QVERIFY2(!timeline.playedOut(now), qPrintable(QString::number(now / Ms)));
    }
    std::int64_t now = end + lingerNs + latency + 20 * Ms;
    timeline.fill(now, writer);
    QVERIFY(timeline.playedOut(now));
}

QTEST_APPLESS_MAIN(TestStreamTimeline)
#include "tst_streamtimeline.moc"
