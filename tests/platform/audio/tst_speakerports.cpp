// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/audio/SpeakerPortModel.h"
#include "tests/support/SoundFakes.h"

#include <QTest>
#include <vector>

// Plays short strings of port writes into a speaker model on a fake clock and checks the tone
// events that come back. Table rows pair the writes with expected counts; writeAll feeds the
// model, its callback gathers the events in a vector, and the counts are turned into frequencies
// for comparison. Two further tests cover event times and the read-back of port 61. Each run
// builds its own clock and model, so no row depends on another.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// "61=03 43=B6 42=E2" as (port, value) writes.
void writeAll(SpeakerPortModel& model, FakeTime& time, const QString& writes)
{
    for (const QString& write : writes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Each item needs its "=": without it there is no parts[1] to index. Both halves are
        // hexadecimal, and text that does not parse becomes 0.
        const QStringList parts = write.split(QLatin1Char('='));
        model.write(static_cast<std::uint16_t>(parts[0].toUInt(nullptr, 16)),
            static_cast<std::uint8_t>(parts[1].toUInt(nullptr, 16)));
        // The clock moves after the write, so a write is stamped with the time that stood before
        // it.
        time.advanceNs(1000); // a port write takes about a microsecond
    }
}

// The low byte E2 comes first, then the high byte 03: 0x03E2 = 994. The fourth write completes the
// count and starts the tone.
const QString ToneOn = QStringLiteral("61=03 43=B6 42=E2 42=03"); // count 994

} // namespace

class TestSpeakerPorts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void events_data();
    void events();
    void eventsCarryTheTimeOfTheirWrite();
    void systemControlReadsBackAsWritten();
};

// Each row: port writes, then the counts of the tone events they cause (0 for silence).
void TestSpeakerPorts::events_data()
{
    QTest::addColumn<QString>("writes");
    // QtTest can hold this column type only because it is declared as a metatype above.
    QTest::addColumn<std::vector<int>>("counts");

    QTest::newRow("gate, control word, count") << ToneOn << std::vector<int> { 994 };
    QTest::newRow("count first, gate last")
        << "43=B6 42=E2 42=03 61=03" << std::vector<int> { 994 };
    QTest::newRow("gate off") << ToneOn + QStringLiteral(" 61=00") << std::vector<int> { 994, 0 };
    // FC has bits 0 and 1 clear and the other six set, so the tone must stop although the port is
    // not zero.
    QTest::newRow("gate off keeps other bits")
        << ToneOn + QStringLiteral(" 61=FC") << std::vector<int> { 994, 0 };
    QTest::newRow("only gate bit 0") << "61=01 43=B6 42=E2 42=03" << std::vector<int> {};
    QTest::newRow("only speaker bit 1") << "61=02 43=B6 42=E2 42=03" << std::vector<int> {};
    QTest::newRow("one bit dropped")
        << ToneOn + QStringLiteral(" 61=01 61=03") << std::vector<int> { 994, 0, 994 };
    QTest::newRow("no count yet") << "61=03 43=B6" << std::vector<int> {};
    QTest::newRow("low byte alone is no count") << "61=03 43=B6 42=E2" << std::vector<int> {};
    // Taking the low byte at once would give 0x03E7 = 999 between the two tones; only 0x04E7 =
    // 1255 may appear.
    QTest::newRow("retune: no half-written count sounds")
        << ToneOn + QStringLiteral(" 42=E7 42=04") << std::vector<int> { 994, 1255 };
    QTest::newRow("same count again: no event")
        << ToneOn + QStringLiteral(" 42=E2 42=03") << std::vector<int> { 994 };
    // Unlike a plain retune, a new control word silences the tone at once, hence the 0 between the
    // counts.
    QTest::newRow("control word stops until the new count")
        << ToneOn + QStringLiteral(" 43=B6 42=E7 42=04") << std::vector<int> { 994, 0, 1255 };
    QTest::newRow("gate back on resumes the old count")
        << ToneOn + QStringLiteral(" 61=00 61=03") << std::vector<int> { 994, 0, 994 };
    // 36 and 76 select counters 0 and 1. The tone goes on without a 0, and the next two bytes
    // still pair up as 0x0410 = 1040.
    QTest::newRow("other counters ignored")
        << ToneOn + QStringLiteral(" 43=36 43=76 42=10 42=04") << std::vector<int> { 994, 1040 };
    // The access bits of 80 are 00, which latches the count and leaves the mode alone, so the tone
    // continues.
    QTest::newRow("latch command ignored")
        << ToneOn + QStringLiteral(" 43=80") << std::vector<int> { 994 };
    QTest::newRow("read-back command ignored")
        << ToneOn + QStringLiteral(" 43=E8") << std::vector<int> { 994 };
    QTest::newRow("mode 2 is no square wave") << "61=03 43=B4 42=E2 42=03" << std::vector<int> {};
    QTest::newRow("mode 7 is mode 3") << "61=03 43=BE 42=E2 42=03" << std::vector<int> { 994 };
    // 96 asks for the low byte alone, so one write completes the count: 0x64 = 100.
    QTest::newRow("low byte only access") << "61=03 43=96 42=64" << std::vector<int> { 100 };
    // A6 asks for the high byte alone and the low byte counts as 0: 0x0200 = 512.
    QTest::newRow("high byte only access") << "61=03 43=A6 42=02" << std::vector<int> { 512 };
    QTest::newRow("count 0 is 65536") << "61=03 43=B6 42=00 42=00" << std::vector<int> { 65536 };
    // The last bit of B7 selects BCD, so 0x1000 is read as decimal 1000, not 4096.
    QTest::newRow("BCD count 1000") << "61=03 43=B7 42=00 42=10" << std::vector<int> { 1000 };
    QTest::newRow("unknown port ignored") << "40=FF 44=03 60=03" << std::vector<int> {};
}

void TestSpeakerPorts::events()
{
    QFETCH(QString, writes);
    QFETCH(std::vector<int>, counts);

    FakeTime time;
    std::vector<ToneEvent> events;
    SpeakerPortModel model(time, [&events](const ToneEvent& e) { events.push_back(e); });
    writeAll(model, time, writes);

    // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps
    // events[i] below within range.
    QCOMPARE(int(events.size()), int(counts.size()));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // The counter's input clock divided by the count: 994 gives about 1200.4 Hz. Count 0 marks
        // silence and must not reach the division.
        const double expected = counts[i] == 0 ? 0.0 : 1193181.0 / counts[i];
        QCOMPARE(events[i].frequencyHz, expected);
        QCOMPARE(events[i].voice, ToneVoice::Speaker);
    }
    // The model must agree with its last event, or report 0 if there was none.
    const double last = counts.empty() ? 0.0 : events.back().frequencyHz;
    QCOMPARE(model.soundingFrequency(), last);
}

void TestSpeakerPorts::eventsCarryTheTimeOfTheirWrite()
{
    FakeTime time;
    std::vector<ToneEvent> events;
    SpeakerPortModel model(time, [&events](const ToneEvent& e) { events.push_back(e); });
    time.advanceMs(5);
    writeAll(model, time, QStringLiteral("61=03 43=B6 42=E2"));
    // Taken after three writes and before the high byte, the write that starts the tone; an event
    // stamped with an earlier write would differ by at least 1000 ns.
    const std::int64_t toneOn = time.nowNs();
    writeAll(model, time, QStringLiteral("42=03"));
    time.advanceMs(35);
    const std::int64_t toneOff = time.nowNs();
    writeAll(model, time, QStringLiteral("61=00"));

    QCOMPARE(int(events.size()), 2);
    QCOMPARE(events[0].timeNs, toneOn);
    QCOMPARE(events[1].timeNs, toneOff);
}

void TestSpeakerPorts::systemControlReadsBackAsWritten()
{
    FakeTime time;
    SpeakerPortModel model(time, {});
    QCOMPARE(int(model.read(0x61)), 0);
    // The values set and clear bits beyond the two that drive the speaker, and 00 after A5 shows
    // that old bits do not linger.
    for (int value : { 0xFC, 0x03, 0xA5, 0x00, 0xFF }) {
        model.write(0x61, static_cast<std::uint8_t>(value));
        QCOMPARE(int(model.read(0x61)), value);
    }
}

QTEST_GUILESS_MAIN(TestSpeakerPorts)
#include "tst_speakerports.moc"
