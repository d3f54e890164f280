/*
 * Exercises a single-producer, single-consumer ring of samples in which written samples stay
 * invisible to the reader until released. release and releaseAll move the visible end forward,
 * clamped to what was written. releaseWith does the same and hands each newly visible contiguous
 * run to a callback that may change it in place. discardUnreleased drops the unreleased tail, so
 * later writes follow the released samples directly. Capacity rounds up to a power of two, writes
 * stop at the space unread samples leave free, a reader facing a backlog over half the ring
 * receives the newest samples, and the last slot runs producer and consumer on separate threads.
 */
#include <QTest>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/audio/spsc_ring.h"

class SpscRingTest : public QObject {
    Q_OBJECT
private slots:
    void roundsCapacityUpToPowerOfTwo();
    void readsOnlyReleasedSamplesInOrder();
    void writeStopsWhenFull();
    void discardDropsUnreleasedTail();
    void releaseWithTouchesOnlyWhatBecomesVisible();
    void staleBacklogIsSkipped();
    void wrapsAroundAcrossManyCycles();
    void producerAndConsumerOnTwoThreads();
};

// The file tap applies the gain in force when samples are heard, across the ring's wrap.
void SpscRingTest::releaseWithTouchesOnlyWhatBecomesVisible() {
    // Trace with capacity 8: six writes fill slots 0..5 and five are released and read. The next
    // six take indices 6..11, which are slots 6, 7, 0, 1, 2, 3. Releasing up to 10 exposes indices
    // 5..9, lying in slots 5..7 and then 0..1. The callback therefore runs twice, turning values
    // 6, 1, 2, 3, 4 into 12, 2, 4, 6, 8.
    SpscRing<float> ring(8);
    const float in[6] = {1, 2, 3, 4, 5, 6};
    float out[8] = {};
    QCOMPARE(ring.write(in, 6), std::size_t{6});
    ring.release(5);
    QCOMPARE(ring.read(out, 8), std::size_t{5});
    QCOMPARE(ring.write(in, 6), std::size_t{6});  // indices 6..11 wrap past the end
    int runs = 0;
    const auto doubleThem = [&runs](float* s, std::size_t n) {
        ++runs;
        for (std::size_t i = 0; i < n; ++i) s[i] *= 2.0f;
    };
    ring.releaseWith(10, doubleThem);
    QCOMPARE(runs, 2);
    QCOMPARE(ring.read(out, 8), std::size_t{5});
    const float expected[5] = {12, 2, 4, 6, 8};
    for (int i = 0; i < 5; ++i) QCOMPARE(out[i], expected[i]);
    ring.releaseWith(100, doubleThem);  // clamped to what was written
    // The release stops at index 12, exposing indices 10 and 11 (values 5 and 6) as one contiguous
    // run, the callback's third call.
    QCOMPARE(ring.read(out, 8), std::size_t{2});
    QCOMPARE(out[0], 10.0f);
    QCOMPARE(out[1], 12.0f);
    ring.releaseWith(100, doubleThem);  // nothing new: nothing touched
    QCOMPARE(runs, 3);
}

void SpscRingTest::roundsCapacityUpToPowerOfTwo() {
    // 1000 rounds up to the next power of two; 1024 already is one and stays.
    QCOMPARE(SpscRing<float>(1000).capacity(), std::size_t{1024});
    QCOMPARE(SpscRing<float>(1024).capacity(), std::size_t{1024});
}

void SpscRingTest::readsOnlyReleasedSamplesInOrder() {
    SpscRing<float> ring(16);
    const float in[6] = {1, 2, 3, 4, 5, 6};
    QCOMPARE(ring.write(in, 6), std::size_t{6});
    float out[8] = {};
    QCOMPARE(ring.read(out, 8), std::size_t{0});  // nothing released yet
    ring.release(4);
    QCOMPARE(ring.read(out, 8), std::size_t{4});
    QCOMPARE(out[0], 1.0f);
    QCOMPARE(out[3], 4.0f);
    ring.release(100);  // clamped to what was written
    // released() is a running count from the ring's start, here all six samples written.
    QCOMPARE(ring.released(), std::uint64_t{6});
    QCOMPARE(ring.read(out, 1), std::size_t{1});
    QCOMPARE(out[0], 5.0f);
    QCOMPARE(ring.read(out, 8), std::size_t{1});
    QCOMPARE(out[0], 6.0f);
}

void SpscRingTest::writeStopsWhenFull() {
    SpscRing<float> ring(8);
    std::vector<float> in(12, 1.0f);
    QCOMPARE(ring.write(in.data(), 3), std::size_t{3});
    ring.releaseAll();
    float out[3];
    QCOMPARE(ring.read(out, 2), std::size_t{2});
    // One sample still unread: the rest of the ring is free, and no more.
    QCOMPARE(ring.write(in.data(), in.size()), std::size_t{7});
    QCOMPARE(ring.write(in.data(), 1), std::size_t{0});
}

void SpscRingTest::discardDropsUnreleasedTail() {
    SpscRing<float> ring(16);
    const float first[4] = {1, 2, 3, 4};
    ring.write(first, 4);
    ring.release(2);
    ring.discardUnreleased();  // 3 and 4 were queued but never heard
    const float second[2] = {7, 8};
    // The new samples take the slots the discarded ones held, so the reader gets 1, 2, 7, 8 with
    // no gap.
    ring.write(second, 2);
    ring.releaseAll();
    float out[8] = {};
    QCOMPARE(ring.read(out, 8), std::size_t{4});
    QCOMPARE(out[0], 1.0f);
    QCOMPARE(out[1], 2.0f);
    QCOMPARE(out[2], 7.0f);
    QCOMPARE(out[3], 8.0f);
}

void SpscRingTest::staleBacklogIsSkipped() {
    SpscRing<float> ring(16);
    std::vector<float> in(12);
    std::iota(in.begin(), in.end(), 0.0f);
    ring.write(in.data(), in.size());
    ring.releaseAll();
    float out[4] = {};
    // More than half the ring waited unread: the reader gets the newest samples.
    QCOMPARE(ring.read(out, 4), std::size_t{4});
    QCOMPARE(out[0], 8.0f);
    QCOMPARE(out[3], 11.0f);
}

void SpscRingTest::wrapsAroundAcrossManyCycles() {
    SpscRing<float> ring(8);
    float next = 0.0f;
    float expected = 0.0f;
    // Fifty cycles of three push 150 samples through eight slots, so the indices wrap many times
    // and every read must still match the running count.
    for (int cycle = 0; cycle < 50; ++cycle) {
        float in[3];
        for (float& v : in) v = next++;
        QCOMPARE(ring.write(in, 3), std::size_t{3});
        ring.releaseAll();
        float out[3];
        QCOMPARE(ring.read(out, 3), std::size_t{3});
        for (float v : out) QCOMPARE(v, expected++);
    }
}

void SpscRingTest::producerAndConsumerOnTwoThreads() {
    SpscRing<float> ring(256);
    constexpr int kTotal = 200000;
    std::atomic<int> taken{0};
    // The producer keeps the backlog under half the ring, below the stale-skip rule.
    std::thread producer([&ring, &taken] {
        int sent = 0;
        while (sent < kTotal) {
            const auto value = static_cast<float>(sent);
            // taken is the consumer's count; holding sent minus taken under 100 keeps the backlog
            // below 128, half of 256.
            if (sent - taken.load() < 100 && ring.write(&value, 1) == 1) {
                ++sent;
                ring.releaseAll();
            } else {
                std::this_thread::yield();
            }
        }
    });
    int received = 0;
    bool inOrder = true;
    float out[64];
    while (received < kTotal) {
        const std::size_t n = ring.read(out, 64);
        for (std::size_t i = 0; i < n; ++i)
            inOrder = inOrder && out[i] == static_cast<float>(received++);
        // Publishing the count after each read lets the producer's backlog limit see the
        // consumer's progress.
        taken.store(received);
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    QVERIFY(inOrder);
}

QTEST_GUILESS_MAIN(SpscRingTest)
#include "spsc_ring_test.moc"
