/*
 * Checks the audio sample arithmetic against worked numbers. It covers how a wheel level maps to a
 * linear gain, how the gain stage scales and clips a buffer in place (NaN and infinities
 * included), how multichannel input folds down to a mono or stereo sink, and how captured 16-bit
 * samples become floats. Each data-driven slot pairs a _data method, which builds a table of named
 * rows, with a method that fetches one row through QFETCH. Qt therefore runs the check once per
 * row and reports a failure under that row's name.
 */
#include <QTest>
#include <array>
#include <cmath>
#include <vector>

#include "platform/audio/sample_math.h"

using namespace audio;

class SampleMathTest : public QObject {
    Q_OBJECT
private slots:
    void gainLaw_data();
    void gainLaw();
    void gainAboveUnityClipsWithoutWrapping();
    void gainStageOnNonFiniteSamples_data();
    void gainStageOnNonFiniteSamples();
    void channelMixing_data();
    void channelMixing();
    void mixKeepsFullScaleInRange();
    void captureConversion_data();
    void captureConversion();
};

// The rows pin a linear law of level over 16384. For example, 4096 / 16384 = 0.25 and 24576 /
// 16384 = 1.5. Negative levels give silence, and anything above 32768 is held at the 2.0 ceiling.
void SampleMathTest::gainLaw_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("gain");
    QTest::newRow("silent") << 0 << 0.0f;
    QTest::newRow("quarter") << 4096 << 0.25f;
    QTest::newRow("half") << 8192 << 0.5f;
    QTest::newRow("unity at the wheel's start") << 16384 << 1.0f;
    QTest::newRow("one and a half") << 24576 << 1.5f;
    QTest::newRow("top of the wheel") << 32768 << 2.0f;
    QTest::newRow("above the range is clamped") << 40000 << 2.0f;
    QTest::newRow("negative is silent") << -5 << 0.0f;
}

void SampleMathTest::gainLaw() {
    QFETCH(int, level);
    QFETCH(float, gain);
    QCOMPARE(gainForLevel(level), gain);
}

// At the top level the gain is 2.0, so 0.9 becomes 1.8 and -0.9 becomes -1.8; both must land on
// the rails, not wrap to a smaller or opposite-sign value, while 0.3 simply doubles to 0.6.
void SampleMathTest::gainAboveUnityClipsWithoutWrapping() {
    std::array<float, 5> s = {0.9f, -0.9f, 0.3f, 1.0f, -1.0f};
    applyGainAndClip(s.data(), s.size(), gainForLevel(32768));
    QCOMPARE(s[0], 1.0f);
    QCOMPARE(s[1], -1.0f);
    QCOMPARE(s[2], 0.6f);
    QCOMPARE(s[3], 1.0f);
    QCOMPARE(s[4], -1.0f);
}

// A float file can hold any bit pattern; what leaves the gain stage is always a sample the sinks
// and the analyses can take.
void SampleMathTest::gainStageOnNonFiniteSamples_data() {
    QTest::addColumn<float>("sample");
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("expected");
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Every comparison with NaN is false, so NaN cannot be caught by a range check alone; the
    // expected output is plain 0.
    QTest::newRow("NaN is silence") << nan << kUnityLevel << 0.0f;
    QTest::newRow("NaN at double gain is silence") << nan << kMaxLevel << 0.0f;
    // Infinity times a zero gain is NaN in IEEE arithmetic, so this row holds that product to
    // silence as well.
    QTest::newRow("infinity at zero gain is silence") << inf << 0 << 0.0f;
    QTest::newRow("infinity clips at the top") << inf << kUnityLevel << 1.0f;
    QTest::newRow("minus infinity clips at the bottom") << -inf << kUnityLevel << -1.0f;
    // 3.0e38 doubled exceeds the largest float, about 3.4e38, and becomes infinity before
    // clipping, yet must still come out as 1.0.
    QTest::newRow("largest float doubled clips") << 3.0e38f << kMaxLevel << 1.0f;
}

void SampleMathTest::gainStageOnNonFiniteSamples() {
    QFETCH(float, sample);
    QFETCH(int, level);
    QFETCH(float, expected);
    applyGainAndClip(&sample, 1, gainForLevel(level));
    QCOMPARE(sample, expected);
}

// A full-scale signal on one input channel at a time: where does it land?
void SampleMathTest::channelMixing_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("input");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("right");  // ignored for a mono sink
    QTest::newRow("mono stays mono") << 1 << 0 << 1.0f << 0.0f;
    QTest::newRow("stereo left") << 2 << 0 << 1.0f << 0.0f;
    QTest::newRow("stereo right") << 2 << 1 << 0.0f << 1.0f;
    // Front inputs weigh 1 and the centre 0.70710678 into each side, and each side is divided by
    // its total weight 1.70710678 so that all inputs at full scale sum to exactly 1; a lone front
    // left therefore lands at 1 / 1.70710678, about 0.586.
    const float c3 = 0.70710678f / 1.70710678f;
    QTest::newRow("3ch centre to both") << 3 << 2 << c3 << c3;
    QTest::newRow("3ch left") << 3 << 0 << 1.0f / 1.70710678f << 0.0f;
    QTest::newRow("quad rear left") << 4 << 2 << 0.5f << 0.0f;
    QTest::newRow("quad rear right") << 4 << 3 << 0.0f << 0.5f;
    // With five or more inputs each side also takes a surround at weight 1, so the divisor grows
    // to 2.70710678 (a lone front left gives about 0.369); in the 5.1 rows input 3, the
    // low-frequency one, reaches neither side.
    const float s5 = 1.0f / 2.70710678f;
    QTest::newRow("5ch surround right") << 5 << 4 << 0.0f << s5;
    QTest::newRow("5.1 front left") << 6 << 0 << s5 << 0.0f;
    QTest::newRow("5.1 centre") << 6 << 2 << 0.70710678f * s5 << 0.70710678f * s5;
    QTest::newRow("5.1 low-frequency left out") << 6 << 3 << 0.0f << 0.0f;
    QTest::newRow("5.1 rear left") << 6 << 4 << s5 << 0.0f;
    QTest::newRow("5.1 rear right") << 6 << 5 << 0.0f << s5;
}

void SampleMathTest::channelMixing() {
    QFETCH(int, channels);
    QFETCH(int, input);
    QFETCH(float, left);
    QFETCH(float, right);
    // Any source wider than mono is folded to a two-channel sink.
    const int outChannels = sinkChannelsFor(channels);
    QCOMPARE(outChannels, channels == 1 ? 1 : 2);
    const ChannelMix mix(channels, outChannels);
    std::vector<float> in(static_cast<std::size_t>(channels * 2), 0.0f);
    in[static_cast<std::size_t>(input)] = 1.0f;              // first frame: full scale
    in[static_cast<std::size_t>(channels + input)] = -0.5f;  // second frame: half, negative
    // Prefilling with 9.0 makes any output sample the mix fails to write show up as a mismatch.
    std::vector<float> out(static_cast<std::size_t>(outChannels * 2), 9.0f);
    mix.apply(in.data(), out.data(), 2);
    QVERIFY(qAbs(out[0] - left) < 1e-5f);
    // The second frame carries -0.5 on the same input, so its output one sink frame further on
    // must be -0.5 times the first, which checks both linearity and the frame stride.
    QVERIFY(qAbs(out[static_cast<std::size_t>(outChannels)] + 0.5f * left) < 1e-5f);
    if (outChannels == 2) {
        QVERIFY(qAbs(out[1] - right) < 1e-5f);
        QVERIFY(qAbs(out[3] + 0.5f * right) < 1e-5f);
    }
}

// All inputs at full scale at once, for one to eight channels: every output must stay at or below
// 1 yet above 0.5, so the normalisation neither clips nor thins the sum; the two-slot output
// relies on the sink never being wider than stereo.
void SampleMathTest::mixKeepsFullScaleInRange() {
    for (int channels = 1; channels <= 8; ++channels) {
        const ChannelMix mix(channels, sinkChannelsFor(channels));
        std::vector<float> in(static_cast<std::size_t>(channels), 1.0f);
        std::array<float, 2> out{};
        mix.apply(in.data(), out.data(), 1);
        for (int o = 0; o < mix.outChannels(); ++o) {
            QVERIFY2(out[static_cast<std::size_t>(o)] <= 1.0f + 1e-6f,
                     qPrintable(QString::number(channels)));
            QVERIFY2(out[static_cast<std::size_t>(o)] > 0.5f,
                     qPrintable(QString::number(channels)));
        }
    }
}

// The divisor is 32768, so the negative rail -32768 maps to exactly -1.0 while the positive rail
// 32767 stays just under 1.
void SampleMathTest::captureConversion_data() {
    QTest::addColumn<int>("captured");
    QTest::addColumn<float>("value");
    QTest::newRow("silence") << 0 << 0.0f;
    QTest::newRow("loud but clean") << 32000 << 32000.0f / 32768.0f;
    QTest::newRow("one below the top") << 32766 << 32766.0f / 32768.0f;
    QTest::newRow("positive rail") << 32767 << 32767.0f / 32768.0f;
    QTest::newRow("negative rail") << -32768 << -1.0f;
    QTest::newRow("one above the bottom") << -32767 << -32767.0f / 32768.0f;
    QTest::newRow("negative clean") << -30000 << -30000.0f / 32768.0f;
}

void SampleMathTest::captureConversion() {
    QFETCH(int, captured);
    QFETCH(float, value);
    // Each row's value fits in int16_t, so the narrowing keeps it unchanged.
    const auto in = static_cast<std::int16_t>(captured);
    float out = 0.0f;
    int16ToFloat(&in, 1, &out);
    QCOMPARE(out, value);
}

QTEST_GUILESS_MAIN(SampleMathTest)
#include "sample_math_test.moc"
