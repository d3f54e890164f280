/*
 * Checks ChunkStage, which takes interleaved file frames written into fileChunk and, on run(n),
 * writes clipped output frames to sink and one tap sample per frame to tap. prepare(channels) must
 * come before either: it sets chunkFrames from chunkFramesFor and the output channel count, and
 * reports whether one frame fits the sample budget. Table rows cover chunk sizing, single frames
 * with NaN, infinities and 5.1 downmix, and whole chunks of noise beyond full scale.
 */
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/chunk_stage.h"

using audio::ChunkStage;

class ChunkStageTest : public QObject {
    Q_OBJECT
private slots:
    void chunkSize_data();
    void chunkSize();
    void oneFrame_data();
    void oneFrame();
    void fullChunks_data();
    void fullChunks();
};

void ChunkStageTest::chunkSize_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<bool>("fits");
    // The rows show chunkFrames as kChunkSamples divided by channels, rounded down and capped at
    // 4096 frames. Four channels give 4096 × 4 = 16384 samples, five give 16384 / 5 = 3276 frames,
    // and six give 2730.
    QTest::newRow("mono: the largest chunk") << 1 << qint64{4096} << true;
    QTest::newRow("stereo") << 2 << qint64{4096} << true;
    QTest::newRow("four channels fill the samples") << 4 << qint64{4096} << true;
    QTest::newRow("five channels read fewer frames") << 5 << qint64{3276} << true;
    QTest::newRow("5.1") << 6 << qint64{2730} << true;
    QTest::newRow("the most a wave file holds") << 1024 << qint64{16} << true;
    // With 16384 channels a single frame uses every sample. One channel more cannot fit, yet
    // chunkFramesFor still reports one frame; only prepare returns false.
    QTest::newRow("one frame fills the samples") << 16384 << qint64{1} << true;
    QTest::newRow("one frame too many samples") << 16385 << qint64{1} << false;
}

void ChunkStageTest::chunkSize() {
    QFETCH(int, channels);
    QFETCH(qint64, frames);
    QFETCH(bool, fits);
    QCOMPARE(audio::chunkFramesFor(channels), frames);
    ChunkStage stage;
    QCOMPARE(stage.prepare(channels), fits);
    QCOMPARE(stage.chunkFrames(), frames);
    // The budget must hold only when prepare succeeded. A failed prepare may overrun it, as in the
    // 16385-channel row.
    QVERIFY(frames * channels <= audio::kChunkSamples || !fits);
}

// One frame of a file through the stage: what the sink gets and what the tap hears.
void ChunkStageTest::oneFrame_data() {
    QTest::addColumn<std::vector<float>>("frame");
    QTest::addColumn<std::vector<float>>("sink");
    QTest::addColumn<float>("tap");
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const float s5 = 1.0f / 2.70710678f;  // a 5.1 side's share of its output
    QTest::newRow("mono passes through")
        << std::vector<float>{0.5f} << std::vector<float>{0.5f} << 0.5f;
    // The tap is the mean of the two output sides: (0.5 - 0.25) / 2 = 0.125.
    QTest::newRow("stereo keeps its sides, the tap averages")
        << std::vector<float>{0.5f, -0.25f} << std::vector<float>{0.5f, -0.25f} << 0.125f;
    QTest::newRow("beyond full scale clips")
        << std::vector<float>{1.5f, -3.0f} << std::vector<float>{1.0f, -1.0f} << 0.0f;
    // Clipping comes before the tap averages. 3.0 clips to 1.0, so the tap gets (1.0 + 0.0) / 2 =
    // 0.5 rather than 1.5.
    QTest::newRow("the tap hears the clipped sound")
        << std::vector<float>{3.0f, 0.0f} << std::vector<float>{1.0f, 0.0f} << 0.5f;
    QTest::newRow("NaN is silence") << std::vector<float>{nan} << std::vector<float>{0.0f} << 0.0f;
    QTest::newRow("infinities clip")
        << std::vector<float>{inf, -inf} << std::vector<float>{1.0f, -1.0f} << 0.0f;
    // Three channels come out as two, and three full-scale inputs still give exactly full scale on
    // both sides.
    QTest::newRow("three channels at full scale stay in range")
        << std::vector<float>{1.0f, 1.0f, 1.0f} << std::vector<float>{1.0f, 1.0f} << 1.0f;
    QTest::newRow("5.1 low-frequency left out")
        << std::vector<float>{0, 0, 0, 1, 0, 0} << std::vector<float>{0.0f, 0.0f} << 0.0f;
    // The centre reaches both sides at 0.70710678 of a side's share. The tap, as the mean of two
    // equal sides, equals each side.
    QTest::newRow("5.1 centre to both")
        << std::vector<float>{0, 0, 1, 0, 0, 0}
        << std::vector<float>{0.70710678f * s5, 0.70710678f * s5} << 0.70710678f * s5;
    // Only the right side carries the rear-right channel, so the tap halves its share.
    QTest::newRow("5.1 rear right")
        << std::vector<float>{0, 0, 0, 0, 0, 1} << std::vector<float>{0.0f, s5} << 0.5f * s5;
}

void ChunkStageTest::oneFrame() {
    QFETCH(std::vector<float>, frame);
    QFETCH(std::vector<float>, sink);
    QFETCH(float, tap);
    ChunkStage stage;
    QVERIFY(stage.prepare(static_cast<int>(frame.size())));
    // prepare sets outChannels: one for mono and two for every other channel count in these rows.
    QCOMPARE(stage.outChannels(), static_cast<int>(sink.size()));
    // fileChunk is written in place; run(1) then reads exactly one interleaved frame from it.
    std::copy(frame.begin(), frame.end(), stage.fileChunk());
    stage.run(1);
    for (std::size_t i = 0; i < sink.size(); ++i)
        QVERIFY2(std::fabs(stage.sink()[i] - sink[i]) < 1e-6f, qPrintable(QString::number(i)));
    QVERIFY(std::fabs(stage.tap()[0] - tap) < 1e-6f);
}

// A whole chunk of loud noise at each size of file: every sample the sink and the tap get is
// sound, and the buffers stay as they were allocated.
void ChunkStageTest::fullChunks_data() {
    QTest::addColumn<int>("channels");
    for (int channels : {1, 2, 3, 6, 8, 1024}) QTest::addRow("%d channel(s)", channels) << channels;
}

void ChunkStageTest::fullChunks() {
    QFETCH(int, channels);
    ChunkStage stage;
    // The byte count is read before prepare, so the final compare requires that neither prepare
    // nor run reallocates.
    const std::size_t bytes = stage.bufferBytes();
    QVERIFY(stage.prepare(channels));
    const auto frames = static_cast<std::size_t>(stage.chunkFrames());
    const std::size_t samples = frames * static_cast<std::size_t>(channels);
    float* in = stage.fileChunk();
    for (std::size_t i = 0; i < samples; ++i)
        in[i] = static_cast<float>((i * 7919) % 401) / 100.0f - 2.0f;  // -2 to 2
    stage.run(frames);
    const std::size_t out = frames * static_cast<std::size_t>(stage.outChannels());
    QVERIFY(std::all_of(stage.sink(), stage.sink() + out,
                        [](float s) { return s >= -1.0f && s <= 1.0f; }));
    // tap holds one sample per frame, not one per channel.
    QVERIFY(std::all_of(stage.tap(), stage.tap() + frames,
                        [](float s) { return s >= -1.0f && s <= 1.0f; }));
    QCOMPARE(stage.bufferBytes(), bytes);
}

QTEST_GUILESS_MAIN(ChunkStageTest)
#include "chunk_stage_test.moc"
