/*
 * Checks the settings of the spectrogram, oscilloscope and spectrum displays. It covers their
 * start values, how written integers are clamped or rounded before they read back, that halving
 * and doubling the transform length stops at its ends, that each on/off option reads back, and how
 * the frame and axes shape the plot. Each row of a table-driven test names a setting. The test
 * looks that name up in a map of setter and getter lambdas, which is built afresh over new
 * displays for every row, so no row sees another row's changes.
 */
#include <QTest>
#include <functional>

#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"

using Setter = std::function<void(int)>;
using Getter = std::function<int()>;

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Start values of a freshly built display of each kind. Every option starts off, so the
    // boolean test's first write of true shows a real change rather than a value that was already
    // there.
    void startSettings() {
        SpectrogramDisplay g;
        QCOMPARE(g.sampleRate(), 22050);
        QCOMPARE(g.fftLength(), 512);
        QCOMPARE(g.amplitudeScale(), 30);
        QCOMPARE(g.sensitivity(), -90);
        QCOMPARE(g.paletteIndex(), 1);
        QVERIFY(!g.option(DisplayOption::Accelerate) && !g.option(DisplayOption::DrawScale) &&
                !g.option(DisplayOption::Scroll) && !g.option(DisplayOption::LogAmplitude) &&
                !g.option(DisplayOption::Embossed) && !g.userPaletteActive());
        OscilloscopeDisplay o;
        QCOMPARE(o.fftLength(), 512);
        QVERIFY(!o.option(DisplayOption::Rolling));
        QVERIFY(!o.option(DisplayOption::Accelerate) && !o.option(DisplayOption::DrawScale) &&
                !o.option(DisplayOption::Scroll) && !o.isActive());
        SpectrumDisplay s;
        QCOMPARE(s.fftLength(), 256);
        QCOMPARE(s.gain(), 3);
        QCOMPARE(s.decay(), 8);
        QCOMPARE(s.verticalScale(), 20);
        QVERIFY(!s.option(DisplayOption::BarGaps));
        // There is one level per bar before anything is fed: 128 of them with the default
        // 256-point transform.
        QCOMPARE(s.barLevels().size(), std::size_t{128});
    }

    // Each integer setting: what is written and what reads back as in force.
    void integerSettings_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("inForce");
        // A local table keeps each case on one line, and the loop below turns it into test rows.
        // Transform lengths go to the nearest power of two within 8..16384, so 1000 becomes 1024,
        // 9 becomes 8, and 0 or 4 are raised to 8. Amplitude scale is held to 0..1000, sensitivity
        // to -90..-20 and the palette index to 0..7. A spectrogram rate of zero or below leaves
        // 22050 in force.
        const struct {
            const char* setting;
            int written;
            int inForce;
        } rows[] = {
            {"spectrogram fft", 256, 256},
            {"spectrogram fft", 4, 8},
            {"spectrogram fft", 4096, 4096},
            {"spectrogram fft", 32768, 16384},
            {"spectrogram fft", 1000, 1024},
            {"spectrogram fft", 0, 8},
            {"spectrogram amplitude", 20, 20},
            {"spectrogram amplitude", -1, 0},
            {"spectrogram amplitude", 1001, 1000},
            {"spectrogram amplitude", 0, 0},
            {"spectrogram sensitivity", -50, -50},
            {"spectrogram sensitivity", -91, -90},
            {"spectrogram sensitivity", -19, -20},
            {"spectrogram sensitivity", 0, -20},
            {"spectrogram palette", 7, 7},
            {"spectrogram palette", 8, 7},
            {"spectrogram palette", -1, 0},
            {"spectrogram rate", 44100, 44100},
            {"spectrogram rate", 0, 22050},
            {"spectrogram rate", -8000, 22050},
            {"scope fft", 1024, 1024},
            {"scope fft", 2, 8},
            {"scope fft", 100000, 16384},
            {"scope rate", 44100, 44100},
            {"spectrum fft", 512, 512},
            {"spectrum fft", 9, 8},
            {"spectrum gain", -6, -6},
            {"spectrum decay", 0, 0},
            {"spectrum decay", -3, 0},
            {"spectrum vertical scale", 10, 10},
            {"spectrum vertical scale", 0, 1},
            {"spectrum rate", 44100, 44100},
        };
        // Row names join the setting and the written value, so the same setting can appear in
        // several rows under distinct names.
        for (const auto& r : rows)
            QTest::addRow("%s %d", r.setting, r.written)
                << QString::fromLatin1(r.setting) << r.written << r.inForce;
    }
    void integerSettings() {
        QFETCH(QString, setting);
        QFETCH(int, written);
        QFETCH(int, inForce);
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        // The lambdas capture g, o and s by reference; the map lives in this scope alongside the
        // displays, so every call reaches a live object.
        const std::map<QString, std::pair<Setter, Getter>> access = {
            {"spectrogram fft", {[&](int v) { g.setFftLength(v); }, [&] { return g.fftLength(); }}},
            {"spectrogram amplitude",
             {[&](int v) { g.setAmplitudeScale(v); }, [&] { return g.amplitudeScale(); }}},
            {"spectrogram sensitivity",
             {[&](int v) { g.setSensitivity(v); }, [&] { return g.sensitivity(); }}},
            {"spectrogram palette",
             {[&](int v) { g.setPaletteIndex(v); }, [&] { return g.paletteIndex(); }}},
            {"spectrogram rate",
             {[&](int v) { g.setSampleRate(v); }, [&] { return g.sampleRate(); }}},
            {"scope fft", {[&](int v) { o.setFftLength(v); }, [&] { return o.fftLength(); }}},
            {"scope rate", {[&](int v) { o.setSampleRate(v); }, [&] { return o.sampleRate(); }}},
            {"spectrum fft", {[&](int v) { s.setFftLength(v); }, [&] { return s.fftLength(); }}},
            {"spectrum gain", {[&](int v) { s.setGain(v); }, [&] { return s.gain(); }}},
            {"spectrum decay", {[&](int v) { s.setDecay(v); }, [&] { return s.decay(); }}},
            {"spectrum vertical scale",
             {[&](int v) { s.setVerticalScale(v); }, [&] { return s.verticalScale(); }}},
            {"spectrum rate", {[&](int v) { s.setSampleRate(v); }, [&] { return s.sampleRate(); }}},
        };
        // at() throws for a name missing from the map, so a mistyped data row stops the test
        // instead of passing unchecked.
        const auto& [set, get] = access.at(setting);
        set(written);
        QCOMPARE(get(), inForce);
    }

    // Halving and doubling as the window's spinner does, from start to the ends and back.
    void fftLengthHalvesAndDoublesToTheEnds() {
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        // Starting from 512, each halving gives the next value down to 8. The last step writes 4,
        // which is raised back to the minimum of 8.
        for (int expected : {256, 128, 64, 32, 16, 8, 8}) {
            g.setFftLength(g.fftLength() / 2);
            o.setFftLength(o.fftLength() / 2);
            QCOMPARE(g.fftLength(), expected);
            QCOMPARE(o.fftLength(), expected);
        }
        // Doubling from 8 reaches 16384; the last step writes 32768 and stays at 16384.
        for (int expected : {16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 16384}) {
            g.setFftLength(g.fftLength() * 2);
            o.setFftLength(o.fftLength() * 2);
            QCOMPARE(g.fftLength(), expected);
            QCOMPARE(o.fftLength(), expected);
        }
    }

    void booleanSettingsReadBack_data() {
        QTest::addColumn<QString>("setting");
        for (const char* s :
             {"spectrogram drawScale", "spectrogram accelerate", "spectrogram scroll",
              "spectrogram logAmplitude", "spectrogram embossed", "scope drawScale",
              "scope accelerate", "scope scroll", "scope rolling", "spectrum barGaps"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    // Writes true and then false, reading back after each, so an option that ignores its setter or
    // sticks at one value fails.
    void booleanSettingsReadBack() {
        QFETCH(QString, setting);
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        using BoolSet = std::function<void(bool)>;
        using BoolGet = std::function<bool()>;
        const std::map<QString, std::pair<BoolSet, BoolGet>> access = {
            {"spectrogram drawScale",
             {[&](bool v) { g.setOption(DisplayOption::DrawScale, v); },
              [&] { return g.option(DisplayOption::DrawScale); }}},
            {"spectrogram accelerate",
             {[&](bool v) { g.setOption(DisplayOption::Accelerate, v); },
              [&] { return g.option(DisplayOption::Accelerate); }}},
            {"spectrogram scroll",
             {[&](bool v) { g.setOption(DisplayOption::Scroll, v); },
              [&] { return g.option(DisplayOption::Scroll); }}},
            {"spectrogram logAmplitude",
             {[&](bool v) { g.setOption(DisplayOption::LogAmplitude, v); },
              [&] { return g.option(DisplayOption::LogAmplitude); }}},
            {"spectrogram embossed",
             {[&](bool v) { g.setOption(DisplayOption::Embossed, v); },
              [&] { return g.option(DisplayOption::Embossed); }}},
            {"scope drawScale",
             {[&](bool v) { o.setOption(DisplayOption::DrawScale, v); },
              [&] { return o.option(DisplayOption::DrawScale); }}},
            {"scope accelerate",
             {[&](bool v) { o.setOption(DisplayOption::Accelerate, v); },
              [&] { return o.option(DisplayOption::Accelerate); }}},
            {"scope scroll",
             {[&](bool v) { o.setOption(DisplayOption::Scroll, v); },
              [&] { return o.option(DisplayOption::Scroll); }}},
            {"scope rolling",
             {[&](bool v) { o.setOption(DisplayOption::Rolling, v); },
              [&] { return o.option(DisplayOption::Rolling); }}},
            {"spectrum barGaps",
             {[&](bool v) { s.setOption(DisplayOption::BarGaps, v); },
              [&] { return s.option(DisplayOption::BarGaps); }}},
        };
        const auto& [set, get] = access.at(setting);
        set(true);
        QVERIFY(get());
        set(false);
        QVERIFY(!get());
    }

    // A 617 by 241 display leaves a 607 by 231 plot at (5, 5), which is five pixels of frame on
    // each side. With the scale on, the plot shrinks but keeps its right and top edges, so the
    // axes take room at the left and bottom.
    void drawScaleMakesRoomForTheAxes() {
        SpectrogramDisplay g;
        g.resize(617, 241);
        const QRect bare = g.plotRect();
        QCOMPARE(bare, QRect(5, 5, 607, 231));  // inside the bevels
        g.setOption(DisplayOption::DrawScale, true);
        QVERIFY(g.plotRect().width() < bare.width());
        QVERIFY(g.plotRect().height() < bare.height());
        QCOMPARE(g.plotRect().right(), bare.right());
        QCOMPARE(g.plotRect().top(), bare.top());
    }

    // Compares the grey at mirrored points in row 20 of a 617-wide snapshot. Columns 0 and 616 are
    // the outer bevel and columns 3 and 613 the inner one. The middle of the plot must stay near
    // black.
    void frameIsBevelled() {
        SpectrumDisplay s;
        s.resize(617, 57);
        const QImage img = s.snapshot();
        // Raised outside: light top-left, dark bottom-right; lowered inside: the reverse.
        const auto grey = [&](int x, int y) { return qGray(img.pixel(x, y)); };
        QVERIFY(grey(0, 20) > grey(616, 20));
        QVERIFY(grey(3, 20) < grey(613, 20));
        QVERIFY(grey(300, 28) < 40);  // dark plot
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because this Q_OBJECT class is declared
// in the .cpp file.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
