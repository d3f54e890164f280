/*
 * Checks ReadAhead, which reads frames from a source on a reader thread into a ring and hands them
 * to a consumer through take(), reporting through end() when the source has finished or failed.
 * RampSource gives each frame a known value in all its channels. FaultySource wraps it with
 * scripted failures or gates that block a read until opened, and a probe that tracks the read
 * position and destruction. drain plays the write callback, pulling fixed-size chunks and checking
 * their contents. The tests cover frame order and completeness, read-ahead depth, faults, stalls,
 * a stop that must not block, and replacing the source.
 */
#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/read_ahead.h"
#include "support/faulty_source.h"

using audio::ReadAhead;
using End = ReadAhead::End;

// Lets End serve as a QTest data column.
Q_DECLARE_METATYPE(End)

namespace {

// Generous: the reader thread shares a loaded machine with others.
constexpr qint64 kLimitMs = 20000;

struct Drained {
    std::vector<float> firstChannel;  // one value per frame taken
    End end = End::None;
    bool frameIntact = true;  // every frame's channels agree
    // The largest buffered() value seen before any take during the drain.
    std::int64_t mostBuffered = 0;
};

// Takes frames `take` at a time, as the write callback does, until the source has ended and
// everything read has been taken, or `stopAfter` frames have been taken.
Drained drain(ReadAhead& ahead, int channels, std::int64_t take,
              std::int64_t stopAfter = INT64_MAX) {
    // The loop ends on stopAfter, on a reported end, or after kLimitMs. After a timeout end stays
    // None, which the callers' checks reject. stopAfter is tested after a whole chunk, so the
    // count can overshoot it unless it is a multiple of take.
    Drained d;
    std::vector<float> chunk(static_cast<std::size_t>(take * channels));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kLimitMs) {
        d.mostBuffered = std::max(d.mostBuffered, ahead.buffered());
        const std::int64_t got = ahead.take(chunk.data(), take);
        for (std::int64_t i = 0; i < got; ++i) {
            const float* frame = chunk.data() + i * channels;
            for (int c = 1; c < channels; ++c)
                d.frameIntact = d.frameIntact && frame[c] == frame[0];
            d.firstChannel.push_back(frame[0]);
        }
        // end() is read only after a take, so a drain stops right after the take that empties what
        // was read before the end was said.
        if (static_cast<std::int64_t>(d.firstChannel.size()) >= stopAfter) return d;
        d.end = ahead.end();
        if (d.end != End::None) return d;
        // Yields when nothing was ready, instead of spinning against the reader thread.
        if (got == 0) std::this_thread::yield();
    }
    return d;
}

// Frame i's first-channel value must equal RampSource::valueAt(i), so any gap, repeat or reorder
// fails. An empty list passes.
bool isRamp(const std::vector<float>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != RampSource::valueAt(static_cast<std::int64_t>(i))) return false;
    return true;
}

}  // namespace

class ReadAheadTest : public QObject {
    Q_OBJECT
private slots:
    void deliversEveryFrameInOrder_data();
    void deliversEveryFrameInOrder();
    void readsAboutASecondAhead_data();
    void readsAboutASecondAhead();
    void faultsEndTheSourceCleanly_data();
    void faultsEndTheSourceCleanly();
    void aStallIsBridgedAndReadingCarriesOn();
    void stopNeverWaitsForAStuckRead();
    void anotherSourceStartsWhereTheLastLeftOff();
};

// The rows vary channel count, source length, disk chunk size and take size. "a chunk and one
// frame" ends on a one-frame read. The 5.1 row uses 2730 and 777, which do not line up with each
// other. The million-frame mono row streams far more than the ring holds.
void ReadAheadTest::deliversEveryFrameInOrder_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<qint64>("take");
    QTest::newRow("one frame") << 1 << qint64{1} << qint64{4096} << qint64{512};
    QTest::newRow("exactly one chunk") << 1 << qint64{4096} << qint64{4096} << qint64{4096};
    QTest::newRow("a chunk and one frame") << 2 << qint64{4097} << qint64{4096} << qint64{1000};
    QTest::newRow("mono, many times the ring")
        << 1 << qint64{1'000'000} << qint64{4096} << qint64{4096};
    QTest::newRow("5.1 wraps on odd frames") << 6 << qint64{200'000} << qint64{2730} << qint64{777};
    QTest::newRow("takes larger than chunks")
        << 2 << qint64{100'000} << qint64{100} << qint64{4096};
}

void ReadAheadTest::deliversEveryFrameInOrder() {
    QFETCH(int, channels);
    QFETCH(qint64, frames);
    QFETCH(qint64, chunk);
    QFETCH(qint64, take);
    ReadAhead ahead;
    // start takes ownership of the source. The second argument is the chunk size used by each
    // read.
    ahead.start(std::make_unique<RampSource>(44100, channels, frames), chunk);
    const Drained d = drain(ahead, channels, take);
    QCOMPARE(d.end, End::Finished);
    QCOMPARE(static_cast<qint64>(d.firstChannel.size()), frames);
    QVERIFY(isRamp(d.firstChannel));
    QVERIFY(d.frameIntact);
    // Nothing is left in the ring after Finished.
    QCOMPARE(ahead.buffered(), std::int64_t{0});
}

// The expected read-ahead is one second of frames. For eight channels at 48000 Hz it is capped at
// 32768 frames, which the row names as what the ring holds.
void ReadAheadTest::readsAboutASecondAhead_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("ahead");
    QTest::newRow("44100 mono: a second") << 44100 << 1 << qint64{44100};
    QTest::newRow("96000 stereo: a second") << 96000 << 2 << qint64{96000};
    QTest::newRow("48000 in eight channels: what the ring holds") << 48000 << 8 << qint64{32768};
    QTest::newRow("8000 mono: a second") << 8000 << 1 << qint64{8000};
}

void ReadAheadTest::readsAboutASecondAhead() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(qint64, ahead);
    auto probe = std::make_shared<SourceProbe>();
    auto gate = std::make_shared<ReadGate>();
    // The gate, well past the read-ahead, is never reached: the reader stops for room first.
    auto source = std::make_unique<FaultySource>(
        std::make_unique<RampSource>(rate, channels, qint64{10'000'000}),
        std::vector{FaultySource::gated(9'000'000, gate)}, probe);
    ReadAhead reader;
    reader.start(std::move(source), 4096);
    // The read-ahead depth is fixed as soon as start returns.
    QCOMPARE(reader.aheadFrames(), ahead);
    // The disk is asked in whole chunks, at least four to the read-ahead, as many as fit.
    const std::int64_t chunk = std::min<std::int64_t>(4096, ahead / 4);
    const std::int64_t filled = ahead - ahead % chunk;
    // The probe's position counts frames read from the source. Nothing has been taken yet, so it
    // must equal what is buffered.
    QTRY_COMPARE_WITH_TIMEOUT(probe->position.load(), filled, kLimitMs);
    QCOMPARE(reader.buffered(), filled);
    // Taking a chunk's worth makes room, and the reader fills it.
    const Drained d = drain(reader, channels, chunk, chunk);
    QVERIFY(isRamp(d.firstChannel));
    QTRY_COMPARE_WITH_TIMEOUT(probe->position.load(), filled + chunk, kLimitMs);
    QCOMPARE(reader.buffered(), filled);
    // Opened before teardown, so no read can be left waiting on the gate.
    gate->open();
}

// failAt is the frame at which the source fails. Frames before the fault are still delivered: at
// 10,001 with 4096-frame chunks, the third read is cut after 1809 frames. 47,000 lies beyond the
// 44,100-frame read-ahead, so it is met only after the consumer takes frames. 60,000 lies beyond a
// 50,000-frame source, so it is never met.
void ReadAheadTest::faultsEndTheSourceCleanly_data() {
    QTest::addColumn<qint64>("failAt");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<End>("end");
    QTest::newRow("the first read fails") << qint64{0} << qint64{50'000} << End::Failed;
    QTest::newRow("cut short mid-chunk") << qint64{10'001} << qint64{50'000} << End::Failed;
    QTest::newRow("cut short past the read-ahead")
        << qint64{47'000} << qint64{200'000} << End::Failed;
    QTest::newRow("a fault past the end is never met")
        << qint64{60'000} << qint64{50'000} << End::Finished;
}

void ReadAheadTest::faultsEndTheSourceCleanly() {
    QFETCH(qint64, failAt);
    QFETCH(qint64, frames);
    QFETCH(End, end);
    ReadAhead ahead;
    ahead.start(std::make_unique<FaultySource>(std::make_unique<RampSource>(44100, 2, frames),
                                               std::vector{FaultySource::fail(failAt)}),
                4096);
    const Drained d = drain(ahead, 2, 1024);
    QCOMPARE(d.end, end);
    QCOMPARE(static_cast<qint64>(d.firstChannel.size()), std::min(failAt, frames));
    QVERIFY(isRamp(d.firstChannel));
    // Nothing more arrives once the end has been said.
    std::vector<float> more(2048);
    // After end() is reported, take returns nothing and the reported end does not change.
    QCOMPARE(ahead.take(more.data(), 1024), std::int64_t{0});
    QCOMPARE(ahead.end(), end);
}

void ReadAheadTest::aStallIsBridgedAndReadingCarriesOn() {
    auto gate = std::make_shared<ReadGate>();
    auto probe = std::make_shared<SourceProbe>();
    ReadAhead ahead;
    // 30,000 mono frames in 1000-frame chunks, with a gate that blocks the read at frame 12,000.
    ahead.start(
        std::make_unique<FaultySource>(std::make_unique<RampSource>(8000, 1, 30'000),
                                       std::vector{FaultySource::gated(12'000, gate)}, probe),
        1000);
    // Everything up to the stall comes, then nothing, and the end is not said.
    Drained before = drain(ahead, 1, 500, 12'000);
    QCOMPARE(static_cast<qint64>(before.firstChannel.size()), qint64{12'000});
    QTRY_VERIFY_WITH_TIMEOUT(gate->arrived(), kLimitMs);
    std::vector<float> chunk(500);
    // A stall is neither an end nor a failure: take yields nothing and end() stays None.
    QCOMPARE(ahead.take(chunk.data(), 500), std::int64_t{0});
    QCOMPARE(ahead.end(), End::None);
    gate->open();
    const Drained after = drain(ahead, 1, 500);
    QCOMPARE(after.end, End::Finished);
    // Joined, the two drains must form one unbroken ramp of all 30,000 frames, with nothing lost
    // or repeated across the stall.
    before.firstChannel.insert(before.firstChannel.end(), after.firstChannel.begin(),
                               after.firstChannel.end());
    QCOMPARE(static_cast<qint64>(before.firstChannel.size()), qint64{30'000});
    QVERIFY(isRamp(before.firstChannel));
}

void ReadAheadTest::stopNeverWaitsForAStuckRead() {
    auto gate = std::make_shared<ReadGate>();
    auto probe = std::make_shared<SourceProbe>();
    ReadAhead ahead;
    ahead.start(std::make_unique<FaultySource>(std::make_unique<RampSource>(44100, 1, 100'000),
                                               std::vector{FaultySource::gated(0, gate)}, probe),
                4096);
    QTRY_VERIFY_WITH_TIMEOUT(gate->arrived(), kLimitMs);
    // The read is stuck behind the gate; were stop to wait for it, this would hang.
    ahead.stop();
    // stop returns at once and leaves nothing buffered, although the read is still stuck.
    QCOMPARE(ahead.buffered(), std::int64_t{0});
    // The stuck read still holds its source, so the source cannot have been destroyed yet.
    QVERIFY(!probe->destroyed);
    // Once the disk answers, the abandoned read frees its source.
    gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(probe->destroyed.load(), kLimitMs);
}

void ReadAheadTest::anotherSourceStartsWhereTheLastLeftOff() {
    auto gate = std::make_shared<ReadGate>();
    ReadAhead ahead;
    ahead.start(std::make_unique<FaultySource>(std::make_unique<RampSource>(44100, 1, 100'000),
                                               std::vector{FaultySource::gated(5000, gate)}),
                4096);
    QTRY_VERIFY_WITH_TIMEOUT(gate->arrived(), kLimitMs);
    // Replaced while stuck, and then once more after a clean run: nothing of an earlier
    // source reaches the next.
    ahead.start(std::make_unique<RampSource>(44100, 2, 7000), 4096);
    Drained d = drain(ahead, 2, 4096);
    QCOMPARE(d.end, End::Finished);
    QCOMPARE(d.firstChannel.size(), std::size_t{7000});
    QVERIFY(isRamp(d.firstChannel));
    ahead.start(std::make_unique<RampSource>(44100, 1, 3000), 4096);
    d = drain(ahead, 1, 4096);
    QCOMPARE(d.end, End::Finished);
    QCOMPARE(d.firstChannel.size(), std::size_t{3000});
    QVERIFY(isRamp(d.firstChannel));
    // Releases the abandoned read of the first source.
    gate->open();
}

QTEST_GUILESS_MAIN(ReadAheadTest)
#include "read_ahead_test.moc"
