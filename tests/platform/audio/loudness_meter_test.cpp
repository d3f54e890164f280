/*
 * Measures generated sounds written to temporary wave files with LoudnessMeter and checks the
 * resulting Loudness against known values. These include a BS.1770 K-weighted reference computed
 * here for pink noise, sines of known level, clicks, silence, overs, unreadable files,
 * cancellation and the Estimate scope. Sounds are built in memory as interleaved floats, written
 * through the shared writeWave fixture in float or PCM formats, and then measured from disk, so
 * the file reader is part of each test. Some tests pass the result on through loudnessBasis and
 * soundGainDb to tie the meter's figures to the gain rule.
 */
#include <sndfile.h>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/loudness_meter.h"
#include "support/wave_fixtures.h"

using namespace audio;

namespace {

// Interleaved frames of `channels` channels.
struct Sound {
    int channels = 1;
    int rate = 48000;
    std::vector<float> samples;
    // The integer division counts whole interleaved frames; a trailing partial frame would be
    // dropped.
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// Unpacks a Sound into the shared fixture's writeWave; format is a libsndfile subtype such as
// SF_FORMAT_FLOAT.
bool writeWave(const QString& path, const Sound& sound, int format) {
    return ::writeWave(path, sound.samples, sound.channels, sound.rate, format);
}

// Pink noise, one independent stream per channel, scaled to an RMS level per channel in dBFS
// and clipped to full scale as the playback clips.
Sound pinkNoise(int channels, int rate, double seconds, double rmsDbfs) {
    Sound s{channels, rate, {}};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    s.samples.resize(frames * static_cast<std::size_t>(channels));
    // The fixed seed makes every run write the same noise. The generator carries on between
    // channels, so each channel gets its own stream.
    std::mt19937 random(1234);
    for (int c = 0; c < channels; ++c) {
        const std::vector<double> pink = ::pinkNoise(frames, random);
        double sumSquares = 0.0;
        for (const double v : pink) sumSquares += v * v;
        // The scale is set from the unclipped RMS, and clipping follows. The reference is computed
        // from the clipped samples, so the comparison still matches what was written.
        const double scale =
            std::pow(10.0, rmsDbfs / 20.0) / std::sqrt(sumSquares / static_cast<double>(frames));
        for (std::size_t i = 0; i < frames; ++i)
            s.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                std::clamp(static_cast<float>(pink[i] * scale), -1.0f, 1.0f);
    }
    return s;
}

Sound sine(int channels, int rate, double seconds, double peakDbfs, double hz = 997.0) {
    Sound s{channels, rate, {}};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const double amplitude = std::pow(10.0, peakDbfs / 20.0);
    // The same value goes to every channel, so a stereo sine is identical on both sides.
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) s.samples.push_back(v);
    }
    return s;
}

// The reference: the K-weighting filter of ITU-R BS.1770 with its published 48 kHz coefficients
// and the mean square of the whole signal, without gating (noise is steady, so gating changes
// next to nothing). Each channel weighs 1; `dualMono` counts a single channel twice.
double referenceLoudness(const Sound& s, bool dualMono) {
    double total = 0.0;
    for (int c = 0; c < s.channels; ++c) {
        // These hold the state of two cascaded second-order stages: x and y history for the first,
        // y and z history for the second.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
        double sum = 0.0;
        for (std::size_t i = 0; i < s.frames(); ++i) {
            const double x =
                s.samples[i * static_cast<std::size_t>(s.channels) + static_cast<std::size_t>(c)];
            const double y = 1.53512485958697 * x - 2.69169618940638 * x1 + 1.19839281085285 * x2 +
                             1.69065929318241 * y1 - 0.73248077421585 * y2;
            x2 = x1;
            x1 = x;
            // The second stage's numerator is 1, -2, 1, hence the plain y - 2·y1 + y2.
            const double z = y - 2.0 * y1 + y2 + 1.99004745483398 * z1 - 0.99007225036621 * z2;
            y2 = y1;
            y1 = y;
            z2 = z1;
            z1 = z;
            sum += z * z;
        }
        // Each channel contributes its mean square over all frames, with weight 1.
        total += sum / static_cast<double>(s.frames());
    }
    if (dualMono) total *= 2.0;
    // Doubling the sum for dual mono adds 10·log10(2) ≈ 3.01 to the result.
    return -0.691 + 10.0 * std::log10(total);
}

double peakDb(const Sound& s) {
    float peak = 0.0f;
    for (const float v : s.samples) peak = std::max(peak, std::abs(v));
    // This is the largest absolute sample in dBFS; an all-zero sound gives -infinity.
    return 20.0 * std::log10(static_cast<double>(peak));
}

}  // namespace

class LoudnessMeterTest : public QObject {
    Q_OBJECT
private slots:
    // Every test writes into this directory, reusing file names across rows.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void pinkNoiseAgainstTheReference_data();
    void pinkNoiseAgainstTheReference();
    void sinesWithKnownLoudness_data();
    void sinesWithKnownLoudness();
    void clickShorterThanOneBlockTakesTheWholeSound();
    void monoOnBothSpeakersIsThreeDecibelsLouder();
    void silenceHasNoLoudness();
    void sampleBeyondFullScaleIsMeasuredClipped();
    void unreadableFiles_data();
    void unreadableFiles();
    void cancelStopsMeasuring();
    void anEstimateIsTheFirstSecondsWithoutTheTruePeak_data();
    void anEstimateIsTheFirstSecondsWithoutTheTruePeak();

private:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

void LoudnessMeterTest::pinkNoiseAgainstTheReference_data() {
    QTest::addColumn<double>("rmsDbfs");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");
    // Three levels by three storage formats: float, 24-bit and 16-bit.
    for (const double level : {-40.0, -20.0, -6.0}) {
        QTest::addRow("%g dBFS stereo float", level) << level << 2 << int{SF_FORMAT_FLOAT};
        QTest::addRow("%g dBFS stereo 24-bit", level) << level << 2 << int{SF_FORMAT_PCM_24};
        QTest::addRow("%g dBFS mono 16-bit", level) << level << 1 << int{SF_FORMAT_PCM_16};
    }
}

void LoudnessMeterTest::pinkNoiseAgainstTheReference() {
    QFETCH(double, rmsDbfs);
    QFETCH(int, channels);
    QFETCH(int, format);
    // Ten seconds at 48 kHz, the rate the reference's coefficients are for.
    const Sound noise = pinkNoise(channels, 48000, 10.0, rmsDbfs);
    const QString file = path("pink.wav");
    QVERIFY(writeWave(file, noise, format));

    const MeterResult result = LoudnessMeter().measureFile(file);
    QVERIFY(result.ok());
    // Mono is referenced as dual mono, because a default meter measures it as played on both
    // speakers.
    const double expected = referenceLoudness(noise, channels == 1);
    const Loudness& l = result.loudness;
    // The integrated figure is gated and the reference is not, so it gets a 0.5 LU margin; the
    // ungated whole figure must come within 0.1.
    QVERIFY2(std::abs(l.integratedLufs - expected) < 0.5,
             qPrintable(QStringLiteral("%1 against %2").arg(l.integratedLufs).arg(expected)));
    QVERIFY2(std::abs(l.wholeLufs - expected) < 0.1,
             qPrintable(QStringLiteral("%1 against %2").arg(l.wholeLufs).arg(expected)));
    QVERIFY(std::abs(l.samplePeakDbfs - peakDb(noise)) < 0.01);
    // True peak is estimated between samples, so the test lets it exceed the sample peak but not
    // fall more than 0.01 dB below it.
    QVERIFY(l.truePeakDbtp >= l.samplePeakDbfs - 0.01);
    QVERIFY(std::abs(l.seconds - 10.0) < 1e-9);
    // Mono is reported as 2 channels with dualMono set.
    QCOMPARE(l.channels, 2);
    QCOMPARE(l.dualMono, channels == 1);
}

void LoudnessMeterTest::sinesWithKnownLoudness_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("peakDbfs");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("lufs");
    // A full-scale 997 Hz sine on one speaker measures -3.01 LUFS.
    QTest::newRow("stereo -20 dBFS at 48 kHz") << 2 << 48000 << -20.0 << 3.0 << -20.0;
    QTest::newRow("stereo -20 dBFS at 44.1 kHz") << 2 << 44100 << -20.0 << 3.0 << -20.0;
    QTest::newRow("stereo -6 dBFS at 32 kHz") << 2 << 32000 << -6.0 << 2.5 << -6.0;
    // Dual mono counts the single channel twice, giving the same -20 as the stereo rows.
    QTest::newRow("mono -20 dBFS on both speakers") << 1 << 48000 << -20.0 << 3.0 << -20.0;
    QTest::newRow("mono -30 dBFS at 22.05 kHz") << 1 << 22050 << -30.0 << 1.7 << -30.0;
    // Six channels are heard as the playback mixes them down: one sine on all six reaches each
    // speaker at its own level (front, half-power centre and rear, scaled back to full scale).
    QTest::newRow("5.1 mixed down to stereo") << 6 << 48000 << -20.0 << 3.0 << -20.0;
}

void LoudnessMeterTest::sinesWithKnownLoudness() {
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(double, peakDbfs);
    QFETCH(double, seconds);
    QFETCH(double, lufs);
    const Sound tone = sine(channels, rate, seconds, peakDbfs);
    const QString file = path("sine.wav");
    QVERIFY(writeWave(file, tone, SF_FORMAT_FLOAT));

    const MeterResult result = LoudnessMeter().measureFile(file);
    QVERIFY(result.ok());
    QVERIFY2(std::abs(result.loudness.integratedLufs - lufs) < 0.1,
             qPrintable(QString::number(result.loudness.integratedLufs)));
    QVERIFY2(std::abs(result.loudness.wholeLufs - lufs) < 0.1,
             qPrintable(QString::number(result.loudness.wholeLufs)));
    QVERIFY(std::abs(result.loudness.samplePeakDbfs - peakDbfs) < 0.05);
    // Several seconds long with a finite integrated figure, so the Integrated basis applies.
    QCOMPARE(loudnessBasis(result.loudness), LoudnessBasis::Integrated);
}

// A gating block is 400 ms: a 0.2 s click has no gated loudness, and a player trusting that
// would boost it without bound. The whole click taken as one block is its loudness instead.
void LoudnessMeterTest::clickShorterThanOneBlockTakesTheWholeSound() {
    const Sound click = sine(2, 48000, 0.2, -6.0, 1000.0);
    const QString file = path("click.wav");
    QVERIFY(writeWave(file, click, SF_FORMAT_PCM_16));

    const MeterResult result = LoudnessMeter().measureFile(file);
    QVERIFY(result.ok());
    const Loudness& l = result.loudness;
    // 0.2 s is under one 400 ms block, so integrated loudness is negative infinity.
    QVERIFY(std::isinf(l.integratedLufs) && l.integratedLufs < 0);
    QVERIFY2(std::abs(l.wholeLufs - referenceLoudness(click, false)) < 0.3,
             qPrintable(QString::number(l.wholeLufs)));
    QCOMPARE(loudnessBasis(l), LoudnessBasis::WholeSound);
    LoudnessSettings settings;
    settings.targetLufs = -23.0;
    const double gain = soundGainDb(l, settings);
    QVERIFY2(std::abs(gain - (-23.0 - l.wholeLufs)) < 1e-9, qPrintable(QString::number(gain)));
    // A target far above: the cap allows 12 dB, the click's own peak only 6.
    settings.targetLufs = 5.0;
    // With the -6 dBFS sine's peaks below the 12 dB cap, the gain is minus the higher of the two
    // peaks, about 6 dB.
    QCOMPARE(soundGainDb(l, settings), -std::max(l.truePeakDbtp, l.samplePeakDbfs));
}

void LoudnessMeterTest::monoOnBothSpeakersIsThreeDecibelsLouder() {
    const Sound noise = pinkNoise(1, 44100, 4.0, -20.0);
    const QString file = path("mono.wav");
    QVERIFY(writeWave(file, noise, SF_FORMAT_PCM_24));

    const MeterResult both = LoudnessMeter(MonoPlayback::BothSpeakers).measureFile(file);
    const MeterResult one = LoudnessMeter(MonoPlayback::OneSpeaker).measureFile(file);
    QVERIFY(both.ok() && one.ok());
    // 10·log10(2) ≈ 3.01 dB: counting one channel twice doubles the summed mean square.
    const double threeDb = 10.0 * std::log10(2.0);
    QVERIFY(std::abs(both.loudness.integratedLufs - one.loudness.integratedLufs - threeDb) < 0.01);
    QVERIFY(std::abs(both.loudness.wholeLufs - one.loudness.wholeLufs - threeDb) < 0.01);
    // Doubling a channel's weight leaves its peak alone, so the true peaks must match exactly.
    QCOMPARE(both.loudness.truePeakDbtp, one.loudness.truePeakDbtp);
    QCOMPARE(both.loudness.channels, 2);
    QVERIFY(both.loudness.dualMono);
    QCOMPARE(one.loudness.channels, 1);
    QVERIFY(!one.loudness.dualMono);
}

void LoudnessMeterTest::silenceHasNoLoudness() {
    // All-zero samples give -infinity for every measure, and the gain rule must then leave the
    // sound at 0 dB rather than boost it.
    const Sound quiet{2, 16000, std::vector<float>(2 * 16000 * 3, 0.0f)};
    const QString file = path("silence.wav");
    QVERIFY(writeWave(file, quiet, SF_FORMAT_PCM_16));

    const MeterResult result = LoudnessMeter().measureFile(file);
    QVERIFY(result.ok());
    QVERIFY(std::isinf(result.loudness.integratedLufs));
    QVERIFY(std::isinf(result.loudness.wholeLufs));
    QVERIFY(std::isinf(result.loudness.truePeakDbtp));
    QCOMPARE(loudnessBasis(result.loudness), LoudnessBasis::Silence);
    LoudnessSettings settings;
    settings.targetLufs = -23.0;
    QCOMPARE(soundGainDb(result.loudness, settings), 0.0);
}

void LoudnessMeterTest::sampleBeyondFullScaleIsMeasuredClipped() {
    Sound loud = sine(2, 48000, 1.0, 0.0);
    // Stored as float, so values up to 4.0 survive in the file. A sample peak of 0 dBFS shows the
    // meter clips them to full scale first.
    for (float& v : loud.samples) v *= 4.0f;
    const QString file = path("overs.wav");
    QVERIFY(writeWave(file, loud, SF_FORMAT_FLOAT));

    const MeterResult result = LoudnessMeter().measureFile(file);
    QVERIFY(result.ok());
    QVERIFY(std::abs(result.loudness.samplePeakDbfs) < 1e-6);
}

void LoudnessMeterTest::unreadableFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no such file") << QByteArray();
    QTest::newRow("text") << QByteArray("not a sound\n");
    QTest::newRow("empty") << QByteArray("");
}

void LoudnessMeterTest::unreadableFiles() {
    QFETCH(QByteArray, content);
    const QString file = path("bad.wav");
    QFile::remove(file);
    // A null array writes no file, while an empty non-null one writes a zero-byte file. The remove
    // above keeps an earlier row's file from lingering.
    if (!content.isNull()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QCOMPARE(LoudnessMeter().measureFile(file).error, MeterError::CannotOpen);
}

void LoudnessMeterTest::cancelStopsMeasuring() {
    const QString file = path("cancel.wav");
    QVERIFY(writeWave(file, sine(2, 8000, 2.0, -10.0), SF_FORMAT_PCM_16));
    // The flag is set before the call, so measuring must report Cancelled rather than a result.
    const std::atomic<bool> cancel{true};
    QCOMPARE(LoudnessMeter().measureFile(file, &cancel).error, MeterError::Cancelled);
}

void LoudnessMeterTest::anEstimateIsTheFirstSecondsWithoutTheTruePeak_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("loudSeconds");
    QTest::addColumn<double>("quietSeconds");  // -40 dBFS after the loud part
    QTest::newRow("3 s of stereo noise") << 2 << 3.0 << 0.0;
    QTest::newRow("a 0.2 s mono click") << 1 << 0.2 << 0.0;
    QTest::newRow("10 s loud, then 10 s quiet") << 1 << 10.0 << 10.0;
    QTest::newRow("4 s loud, then 30 s quiet") << 2 << 4.0 << 30.0;
}

// An estimate is the whole measure of the sound's first kEstimateSeconds, with the sample peak
// standing for the true peak.
void LoudnessMeterTest::anEstimateIsTheFirstSecondsWithoutTheTruePeak() {
    QFETCH(int, channels);
    QFETCH(double, loudSeconds);
    QFETCH(double, quietSeconds);
    // Loud noise at -12 dBFS comes first, then an optional tail; zero quiet seconds appends
    // nothing.
    Sound sound = pinkNoise(channels, 48000, loudSeconds, -12.0);
    const Sound quiet = pinkNoise(channels, 48000, quietSeconds, -40.0);
    sound.samples.insert(sound.samples.end(), quiet.samples.begin(), quiet.samples.end());
    const QString file = path("estimated.wav");
    QVERIFY(writeWave(file, sound, SF_FORMAT_FLOAT));
    Sound head = sound;
    // The head is the first kEstimateSeconds of the sound, or all of it if shorter. Measured as a
    // file of its own, it is what the estimate must equal.
    head.samples.resize(std::min(head.samples.size(),
                                 static_cast<std::size_t>(kEstimateSeconds * 48000 * channels)));
    const QString headFile = path("head.wav");
    QVERIFY(writeWave(headFile, head, SF_FORMAT_FLOAT));

    // nullptr passes no cancel flag.
    const MeterResult estimate = LoudnessMeter().measureFile(file, nullptr, MeterScope::Estimate);
    const MeterResult whole = LoudnessMeter().measureFile(file);
    const MeterResult ofHead = LoudnessMeter().measureFile(headFile);
    QVERIFY(estimate.ok() && whole.ok() && ofHead.ok());
    const Loudness& e = estimate.loudness;
    QCOMPARE(e.seconds, ofHead.loudness.seconds);
    QCOMPARE(e.integratedLufs, ofHead.loudness.integratedLufs);
    QCOMPARE(e.wholeLufs, ofHead.loudness.wholeLufs);
    QCOMPARE(e.samplePeakDbfs, ofHead.loudness.samplePeakDbfs);
    // An estimate reports the sample peak in place of a true peak.
    QCOMPARE(e.truePeakDbtp, e.samplePeakDbfs);
    QVERIFY(whole.loudness.truePeakDbtp >= whole.loudness.samplePeakDbfs);
    // Past the estimate's reach it differs from the whole sound; within it, only in the peak.
    if (sound.frames() > head.frames())
        QVERIFY(e.wholeLufs > whole.loudness.wholeLufs + 1.0);
    else
        QCOMPARE(e.integratedLufs, whole.loudness.integratedLufs);
}

QTEST_GUILESS_MAIN(LoudnessMeterTest)
#include "loudness_meter_test.moc"
