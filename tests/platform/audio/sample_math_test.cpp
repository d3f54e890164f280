#include <QTest>
#include <array>
#include <cmath>
#include <cstring>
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
    void sinkFormats_data();
    void sinkFormats();
    void captureConversionAndOverflow_data();
    void captureConversionAndOverflow();
};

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

void SampleMathTest::gainAboveUnityClipsWithoutWrapping() {
    std::array<float, 5> s = {0.9f, -0.9f, 0.3f, 1.0f, -1.0f};
    applyGainAndClip(s.data(), s.size(), gainForLevel(32768));
    QCOMPARE(s[0], 1.0f);
    QCOMPARE(s[1], -1.0f);
    QCOMPARE(s[2], 0.6f);
    QCOMPARE(s[3], 1.0f);
    QCOMPARE(s[4], -1.0f);
    // The 16-bit sink format of a clipped sample stays at the top, never wraps to negative.
    std::array<std::int16_t, 2> out{};
    audio::convertToSink(s.data(), 2, SampleFormat::Int16, reinterpret_cast<char*>(out.data()));
    QCOMPARE(out[0], std::int16_t{32767});
    QCOMPARE(out[1], std::int16_t{-32767});
}

// A float file can hold any bit pattern; what leaves the gain stage is always a sample the sinks
// and the analyses can take.
void SampleMathTest::gainStageOnNonFiniteSamples_data() {
    QTest::addColumn<float>("sample");
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("expected");
    QTest::addColumn<int>("uint8Sink");
    const float nan = std::nanf("");
    const float inf = INFINITY;
    QTest::newRow("NaN is silence") << nan << kUnityLevel << 0.0f << 128;
    QTest::newRow("NaN at double gain is silence") << nan << kMaxLevel << 0.0f << 128;
    QTest::newRow("infinity at zero gain is silence") << inf << 0 << 0.0f << 128;
    QTest::newRow("infinity clips at the top") << inf << kUnityLevel << 1.0f << 255;
    QTest::newRow("minus infinity clips at the bottom") << -inf << kUnityLevel << -1.0f << 1;
    QTest::newRow("largest float doubled clips") << 3.0e38f << kMaxLevel << 1.0f << 255;
}

void SampleMathTest::gainStageOnNonFiniteSamples() {
    QFETCH(float, sample);
    QFETCH(int, level);
    QFETCH(float, expected);
    QFETCH(int, uint8Sink);
    applyGainAndClip(&sample, 1, gainForLevel(level));
    QCOMPARE(sample, expected);
    char out = 0;
    audio::convertToSink(&sample, 1, SampleFormat::UInt8, &out);
    QCOMPARE(int(static_cast<std::uint8_t>(out)), uint8Sink);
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
    const float c3 = 0.70710678f / 1.70710678f;
    QTest::newRow("3ch centre to both") << 3 << 2 << c3 << c3;
    QTest::newRow("3ch left") << 3 << 0 << 1.0f / 1.70710678f << 0.0f;
    QTest::newRow("quad rear left") << 4 << 2 << 0.5f << 0.0f;
    QTest::newRow("quad rear right") << 4 << 3 << 0.0f << 0.5f;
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
    const int outChannels = sinkChannelsFor(channels);
    QCOMPARE(outChannels, channels == 1 ? 1 : 2);
    const ChannelMix mix(channels, outChannels);
    std::vector<float> in(static_cast<std::size_t>(channels * 2), 0.0f);
    in[static_cast<std::size_t>(input)] = 1.0f;              // first frame: full scale
    in[static_cast<std::size_t>(channels + input)] = -0.5f;  // second frame: half, negative
    std::vector<float> out(static_cast<std::size_t>(outChannels * 2), 9.0f);
    mix.apply(in.data(), out.data(), 2);
    QVERIFY(qAbs(out[0] - left) < 1e-5f);
    QVERIFY(qAbs(out[static_cast<std::size_t>(outChannels)] + 0.5f * left) < 1e-5f);
    if (outChannels == 2) {
        QVERIFY(qAbs(out[1] - right) < 1e-5f);
        QVERIFY(qAbs(out[3] + 0.5f * right) < 1e-5f);
    }
}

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

void SampleMathTest::sinkFormats_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<float>("sample");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("int16 zero") << int(SampleFormat::Int16) << 0.0f << qint64{0};
    QTest::newRow("int16 half") << int(SampleFormat::Int16) << 0.5f << qint64{16384};
    QTest::newRow("int16 top") << int(SampleFormat::Int16) << 1.0f << qint64{32767};
    QTest::newRow("int16 over the top") << int(SampleFormat::Int16) << 1.7f << qint64{32767};
    QTest::newRow("int16 bottom") << int(SampleFormat::Int16) << -1.0f << qint64{-32767};
    QTest::newRow("int32 top") << int(SampleFormat::Int32) << 1.0f << qint64{2147483647};
    QTest::newRow("int32 negative half")
        << int(SampleFormat::Int32) << -0.5f << qint64{-1073741824};
    QTest::newRow("uint8 zero is mid") << int(SampleFormat::UInt8) << 0.0f << qint64{128};
    QTest::newRow("uint8 top") << int(SampleFormat::UInt8) << 1.0f << qint64{255};
    QTest::newRow("uint8 bottom") << int(SampleFormat::UInt8) << -1.0f << qint64{1};
}

void SampleMathTest::sinkFormats() {
    QFETCH(int, format);
    QFETCH(float, sample);
    QFETCH(qint64, expected);
    const auto f = static_cast<SampleFormat>(format);
    std::array<char, 8> out{};
    QCOMPARE(audio::convertToSink(&sample, 1, f, out.data()), std::size_t(bytesPerSample(f)));
    qint64 got = 0;
    switch (f) {
        case SampleFormat::Int16: {
            std::int16_t v;
            std::memcpy(&v, out.data(), 2);
            got = v;
            break;
        }
        case SampleFormat::Int32: {
            std::int32_t v;
            std::memcpy(&v, out.data(), 4);
            got = v;
            break;
        }
        default:
            got = static_cast<std::uint8_t>(out[0]);
            break;
    }
    QCOMPARE(got, expected);
}

void SampleMathTest::captureConversionAndOverflow_data() {
    QTest::addColumn<int>("captured");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("overflow");
    QTest::newRow("silence") << 0 << 0.0f << false;
    QTest::newRow("loud but clean") << 32000 << 32000.0f / 32768.0f << false;
    QTest::newRow("one below the top") << 32766 << 32766.0f / 32768.0f << false;
    QTest::newRow("positive rail") << 32767 << 32767.0f / 32768.0f << true;
    QTest::newRow("negative rail") << -32768 << -1.0f << true;
    QTest::newRow("one above the bottom") << -32767 << -32767.0f / 32768.0f << true;
    QTest::newRow("negative clean") << -30000 << -30000.0f / 32768.0f << false;
}

void SampleMathTest::captureConversionAndOverflow() {
    QFETCH(int, captured);
    QFETCH(float, value);
    QFETCH(bool, overflow);
    const auto in = static_cast<std::int16_t>(captured);
    float out = 0.0f;
    int16ToFloat(&in, 1, &out);
    QCOMPARE(out, value);
    QCOMPARE(isPcmOverflow(out), overflow);
}

QTEST_GUILESS_MAIN(SampleMathTest)
#include "sample_math_test.moc"
