// Note names and the rule that names the strongest tone of a sound.
#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/analysis/note_names.h"
#include "platform/analysis/strongest_tone.h"

namespace {

// One sine component of a test signal: its frequency in Hz and its peak amplitude, always starting
// at phase zero.
struct Partial {
    double hz;
    double amplitude;
};

// The length is rate * seconds, truncated. The sum is not clamped, so loud partials plus noise can
// exceed 1.
std::vector<float> tones(int rate, double seconds, const std::vector<Partial>& partials,
                         double noise) {
    std::vector<float> s(static_cast<std::size_t>(rate * seconds), 0.0f);
    // A fixed seed and a linear congruential step make every run produce the same noise.
    unsigned seed = 777;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (const Partial& p : partials)
            v += p.amplitude * std::sin(2 * std::numbers::pi * p.hz * t);
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 keeps 24 bits, and dividing by 2^24 gives [0, 1). Subtracting 0.5 gives
        // uniform noise in [-noise/2, noise/2).
        v += noise * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
        s[i] = static_cast<float>(v);
    }
    return s;
}

}  // namespace

// The metatype declaration is needed so std::vector<Partial> can be a QTest column type.
Q_DECLARE_METATYPE(std::vector<Partial>)

class ToneTest : public QObject {
    Q_OBJECT
private slots:
    // cents is the offset from the nearest named note, from C0 to B8. An empty name means noteOf
    // must give no value. Worked: 445 / 440 gives 1200 * log2(1.01136), about 19.6, so 20. 20 Hz
    // against D#0 at about 19.45 Hz gives about 48.7, so 49. 16 Hz against C0 gives about -37.6,
    // so -38.
    void noteNames_data() {
        QTest::addColumn<double>("hz");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("cents");
        QTest::newRow("A4") << 440.0 << "A4" << 0;
        QTest::newRow("middle C") << 261.6256 << "C4" << 0;
        QTest::newRow("A4 a little sharp") << 445.0 << "A4" << 20;
        QTest::newRow("A4 a little flat") << 435.0 << "A4" << -20;
        // A quarter tone above A4 is exactly between A4 and A#4: the lower note, +50.
        QTest::newRow("between A4 and A#4") << 440.0 * std::pow(2.0, 0.5 / 12) << "A4" << 50;
        // At 0.51 of a semitone above A4, the nearer note is A#4, which lies 49 cents above the
        // tone.
        QTest::newRow("just past the middle") << 440.0 * std::pow(2.0, 0.51 / 12) << "A#4" << -49;
        QTest::newRow("whale moan") << 20.0 << "D#0" << 49;
        QTest::newRow("lowest named") << 16.3516 << "C0" << 0;
        QTest::newRow("just inside the bottom") << 16.0 << "C0" << -38;
        // 15.8 Hz is about 59 cents below C0, nearer the note under the named range, so it gets no
        // name.
        QTest::newRow("below the bottom") << 15.8 << "" << 0;
        QTest::newRow("highest named") << 7902.13 << "B8" << 0;
        QTest::newRow("above the top") << 8200.0 << "" << 0;
        QTest::newRow("bat call") << 40000.0 << "" << 0;
        QTest::newRow("nothing") << 0.0 << "" << 0;
        QTest::newRow("negative") << -440.0 << "" << 0;
        QTest::newRow("not a number") << std::nan("") << "" << 0;
    }
    void noteNames() {
        QFETCH(double, hz);
        QFETCH(QString, name);
        QFETCH(int, cents);
        const auto note = analysis::noteOf(hz);
        // A row with no name requires an empty result, and the body returns before any field is
        // read.
        if (name.isEmpty()) {
            QVERIFY(!note.has_value());
            return;
        }
        QVERIFY(note.has_value());
        QCOMPARE(QString::fromStdString(note->name), name);
        QCOMPARE(note->cents, cents);
    }

    // The rule judged block by block over half a second of each signal, at several rates: a
    // tone is found within a tenth of a bin's width, noise never names one.
    void strongestTone_data() {
        // The signal is half a second of the given partials plus noise, at this sample rate.
        QTest::addColumn<int>("rate");
        QTest::addColumn<std::vector<Partial>>("partials");
        QTest::addColumn<double>("noise");
        QTest::addColumn<double>("expected");  // 0: no tone
        QTest::newRow("sine 440 Hz at 22 kHz")
            << 22050 << std::vector<Partial>{{440, 0.5}} << 0.0 << 440.0;
        QTest::newRow("sine between bins at 44 kHz")
            << 44100 << std::vector<Partial>{{1234.5, 0.3}} << 0.0 << 1234.5;
        QTest::newRow("quiet sine at 8 kHz")
            << 8000 << std::vector<Partial>{{110, 0.01}} << 0.0 << 110.0;
        QTest::newRow("sine at 192 kHz")
            << 192000 << std::vector<Partial>{{15000, 0.5}} << 0.0 << 15000.0;
        QTest::newRow("sine over noise")
            << 22050 << std::vector<Partial>{{660, 0.3}} << 0.05 << 660.0;
        QTest::newRow("chord: the strongest")
            << 22050 << std::vector<Partial>{{261.63, 0.15}, {329.63, 0.4}, {392.0, 0.2}} << 0.0
            << 329.63;
        QTest::newRow("chord: its loud root")
            << 44100 << std::vector<Partial>{{220.0, 0.5}, {277.18, 0.2}, {329.63, 0.2}} << 0.0
            << 220.0;
        QTest::newRow("noise") << 22050 << std::vector<Partial>{} << 0.8 << 0.0;
        QTest::newRow("quiet noise at 48 kHz") << 48000 << std::vector<Partial>{} << 0.01 << 0.0;
        QTest::newRow("silence") << 22050 << std::vector<Partial>{} << 0.0 << 0.0;
        QTest::newRow("sine too quiet to hear")
            << 22050 << std::vector<Partial>{{440, 0.00001}} << 0.0 << 0.0;
    }
    void strongestTone() {
        QFETCH(int, rate);
        QFETCH(std::vector<Partial>, partials);
        QFETCH(double, noise);
        QFETCH(double, expected);
        const std::vector<float> s = tones(rate, 0.5, partials, noise);
        analysis::ToneFinder finder;
        // The signal is fed in pieces of rate / 60 samples. At 22050 that is 367 samples, with
        // bins about 10.77 Hz wide, so a tone must fall within about 1.08 Hz.
        const std::size_t tick = static_cast<std::size_t>(rate) / 60;
        const double binHz = static_cast<double>(rate) / analysis::ToneFinder::blockLength(rate);
        int judged = 0;
        for (std::size_t i = 0; i < s.size(); i += tick) {
            // The final piece is shorter when the length is not a multiple of tick.
            const auto piece = std::span<const float>(s).subspan(i, std::min(tick, s.size() - i));
            // feed returns true only when it has judged a block. Other pieces just accumulate.
            if (!finder.feed(piece, rate)) continue;
            ++judged;
            const auto& tone = finder.last();
            if (expected == 0.0) {
                QVERIFY2(!tone.has_value(), qPrintable(QString::number(tone->hz)));
            } else {
                QVERIFY(tone.has_value());
                QVERIFY2(std::fabs(tone->hz - expected) < 0.1 * binHz,
                         qPrintable(QStringLiteral("%1 Hz").arg(tone->hz)));
            }
        }
        // This guards against a finder that never completes a block: half a second must give at
        // least three judgements.
        QVERIFY(judged >= 3);
    }

    // The bins stay about 10 Hz wide whatever the rate.
    void blockLengthFollowsTheRate_data() {
        // Each length is the power of two that keeps rate / length near 10 Hz, for example 22050 /
        // 2048 at about 10.8 Hz.
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("length");
        QTest::newRow("8 kHz") << 8000 << 1024;
        QTest::newRow("22 kHz") << 22050 << 2048;
        QTest::newRow("44 kHz") << 44100 << 4096;
        QTest::newRow("96 kHz") << 96000 << 8192;
        QTest::newRow("192 kHz") << 192000 << 16384;
    }
    void blockLengthFollowsTheRate() {
        QFETCH(int, rate);
        QFETCH(int, length);
        QCOMPARE(analysis::ToneFinder::blockLength(rate), length);
    }
};

// As in the other tests, main runs without an application object, and moc output for the Q_OBJECT
// class is included here.
QTEST_APPLESS_MAIN(ToneTest)
#include "tone_test.moc"
