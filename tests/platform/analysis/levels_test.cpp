#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"
#include "platform/analysis/scope_trace.h"
#include "platform/analysis/spectrogram_column.h"
#include "platform/analysis/spectrum_bars.h"

namespace {

std::vector<float> sine(int n, double cyclesPerSample, double amplitude, double phase = 0.0) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * i + phase));
    return s;
}

float powerOfDb(double dB) {
    return static_cast<float>(std::pow(10.0, dB / 10.0));
}

}  // namespace

class LevelsTest : public QObject {
    Q_OBJECT
private slots:
    void fftLengthIsANearbyPowerOfTwo_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("given");
        QTest::newRow("negative") << -512 << 8;
        QTest::newRow("zero") << 0 << 8;
        QTest::newRow("4 below range") << 4 << 8;
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("12 tie goes up") << 12 << 16;
        QTest::newRow("300") << 300 << 256;
        QTest::newRow("512") << 512 << 512;
        QTest::newRow("700") << 700 << 512;
        QTest::newRow("800") << 800 << 1024;
        QTest::newRow("16384") << 16384 << 16384;
        QTest::newRow("32768 above range") << 32768 << 16384;
        QTest::newRow("int max") << 2147483647 << 16384;
    }
    void fftLengthIsANearbyPowerOfTwo() {
        QFETCH(int, asked);
        QFETCH(int, given);
        QCOMPARE(analysis::clampFftLength(asked), given);
    }

    void levelMapping_data() {
        QTest::addColumn<bool>("logAmplitude");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("sensitivity");
        QTest::addColumn<double>("dB");
        QTest::addColumn<int>("level");
        // Log: sensitivity..0 dB spans the palette; scale 30 is no gain.
        QTest::newRow("log top") << true << 30 << -90 << 0.0 << 255;
        QTest::newRow("log middle") << true << 30 << -90 << -45.0 << 127;
        QTest::newRow("log at floor") << true << 30 << -90 << -89.9 << 0;
        QTest::newRow("log below floor") << true << 30 << -90 << -120.0 << 0;
        QTest::newRow("log 300 is +20 dB") << true << 300 << -60 << -50.0 << 127;
        QTest::newRow("log scale 0 is dark") << true << 0 << -90 << 0.0 << 0;
        // Linear: magnitude times scale; full at 1/scale.
        QTest::newRow("linear saturates") << false << 30 << -90 << -20.0 << 255;
        QTest::newRow("linear 1/60") << false << 30 << -90 << -35.563 << 127;
        QTest::newRow("linear gated") << false << 1000 << -40 << -45.0 << 0;
        QTest::newRow("linear scale 0") << false << 0 << -90 << 0.0 << 0;
    }
    void levelMapping() {
        QFETCH(bool, logAmplitude);
        QFETCH(int, scale);
        QFETCH(int, sensitivity);
        QFETCH(double, dB);
        QFETCH(int, level);
        analysis::SpectrogramColumn c;
        c.setMapping({scale, sensitivity, logAmplitude});
        QVERIFY2(std::abs(c.levelOf(powerOfDb(dB)) - level) <= 1,
                 qPrintable(QString::number(c.levelOf(powerOfDb(dB)))));
    }

    void columnPutsASineInItsRow_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("bin");
        QTest::newRow("more bins than rows") << 2048 << 200 << 300;
        QTest::newRow("about one bin a row") << 512 << 231 << 64;
        QTest::newRow("more rows than bins") << 16 << 100 << 3;
        QTest::newRow("one or two rows a bin") << 256 << 222 << 40;
    }
    void columnPutsASineInItsRow() {
        QFETCH(int, length);
        QFETCH(int, rows);
        QFETCH(int, bin);
        analysis::SpectrogramColumn c;
        c.configure(length, rows);
        c.setMapping({30, -90, true});
        const auto s = sine(length, static_cast<double>(bin) / length, 1.0);
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(rows) + 1, 77);
        c.compute(s.data(), levels.data());
        QCOMPARE(levels.back(), std::uint8_t{77});  // nothing past the last row
        levels.pop_back();
        const double binRow = static_cast<double>(bin) / (length / 2) * rows;
        const auto top = std::max_element(levels.begin(), levels.end());
        QCOMPARE(*top, std::uint8_t{255});
        const int rowsPerBin = std::max(1, rows / (length / 2));
        QVERIFY(std::fabs((top - levels.begin()) - binRow) <= rowsPerBin + 1);
        // Far from the sine the column is at the floor.
        for (int r = 0; r < rows; ++r) {
            if (std::fabs(r - binRow) > 4 * rowsPerBin + 3)
                QVERIFY2(levels[static_cast<std::size_t>(r)] < 10, qPrintable(QString::number(r)));
        }
    }

    // The passes that write colours put the colour of each row's level (as the pass that
    // writes levels gives it) in that row's pixel, and touch nothing outside the column. Two
    // neighbours written together show what each shows alone, the left one first, whether
    // the pair's address is aligned to eight bytes or not; the last levels are then the
    // right one's. A column kept for a neighbour that never came is written alone as
    // compute() writes it.
    void columnColoursMatchItsLevels_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("together");
        QTest::addColumn<int>("width");
        // Alone in the middle of lines of 3 pixels; together in columns 1 and 2 of lines of 4
        // and of 5, so that with odd lines every other line's pair is off eight bytes.
        const std::pair<bool, int> ways[] = {{false, 3}, {true, 4}, {true, 5}};
        for (const auto& [together, width] : ways) {
            const auto row = [together = together, width = width](const char* name) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1, %2, lines of %3")
                                                     .arg(name)
                                                     .arg(together ? "a pair" : "alone")
                                                     .arg(width)));
            };
            *row("two to five bins a row") << 2048 << 222 << together << width;
            *row("one or two bins a row") << 512 << 222 << together << width;
            *row("one or two rows a bin") << 256 << 222 << together << width;
            *row("many rows a bin") << 16 << 100 << together << width;
            *row("a single row") << 64 << 1 << together << width;
        }
    }
    void columnColoursMatchItsLevels() {
        QFETCH(int, length);
        QFETCH(int, rows);
        QFETCH(bool, together);
        QFETCH(int, width);
        analysis::SpectrogramColumn c;
        c.configure(length, rows);
        c.setMapping({30, -90, true});
        // Left: a chirp-like mix, so that neighbouring rows differ. Right: a high tone over a
        // quieter low one.
        std::vector<float> left = sine(length, 0.013, 0.4);
        const auto t = sine(length, 0.31, 0.05, 1.0);
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i] += t[i] * static_cast<float>(i % 7) / 7;
        auto right = sine(length, 0.37, 0.4);
        const auto low = sine(length, 0.05, 0.01);
        for (std::size_t i = 0; i < right.size(); ++i) right[i] += low[i];
        std::vector<std::uint8_t> leftLevels(static_cast<std::size_t>(rows));
        std::vector<std::uint8_t> rightLevels(static_cast<std::size_t>(rows));
        c.compute(left.data(), leftLevels.data());
        c.compute(right.data(), rightLevels.data());
        QVERIFY(rows == 1 || leftLevels != rightLevels);

        // Column 1 (and 2) of lines `width` pixels long, the bottom row last as in an image,
        // the image's first pixel off eight bytes; everything else keeps its guard value.
        constexpr std::uint32_t kGuard = 0x12345678u;
        std::vector<std::uint32_t> image(static_cast<std::size_t>(rows * width) + 1, kGuard);
        std::uint32_t* const origin = image.data() + 1;
        const analysis::ColumnPixels column1{origin + (rows - 1) * width + 1, -width};
        const auto& palette = analysis::builtinPalette(4);
        c.setPalette(palette);
        if (together) {
            c.computeKeys(left.data());
            c.computeRightOf(right.data(), column1);
        } else {
            c.compute(left.data(), column1);
        }
        const int lastWritten = together ? 2 : 1;
        for (int r = 0; r < rows; ++r) {
            const std::uint32_t* line = origin + (rows - 1 - r) * width;
            QCOMPARE(line[1], palette[leftLevels[static_cast<std::size_t>(r)]]);
            if (together) QCOMPARE(line[2], palette[rightLevels[static_cast<std::size_t>(r)]]);
            for (int x = 0; x < width; ++x)
                if (x < 1 || x > lastWritten) QCOMPARE(line[x], kGuard);
        }
        QCOMPARE(image.front(), kGuard);
        std::vector<std::uint8_t> last(static_cast<std::size_t>(rows));
        c.lastLevels(last.data(), rows);
        QCOMPARE(last, together ? rightLevels : leftLevels);

        std::vector<std::uint32_t> alone(static_cast<std::size_t>(rows), kGuard);
        c.computeKeys(left.data());
        c.writeLast({alone.data(), 1});
        for (int r = 0; r < rows; ++r)
            QCOMPARE(alone[static_cast<std::size_t>(r)],
                     palette[leftLevels[static_cast<std::size_t>(r)]]);
    }

    // Past the finite powers the level is the loudest the mapping gives, whatever the sign
    // of a NaN.
    void levelsPastTheFiniteRangeAreTheLoudest_data() {
        QTest::addColumn<bool>("logAmplitude");
        QTest::addColumn<int>("scale");
        QTest::newRow("log") << true << 30;
        QTest::newRow("linear") << false << 30;
        QTest::newRow("scale 0: all dark") << true << 0;
    }
    void levelsPastTheFiniteRangeAreTheLoudest() {
        QFETCH(bool, logAmplitude);
        QFETCH(int, scale);
        analysis::SpectrogramColumn c;
        c.setMapping({scale, -90, logAmplitude});
        const std::uint8_t loudest = c.levelOf(std::numeric_limits<float>::max());
        QCOMPARE(loudest, static_cast<std::uint8_t>(scale > 0 ? 255 : 0));
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QCOMPARE(c.levelOf(std::numeric_limits<float>::infinity()), loudest);
        QCOMPARE(c.levelOf(nan), loudest);
        QCOMPARE(c.levelOf(-nan), loudest);
    }

    // After a column of colours the column still gives the levels that column had, through
    // later changes of mapping, palette, transform length or rows; levels asked for a row
    // count other than that column's, or before any column, are all zero.
    void lastLevelsAreThoseOfTheLastColumn_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("askedRows");
        QTest::addColumn<bool>("zeros");
        for (int length : {256, 2048}) {
            const auto row = [length](const char* name) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(length).arg(name)));
            };
            *row("nothing") << length << "" << 222 << false;
            *row("mapping") << length << "mapping" << 222 << false;
            *row("palette") << length << "palette" << 222 << false;
            *row("length") << length << "length" << 222 << false;
            *row("mapping, then length") << length << "mapping length" << 222 << false;
            *row("row count, asked for the column's") << length << "rows" << 222 << false;
            *row("row count, asked for the new one") << length << "rows" << 100 << true;
            *row("asked for another row count") << length << "" << 221 << true;
        }
    }
    void lastLevelsAreThoseOfTheLastColumn() {
        QFETCH(int, length);
        QFETCH(QString, change);
        QFETCH(int, askedRows);
        QFETCH(bool, zeros);
        constexpr int kRows = 222;
        const analysis::LevelMapping mapping{30, -90, true};
        analysis::SpectrogramColumn c;
        c.configure(length, kRows);
        c.setMapping(mapping);
        const auto s = sine(length, 0.1, 0.3);
        std::vector<std::uint8_t> shown(kRows);
        c.compute(s.data(), shown.data());
        std::vector<std::uint32_t> pixels(kRows);
        c.setPalette(analysis::builtinPalette(3));
        c.compute(s.data(), {pixels.data(), 1});

        if (change.contains("mapping")) {
            // A mapping under which the same column reads differently.
            const analysis::LevelMapping other{300, -40, false};
            analysis::SpectrogramColumn d;
            d.configure(length, kRows);
            d.setMapping(other);
            std::vector<std::uint8_t> underOther(kRows);
            d.compute(s.data(), underOther.data());
            QVERIFY(underOther != shown);
            c.setMapping(other);
        }
        if (change.contains("palette")) c.setPalette(analysis::builtinPalette(5));
        if (change.contains("length")) c.configure(length * 2, kRows);
        if (change.contains("rows")) c.configure(length, 100);

        std::vector<std::uint8_t> last(static_cast<std::size_t>(askedRows) + 1, 77);
        c.lastLevels(last.data(), askedRows);
        QCOMPARE(last.back(), std::uint8_t{77});  // nothing past the rows asked for
        last.pop_back();
        if (zeros) {
            QVERIFY(std::all_of(last.begin(), last.end(), [](std::uint8_t l) { return l == 0; }));
        } else {
            QCOMPARE(last, shown);
        }
    }

    void lastLevelsBeforeAnyColumnAreZero() {
        analysis::SpectrogramColumn c;
        c.configure(256, 50);
        c.setMapping({30, -90, true});
        c.configure(512, 50);
        std::vector<std::uint8_t> last(50, 9);
        c.lastLevels(last.data(), 50);
        QCOMPARE(last, std::vector<std::uint8_t>(50, 0));
    }

    // Colours follow the palette given last, whether it or the mapping changed last.
    void coloursFollowThePalette() {
        analysis::SpectrogramColumn c;
        c.configure(512, 120);
        const auto s = sine(512, 0.2, 0.5);
        std::vector<std::uint8_t> levels(120);
        std::vector<std::uint32_t> pixels(120);
        for (int index : {0, 4}) {
            for (const analysis::LevelMapping& m :
                 {analysis::LevelMapping{30, -90, true}, analysis::LevelMapping{60, -50, false}}) {
                c.setPalette(analysis::builtinPalette(index));
                c.setMapping(m);
                c.compute(s.data(), levels.data());
                c.compute(s.data(), {pixels.data(), 1});
                for (std::size_t r = 0; r < levels.size(); ++r)
                    QCOMPARE(pixels[r], analysis::builtinPalette(index)[levels[r]]);
                c.setPalette(analysis::builtinPalette(index + 1));
                c.compute(s.data(), {pixels.data(), 1});
                for (std::size_t r = 0; r < levels.size(); ++r)
                    QCOMPARE(pixels[r], analysis::builtinPalette(index + 1)[levels[r]]);
            }
        }
    }

    void spectrumBarsStepUpAndDecay() {
        analysis::SpectrumBars bars;  // 256 points, gain 3, decay 8, 20 dB a division
        const int rate = 22050;
        const auto tone = sine(256 * 4, 20.0 / 256, 0.5);
        bars.process(tone, rate);
        const auto peak = std::max_element(bars.levels().begin(), bars.levels().end());
        QCOMPARE(peak - bars.levels().begin(), 19);  // bar b shows bin b + 1
        // -6 dB plus 3 dB gain on an 80 dB scale.
        QVERIFY(std::fabs(*peak - (80.0f - 3.02f) / 80.0f) < 0.01f);
        // Silence: the bar falls 1/8 of the height per 1/20 s, so after 0.1 s it has lost 1/4.
        const std::vector<float> silence(rate / 10, 0.0f);
        const float before = bars.levels()[19];
        bars.process(silence, rate);
        QVERIFY(std::fabs(bars.levels()[19] - (before - 0.25f)) < 0.01f);
        bars.process(std::vector<float>(rate, 0.0f), rate);
        QCOMPARE(bars.levels()[19], 0.0f);
        // A louder block raises the bar at once.
        bars.process(tone, rate);
        QVERIFY(std::fabs(bars.levels()[19] - before) < 0.01f);
    }

    void spectrumBarsIgnoreNothingOddInput_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rate");
        QTest::newRow("empty") << 0 << 22050;
        QTest::newRow("rate 0") << 1000 << 0;
        QTest::newRow("huge") << 5'000'000 << 44100;
        QTest::newRow("less than a block") << 100 << 8000;
    }
    void spectrumBarsIgnoreNothingOddInput() {
        QFETCH(int, count);
        QFETCH(int, rate);
        analysis::SpectrumBars bars;
        const auto s = sine(count, 0.1, 0.9);
        bars.process(s, rate);
        for (float l : bars.levels()) QVERIFY(l >= 0.0f && l <= 1.0f);
    }

    void triggerHoldsAPeriodicSignalStill() {
        analysis::ScopeTrace trace(4096);
        std::vector<float> a(128), b(128);
        // The same tone pushed in pieces of different lengths: each triggered view starts
        // at a rising zero crossing, so consecutive views agree.
        const auto tone = sine(4000, 1.0 / 50.0, 0.8, 1.0);
        trace.push(std::span<const float>(tone).first(1234));
        QVERIFY(trace.triggered(a));
        trace.push(std::span<const float>(tone).subspan(1234, 777));
        QVERIFY(trace.triggered(b));
        QVERIFY(a[0] >= 0.0f && a[0] < 0.2f);
        for (std::size_t i = 0; i < a.size(); ++i) QVERIFY(std::fabs(a[i] - b[i]) < 1e-3f);
    }

    void triggerFallsBackOnSilenceOrShortHistory() {
        analysis::ScopeTrace trace(1024);
        std::vector<float> out(64, 5.0f);
        QVERIFY(!trace.triggered(out));  // nothing yet: zeros
        QVERIFY(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
        const std::vector<float> dc(500, 0.3f);
        trace.push(dc);
        QVERIFY(!trace.triggered(out));
        QVERIFY(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.3f; }));
    }

    void latestKeepsTheNewestAcrossTheWrap() {
        analysis::ScopeTrace trace(16);
        std::vector<float> ramp(40);
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
        trace.push(ramp);
        std::vector<float> out(5);
        trace.latest(out);
        QCOMPARE(out, (std::vector<float>{35, 36, 37, 38, 39}));
        std::vector<float> more(20);
        trace.latest(more);  // longer than the history: the oldest part is zero
        QCOMPARE(more[3], 0.0f);
        QCOMPARE(more[4], 24.0f);
        QCOMPARE(more[19], 39.0f);
    }

    void envelopeKeepsPeaks() {
        std::vector<float> s(1000, 0.0f);
        s[501] = 0.9f;
        s[502] = -0.7f;
        std::vector<float> lo(10), hi(10);
        analysis::columnEnvelope(s, lo, hi);
        QCOMPARE(hi[5], 0.9f);
        QCOMPARE(lo[5], -0.7f);
        QCOMPARE(hi[4], 0.0f);
        // Fewer samples than columns: each column repeats the nearest sample.
        std::vector<float> lo2(8), hi2(8);
        analysis::columnEnvelope(std::span<const float>(s).subspan(500, 3), lo2, hi2);
        QCOMPARE(hi2[3], 0.9f);
        QCOMPARE(lo2[7], -0.7f);
    }
};

QTEST_APPLESS_MAIN(LevelsTest)
#include "levels_test.moc"
