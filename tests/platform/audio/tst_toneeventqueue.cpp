// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The queue between the posting threads and the audio thread: order, room, and no event lost or
// doubled while several threads post and one takes at the same time.
#include "platform/audio/ToneEventQueue.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class TestToneEventQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstInFirstOutUntilFull();
    void postersAndTakerAtOnce();
};

void TestToneEventQueue::firstInFirstOutUntilFull()
{
    auto queue = std::make_unique<ToneEventQueue>();
    ToneEvent event;
    QVERIFY(!queue->ready());
    QVERIFY(!queue->pop(event));
    // Twice round the ring, so that the slots are used again.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < ToneEventQueue::Capacity; ++i)
            QVERIFY(queue->push({ std::int64_t(i), 1.0, ToneVoice::Speaker }));
        QVERIFY(!queue->push({ -1, 1.0, ToneVoice::Speaker })); // full: dropped
        for (std::size_t i = 0; i < ToneEventQueue::Capacity; ++i) {
            QVERIFY(queue->ready());
            QVERIFY(queue->pop(event));
            QCOMPARE(event.timeNs, std::int64_t(i));
        }
        QVERIFY(!queue->pop(event));
    }
}

void TestToneEventQueue::postersAndTakerAtOnce()
{
    constexpr int Posters = 4;
    constexpr int PerPoster = 20000;
    auto queue = std::make_unique<ToneEventQueue>();
    std::atomic<bool> go { false };
    std::vector<std::thread> posters;
    for (int p = 0; p < Posters; ++p) {
        posters.emplace_back([&, p] {
            while (!go.load()) { }
            for (int i = 0; i < PerPoster; ++i) {
                // The poster's number in the frequency, its count in the time.
                while (!queue->push({ i, double(p), ToneVoice::Speaker }))
                    std::this_thread::yield(); // full: the taker frees room
            }
        });
    }
    std::vector<std::int64_t> next(Posters, 0);
    bool inOrder = true;
    int taken = 0;
    go.store(true);
    ToneEvent event;
    while (taken < Posters * PerPoster) {
        if (!queue->pop(event))
            continue;
        const auto p = static_cast<std::size_t>(event.frequencyHz);
        inOrder = inOrder && event.timeNs == next[p];
        next[p] = event.timeNs + 1;
        ++taken;
    }
    for (std::thread& t : posters)
        t.join();
    QVERIFY(inOrder); // each poster's events come out in the order it posted them
    QVERIFY(!queue->pop(event)); // and none more than once
    for (int p = 0; p < Posters; ++p)
        QCOMPARE(next[std::size_t(p)], std::int64_t(PerPoster));
}

QTEST_APPLESS_MAIN(TestToneEventQueue)
#include "tst_toneeventqueue.moc"
