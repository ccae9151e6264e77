// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneSegments.h"
#include "components/PCSpk.h"
#include "components/SoundAlarm.h"
#include "platform/audio/SpeakerPortModel.h"
#include "platform/audio/SquareWaveRenderer.h"
#include "tests/support/SoundFakes.h"

#include <QTest>
#include <cmath>
#include <vector>

namespace {

// Checks the square wave renderer offline: timed tone events go in, and the samples that come out
// are compared one by one or measured with findToneSegments. Expected positions follow from 48
// samples per millisecond and a 1 ms ramp. The timeline tests drive a renderer directly, because
// the order of push, render, shift and skip is what they test; the last test gets its events by
// running the siren over emulated ports on fake time.
constexpr int Rate = 48000;
constexpr std::int64_t Ms = 1000000;

// A block of 0 renders everything in one call. The whole list is queued before the first sample is
// made and the result of push is ignored, so each voice's events must fit in its pending capacity.
std::vector<float> renderAll(const std::vector<ToneEvent>& events, std::int64_t originNs,
    std::int64_t untilNs, std::size_t block = 0)
{
    SquareWaveRenderer renderer;
    renderer.start(originNs);
    for (const ToneEvent& e : events)
        renderer.push(e);
    std::vector<float> out(renderer.samplesUntil(untilNs));
    const std::size_t step = block == 0 ? out.size() : block;
    // The last block is cut to what is left: 9601 samples in blocks of 4096 end with one of 1409.
    for (std::size_t at = 0; at < out.size(); at += step)
        renderer.render(out.data() + at, std::min(step, out.size() - at));
    return out;
}

QByteArray describe(const std::vector<ToneSegment>& segments)
{
    QByteArray text;
    for (const ToneSegment& s : segments) {
        text += QByteArray::number(s.frequencyHz, 'f', 1) + " Hz at "
            + QByteArray::number(s.startS * 1e3, 'f', 2) + " ms for "
            + QByteArray::number(s.lengthS * 1e3, 'f', 2) + " ms\n";
    }
    return text;
}

} // namespace

class TestSirenRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocksDoNotChangeTheSound_data();
    void blocksDoNotChangeTheSound();
    void toneLastsAsLongAsBetweenItsEventsWithRampedEdges();
    void beepIsMixedWithTheSpeaker();
    void inaudibleFrequenciesAreSilent();
    void timelineShiftsOnlyWhileIdle();
    void skipKeepsTheTimeline();
    void fullVoiceDropsAndTellsLateEvents();
    void sirenThroughPortsAndRenderer_data();
    void sirenThroughPortsAndRenderer();
};

void TestSirenRender::blocksDoNotChangeTheSound_data()
{
    QTest::addColumn<int>("block");
    QTest::newRow("1 frame") << 1;
    QTest::newRow("37 frames") << 37;
    QTest::newRow("10 ms") << 480;
    QTest::newRow("4096 frames") << 4096;
}

void TestSirenRender::blocksDoNotChangeTheSound()
{
    QFETCH(int, block);
    // The two voices overlap, the speaker changes pitch without a pause, and one tone ends 123 ns
    // past a sample's time, so block borders fall in many different states of the renderer.
    const std::vector<ToneEvent> events {
        { 10 * Ms, 1200.0, ToneVoice::Speaker },
        { 30 * Ms, 880.0, ToneVoice::Beep },
        { 45 * Ms, 950.0, ToneVoice::Speaker },
        { 80 * Ms + 123, 0.0, ToneVoice::Speaker },
        { 120 * Ms, 0.0, ToneVoice::Beep },
    };
    const std::vector<float> whole = renderAll(events, 0, 200 * Ms);
    const std::vector<float> blocks = renderAll(events, 0, 200 * Ms, std::size_t(block));
    QCOMPARE(blocks.size(), whole.size());
    // Exact equality, not a tolerance: the renderer's state has to carry over a block border
    // without even a rounding difference.
    QVERIFY(blocks == whole);
}

void TestSirenRender::toneLastsAsLongAsBetweenItsEventsWithRampedEdges()
{
    const SquareWaveRenderer::Settings settings;
    const double level = settings.speakerLevel;
    const std::vector<float> out = renderAll(
        { { 10 * Ms, 1000.0, ToneVoice::Speaker }, { 45 * Ms, 0.0, ToneVoice::Speaker } }, 0,
        100 * Ms);
    const std::size_t on = 480; // 10 ms
    const std::size_t off = 2160; // 45 ms
    const std::size_t ramp = 48; // 1 ms
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double a = std::abs(out[n]);
        QVERIFY2(a <= level + 1e-6, QByteArray::number(qulonglong(n)).constData());
        // Events at 10 and 45 ms confine the sound to samples 480 to 2207: the falling ramp runs
        // after the off event, not before it. The ramp checks are upper bounds, 1/48 of the level
        // at sample 480 and again at 2207.
        if (n < on || n >= off + ramp)
            QCOMPARE(out[n], 0.0f);
        else if (n < on + ramp) // rising ramp: no click at the start
            QVERIFY2(a <= level * double(n - on + 1) / ramp + 1e-6,
                QByteArray::number(qulonglong(n)).constData());
        else if (n >= off) // falling ramp: none at the end
            QVERIFY2(a <= level * double(off + ramp - n) / ramp + 1e-6,
                QByteArray::number(qulonglong(n)).constData());
    }
    const std::vector<ToneSegment> segments = findToneSegments(out, Rate);
    QCOMPARE(int(segments.size()), 1);
    QVERIFY2(std::abs(segments[0].frequencyHz - 1000.0) < 2.0, describe(segments).constData());
    QVERIFY2(std::abs(segments[0].lengthS - 0.035) < 0.0001, describe(segments).constData());
    // Half the level is reached 0.5 ms into each ramp, so a tone from 10 to 45 ms measures as 10.5
    // to 45.5 ms: its start moves but its length does not.
    QVERIFY2(std::abs(segments[0].startS - 0.0105) < 0.0001, describe(segments).constData());
}

void TestSirenRender::beepIsMixedWithTheSpeaker()
{
    const SquareWaveRenderer::Settings settings;
    const std::vector<ToneEvent> beep { { 20 * Ms, 880.0, ToneVoice::Beep },
        { 110 * Ms, 0.0, ToneVoice::Beep } };
    const std::vector<float> alone = renderAll(beep, 0, 200 * Ms);
    const std::vector<ToneSegment> segments = findToneSegments(alone, Rate);
    QCOMPARE(int(segments.size()), 1);
    QVERIFY2(std::abs(segments[0].frequencyHz - 880.0) < 2.0, describe(segments).constData());
    QVERIFY2(std::abs(segments[0].lengthS - 0.090) < 0.001, describe(segments).constData());

    // A siren tone across the beep neither cuts it nor is cut: the mix is the sum of both.
    std::vector<ToneEvent> both = beep;
    both.push_back({ 50 * Ms, 1200.0, ToneVoice::Speaker });
    both.push_back({ 150 * Ms, 0.0, ToneVoice::Speaker });
    const std::vector<float> mixed = renderAll(both, 0, 200 * Ms);
    // Indices 2 and 3 are the speaker's events; the beep's two were copied in before them.
    const std::vector<float> siren = renderAll({ both[2], both[3] }, 0, 200 * Ms);
    double peak = 0.0;
    for (std::size_t n = 0; n < mixed.size(); ++n) {
        QVERIFY(std::abs(mixed[n] - (alone[n] + siren[n])) < 1e-6f);
        peak = std::max(peak, double(std::abs(mixed[n])));
    }
    // Both voices sound from 50 to 110 ms, so the peak there must rise above the speaker's own
    // level, and the two levels together are its limit.
    QVERIFY(peak > settings.speakerLevel);
    QVERIFY(peak <= settings.speakerLevel + settings.beepLevel);
}

void TestSirenRender::inaudibleFrequenciesAreSilent()
{
    // 25000 Hz lies above 24000, half the sample rate, where a sampled tone could only come out as
    // a false lower pitch. A frequency of 0 is how an event ends a tone.
    for (double frequency : { 0.0, 25000.0, 1193181.0 }) {
        const std::vector<float> out = renderAll(
            { { 1 * Ms, frequency, ToneVoice::Speaker }, { 20 * Ms, 0.0, ToneVoice::Speaker } }, 0,
            30 * Ms);
        for (float v : out)
            QCOMPARE(v, 0.0f);
    }
}

void TestSirenRender::timelineShiftsOnlyWhileIdle()
{
    SquareWaveRenderer renderer;
    renderer.start(0);
    // Both ends count: sample 0 at 0 ms and sample 960 at 20 ms.
    QCOMPARE(renderer.samplesUntil(20 * Ms), 961u);
    renderer.shiftTimeline(480); // sample n now stands for 10 ms later
    QCOMPARE(renderer.timeOfSample(0), 10 * Ms);
    // With sample 0 now at 10 ms, an event at 20 ms lands 480 samples into the render below.
    renderer.push({ 20 * Ms, 1000.0, ToneVoice::Speaker });
    renderer.shiftTimeline(480); // not idle: an event waits, so nothing moves
    QCOMPARE(renderer.timeOfSample(0), 10 * Ms);
    std::vector<float> out(1000);
    renderer.render(out.data(), out.size());
    QCOMPARE(out[479], 0.0f);
    QVERIFY(out[481] != 0.0f); // the tone began on sample 480, its time after the shift
}

void TestSirenRender::skipKeepsTheTimeline()
{
    SquareWaveRenderer renderer;
    renderer.start(0);
    std::vector<float> out(480);
    renderer.render(out.data(), out.size()); // 0 to 10 ms
    renderer.skip(960); // 10 to 30 ms are not made
    // 480 rendered and 960 skipped make 1440, which is 30 ms: a skip moves the position and leaves
    // the time of each sample as it was, unlike a shift.
    QCOMPARE(renderer.position(), 1440u);
    QCOMPARE(renderer.timeOfSample(renderer.position()), 30 * Ms);
    QVERIFY(renderer.push({ 35 * Ms, 1000.0, ToneVoice::Speaker }));
    renderer.skip(480); // not idle: an event waits, so nothing is skipped
    QCOMPARE(renderer.position(), 1440u);
    renderer.render(out.data(), out.size()); // 30 to 40 ms
    QCOMPARE(out[239], 0.0f);
    QVERIFY(out[241] != 0.0f); // the tone began at 35 ms, sample 240 of this block
}

void TestSirenRender::fullVoiceDropsAndTellsLateEvents()
{
    SquareWaveRenderer renderer;
    renderer.start(0);
    // Event i is due at i ms, even ones starting a tone and odd ones ending it, so rendering the
    // first 10 ms below uses up those due in that time.
    for (std::size_t i = 0; i < SquareWaveRenderer::PendingCapacity; ++i)
        QVERIFY(renderer.push({ std::int64_t(i) * Ms, i % 2 ? 0.0 : 1000.0, ToneVoice::Speaker }));
    QVERIFY(!renderer.push({ 5000 * Ms, 1000.0, ToneVoice::Speaker }));
    QVERIFY(renderer.push({ 10 * Ms, 880.0, ToneVoice::Beep })); // each voice has its own room
    std::vector<float> out(480);
    renderer.render(out.data(), out.size()); // 0 to 10 ms: room again in the speaker voice
    QVERIFY(renderer.push({ 5000 * Ms, 1000.0, ToneVoice::Speaker }));
    QVERIFY(renderer.late(9 * Ms));
    QVERIFY(!renderer.late(10 * Ms)); // sample 480 is the next one made
}

// The siren as the program plays it, but through the emulated ports into the offline renderer
// on fake time; the pump either sleeps each whole wait or is woken every millisecond.
void TestSirenRender::sirenThroughPortsAndRenderer_data()
{
    QTest::addColumn<int>("stepMs");
    QTest::newRow("sleeping pump") << -1;
    QTest::newRow("pump woken every ms") << 1;
    QTest::newRow("pump woken every 5 ms") << 5;
}

void TestSirenRender::sirenThroughPortsAndRenderer()
{
    QFETCH(int, stepMs);
    // The start value is 128 ticks short of 2^32.
    FakeTime time(0xFFFFFF80u); // the tick wraps during the siren
    FakePump pump(time);
    pump.stepMs = stepMs;
    std::vector<ToneEvent> events;
    SpeakerPortModel ports(time, [&events](const ToneEvent& e) { events.push_back(e); });
    TPCSpeaker speaker(nullptr, ports, time, pump);

    const std::int64_t origin = time.nowNs();
    // This lead puts the first tone's measured start at 10.5 ms; the 200 ms after the siren leave
    // a tail to check for silence.
    time.advanceMs(10);
    SoundAlarm(speaker);
    time.advanceMs(200);
    QCOMPARE(ports.soundingFrequency(), 0.0);

    const std::vector<float> out = renderAll(events, origin, time.nowNs(), 512);
    const std::vector<ToneSegment> segments = findToneSegments(out, Rate);
    const QByteArray text = describe(segments);
    QCOMPARE(int(segments.size()), 28);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // About 1200.4 and 950.7 Hz in turn. Their half-periods, 20.0 and 25.2 samples, differ by
        // well over the 10 % at which findToneSegments starts a new tone.
        const double expected = i % 2 == 0 ? 1193181.0 / 994 : 1193181.0 / 1255;
        QVERIFY2(std::abs(segments[i].frequencyHz - expected) < expected * 0.005, text.constData());
        // Borders inside the siren are placed between zero crossings, so they can be off by part
        // of a half-period (about 0.5 ms). The siren's outer ends come from the sound's level
        // instead and are held to 0.1 ms below.
        QVERIFY2(std::abs(segments[i].lengthS - 0.035) <= 0.001, text.constData());
        if (i > 0) // one tone follows the other without a gap
            QVERIFY2(
                std::abs(segments[i].startS - segments[i - 1].endS()) < 1e-9, text.constData());
    }
    QVERIFY2(std::abs(segments.front().startS - 0.0105) < 0.0001, text.constData());
    QVERIFY2(std::abs(segments.back().endS() - segments.front().startS - 0.980) < 0.0001,
        text.constData());
    // Silence after the last tone's ramp.
    const auto silentFrom = static_cast<std::size_t>((segments.back().endS() + 0.001) * Rate);
    // The last segment ends at half level with 0.5 ms of ramp still to come, so starting 1 ms
    // after it leaves 0.5 ms to spare.
    for (std::size_t n = silentFrom; n < out.size(); ++n)
        QCOMPARE(out[n], 0.0f);
}

QTEST_GUILESS_MAIN(TestSirenRender)
#include "tst_sirenrender.moc"
