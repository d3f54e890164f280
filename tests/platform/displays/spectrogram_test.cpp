/*
 * Tests the spectrogram display by feeding it generated tones and sweeps and reading back its plot
 * image. It checks where a sine's energy lands, how scrolling and the sweeping cursor place
 * columns, how Accelerate changes the column count, when the overflow signal fires, user palettes,
 * embossing, the axis rate and odd inputs. Two tests rebuild the expected picture without the
 * display, by driving an analysis::SpectrogramColumn and a SpectrogramCanvas directly, and require
 * pixel-identical images. One does this for settings changed between stretches of input, the other
 * for ColumnWriter batching.
 */
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/analysis/palette.h"
#include "platform/analysis/spectrogram_column.h"
#include "platform/displays/column_writer.h"
#include "platform/displays/spectrogram_canvas.h"
#include "platform/displays/spectrogram_display.h"

namespace {

// The display's start sample rate, and the rate every helper assumes unless given another.
constexpr int kRate = 22050;

// Sample i is amplitude·sin(2π·hz·i/rate), starting at phase zero. Amplitudes above 1 give samples
// past full scale, which the overflow tests rely on.
std::vector<float> tone(std::size_t count, double hz, double amplitude, int rate = kRate) {
    std::vector<float> s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

// Average grey of each row over the columns [from, to).
std::vector<double> rowBrightness(const QImage& img, int from, int to) {
    std::vector<double> rows(static_cast<std::size_t>(img.height()), 0.0);
    for (int y = 0; y < img.height(); ++y) {
        double sum = 0;
        for (int x = from; x < to; ++x) sum += qGray(img.pixel(x, y));
        // max(1, …) keeps an empty column range from dividing by zero; such rows come out as 0.
        rows[static_cast<std::size_t>(y)] = sum / std::max(1, to - from);
    }
    return rows;
}

// A column counts as lit when any of its pixels has a grey above 100 out of 255.
bool columnIsLit(const QImage& img, int x) {
    for (int y = 0; y < img.height(); ++y)
        if (qGray(img.pixel(x, y)) > 100) return true;
    return false;
}

// Feeds in display-pump sized pieces.
void feedInTicks(SpectrogramDisplay& d, const std::vector<float>& s, int rate = kRate) {
    // Feeds pieces of 368 samples, with a shorter last one: 2048 samples go in as five pieces of
    // 368 and one of 208. Columns must therefore form across piece boundaries.
    const std::size_t tick = 368;
    for (std::size_t i = 0; i < s.size(); i += tick)
        d.feed(std::span<const float>(s).subspan(i, std::min(tick, s.size() - i)), rate);
}

// A stretch of signal and the settings in force while it is fed.
struct Stretch {
    int fftLength;
    int sensitivity;
    int paletteIndex;
    bool embossed;
    // Number of sweep samples fed while these settings hold.
    int samples;
};
using Stretches = std::vector<Stretch>;

// A sweep from 100 Hz up through most of the band, so that each column differs from the one
// before it and embossing has edges to shade.
std::vector<float> sweep(std::size_t count, std::size_t offset) {
    std::vector<float> s(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Time counts from the start of the whole sweep through offset. Stretches generated one
        // after another therefore continue one signal with no jump in phase.
        const double t = static_cast<double>(i + offset) / kRate;
        s[i] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * (100.0 + 2000.0 * t) * t));
    }
    return s;
}

// The picture a sweeping display draws for these stretches, made column by column through
// the levels: each column's levels from the analysis, its pixels (shaded against the
// previous column's levels when embossed) from the canvas.
QImage pictureThroughLevels(QSize widget, const Stretches& stretches) {
    SpectrogramCanvas canvas;
    canvas.setWidgetSize(widget);
    // One level per plot row.
    const int rows = canvas.plotRect().height();
    analysis::SpectrogramColumn column;
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(rows));
    std::vector<float> pending;
    std::size_t start = 0;  // of the next column in pending
    // Total samples generated so far, which is the offset for the next stretch's sweep.
    std::size_t fed = 0;
    // 0 matches no real length, so the first stretch always configures the column.
    int fftLength = 0;
    for (const Stretch& st : stretches) {
        if (st.fftLength != fftLength) {
            // A new length starts its columns afresh.
            fftLength = st.fftLength;
            column.configure(fftLength, rows);
            // Samples left over from the old length are dropped, and the first column at the new
            // length starts at this stretch's first sample.
            pending.clear();
            start = 0;
        }
        // Uses 30, the display's start amplitude scale, with the stretch's sensitivity, applied
        // before each stretch as the display test does.
        column.setMapping({30, st.sensitivity, true});
        const auto more = sweep(static_cast<std::size_t>(st.samples), fed);
        fed += more.size();
        pending.insert(pending.end(), more.begin(), more.end());
        const auto n = static_cast<std::size_t>(fftLength);
        // Columns step by half the length. With 512 and 5000 samples, starts run 0, 256, …, 4352,
        // giving 18 columns. The next column starts at 4608 once 512 samples are there, possibly
        // in the next stretch.
        for (; start + n <= pending.size(); start += n / 2) {
            column.compute(pending.data() + start, levels.data());
            // Palette and emboss come from the stretch in force when the column is written, not
            // from the one its first samples came from.
            canvas.writeColumn(levels.data(), analysis::builtinPalette(st.paletteIndex),
                               st.embossed);
        }
    }
    return canvas.visiblePlot();
}

}  // namespace

// Lets Stretches be the type of a QTest data column.
Q_DECLARE_METATYPE(Stretches)

class SpectrogramTest : public QObject {
    Q_OBJECT
private slots:
    void sineShowsOneBrightRowAtItsFrequency_data() {
        QTest::addColumn<double>("hz");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<bool>("logAmplitude");
        QTest::addColumn<bool>("drawScale");
        // 2756.25 Hz is 64·22050/512, exactly the centre of bin 64 of the 512-point transform.
        QTest::newRow("2756 Hz scroll linear") << 2756.25 << true << false << false;
        QTest::newRow("1000 Hz sweep linear") << 1000.0 << false << false << true;
        QTest::newRow("7000 Hz scroll log") << 7000.0 << true << true << true;
        QTest::newRow("300 Hz sweep log") << 300.0 << false << true << false;
    }
    void sineShowsOneBrightRowAtItsFrequency() {
        QFETCH(double, hz);
        QFETCH(bool, scroll);
        QFETCH(bool, logAmplitude);
        QFETCH(bool, drawScale);
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::Scroll, scroll);
        d.setOption(DisplayOption::DrawScale, drawScale);
        d.setOption(DisplayOption::LogAmplitude, logAmplitude);
        // On the log scale the floor is raised so the window's skirts fall below it.
        d.setSensitivity(logAmplitude ? -50 : -90);
        d.setPaletteIndex(2);                  // black to white: brightness follows level
        d.feed(tone(kRate, hz, 0.25), kRate);  // one second: 85 columns
        const QImage img = d.plotImage();
        const int w = img.width();
        // Scrolling puts the newest columns at the right and sweeping starts at the left, so the
        // 50-column window is taken from whichever end holds the 85 columns.
        const int from = scroll ? w - 60 : 10;
        const auto rows = rowBrightness(img, from, from + 50);
        const auto brightest =
            static_cast<int>(std::max_element(rows.begin(), rows.end()) - rows.begin());
        const int h = img.height();
        // Row 0 is half the rate and the bottom row is 0 Hz. For 2756.25 Hz on a 231-row plot this
        // gives 230 − 0.25·231 = 172.25.
        const double expectedRow = (h - 1) - hz / (kRate / 2.0) * h;
        QVERIFY2(std::fabs(brightest - expectedRow) <= 1.5,
                 qPrintable(QStringLiteral("row %1, expected %2").arg(brightest).arg(expectedRow)));
        // The peak row must be bright and every row more than 3 away must be dark, so wide skirts
        // or stray lines fail.
        QVERIFY(rows[static_cast<std::size_t>(brightest)] > 150);
        for (int y = 0; y < h; ++y) {
            if (std::abs(y - brightest) > 3)
                QVERIFY2(rows[static_cast<std::size_t>(y)] < 40, qPrintable(QString::number(y)));
        }
    }

    void scrollKeepsTheNewestAtTheRight() {
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::Scroll, true);
        d.setPaletteIndex(2);
        feedInTicks(d, tone(2048, 3000.0, 0.5));  // 7 columns of tone
        QImage img = d.plotImage();
        const int w = img.width();
        QVERIFY(columnIsLit(img, w - 1));
        // Only seven columns have been drawn, so the column 11 places left of the newest is still
        // blank.
        QVERIFY(!columnIsLit(img, w - 12));
        QVERIFY(!columnIsLit(img, 0));
        // The cursor counts written columns in scroll mode as well.
        QCOMPARE(d.sweepPosition(), 7);
        // Silence after it pushes the tone to the left.
        feedInTicks(d, std::vector<float>(256 * 20, 0.0f));
        img = d.plotImage();
        QVERIFY(!columnIsLit(img, w - 1));
        QVERIFY(columnIsLit(img, w - 22));
    }

    void sweepWritesAtACursorThatWraps() {
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::Scroll, false);
        d.setPaletteIndex(2);
        feedInTicks(d, tone(2048, 3000.0, 0.5));
        QImage img = d.plotImage();
        const int w = img.width();
        QCOMPARE(d.sweepPosition(), 7);
        QVERIFY(columnIsLit(img, 1));
        QVERIFY(columnIsLit(img, 6));
        // Sweeping wrote columns 0..6 from the left; column 12 and the right edge are still blank.
        QVERIFY(!columnIsLit(img, 12));
        QVERIFY(!columnIsLit(img, w - 1));
        // Enough silence to wrap round: the cursor comes back to the start and clears it.
        feedInTicks(d, std::vector<float>(static_cast<std::size_t>(256 * w), 0.0f));
        QCOMPARE(d.sweepPosition(), 7);
        img = d.plotImage();
        QVERIFY(!columnIsLit(img, 3));
    }

    void accelerateHalvesTheColumns_data() {
        QTest::addColumn<bool>("accelerate");
        QTest::addColumn<int>("columns");
        // 4096 samples with 512-point windows: a step of 256 gives (4096−512)/256 + 1 = 15
        // columns, and a step of 512 gives 8.
        QTest::newRow("off: half-overlapping columns") << false << 15;
        QTest::newRow("on: no overlap") << true << 8;
    }
    void accelerateHalvesTheColumns() {
        QFETCH(bool, accelerate);
        QFETCH(int, columns);
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::Accelerate, accelerate);
        feedInTicks(d, tone(512 * 8, 1000.0, 0.5));
        QCOMPARE(d.sweepPosition(), columns);
    }

    void overflow_data() {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<int>("emitted");
        std::vector<float> quiet = tone(4096, 440.0, 0.5);
        std::vector<float> loudButClean = tone(4096, 440.0, 0.999);
        std::vector<float> onePositive = quiet;
        onePositive[1000] = 1.0f;
        std::vector<float> oneNegative = quiet;
        oneNegative[3000] = -1.0f;
        std::vector<float> atFullScale = quiet;
        // The largest 16-bit sample as a float must already count as overflow, while 0.999 must
        // not.
        atFullScale[5] = 32767.0f / 32768.0f;
        std::vector<float> hardClipped = tone(4096, 440.0, 2.0);
        QTest::newRow("quiet") << quiet << 0;
        QTest::newRow("loud, not clipped") << loudButClean << 0;
        QTest::newRow("one sample at +1") << onePositive << 1;
        QTest::newRow("one sample at -1") << oneNegative << 1;
        QTest::newRow("16-bit full scale") << atFullScale << 1;
        // A signal past full scale on many samples still emits once, so the signal reports a feed,
        // not each sample.
        QTest::newRow("clipped throughout: once per feed") << hardClipped << 1;
        QTest::newRow("empty") << std::vector<float>{} << 0;
    }
    void overflow() {
        QFETCH(std::vector<float>, samples);
        QFETCH(int, emitted);
        SpectrogramDisplay d;
        QSignalSpy spy(&d, &SpectrogramDisplay::overflow);
        d.feed(samples, kRate);
        QCOMPARE(spy.count(), emitted);
    }

    void userPaletteDrawsUntilTheIndexIsSetAgain() {
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::Scroll, true);
        d.setOption(DisplayOption::LogAmplitude, true);
        // A palette of two entries: dark blue below half level, orange above.
        const std::vector<std::uint8_t> block = {0x00, 0x03, 0x02, 0x00, 0, 0,
                                                 90,   0,    255,  128,  0, 0};
        d.setUserPalette(block);
        QVERIFY(d.userPaletteActive());
        // paletteIndex keeps its start value of 1 while the user palette is in use.
        QCOMPARE(d.paletteIndex(), 1);
        d.feed(tone(8192, 2000.0, 0.5), kRate);
        QImage img = d.plotImage();
        const int w = img.width();
        const QRgb blue = qRgb(0, 0, 90), orange = qRgb(255, 128, 0);
        bool sawOrange = false;
        for (int y = 0; y < img.height(); ++y) {
            // Alpha is forced to opaque so that only the colour counts in the comparison.
            const QRgb c = img.pixel(w - 1, y) | 0xff000000u;
            QVERIFY(c == blue || c == orange);
            sawOrange = sawOrange || c == orange;
        }
        QVERIFY(sawOrange);
        // Setting an index drops the user palette.
        d.setPaletteIndex(2);
        QVERIFY(!d.userPaletteActive());
        d.feed(tone(1024, 2000.0, 0.5), kRate);
        img = d.plotImage();
        const QRgb c = img.pixel(w - 1, 0) | 0xff000000u;
        // The top row is half the sample rate, far above the 2 kHz tone, so palette 2 shows it
        // black.
        QCOMPARE(c, qRgb(0, 0, 0));
    }

    void badUserPaletteChangesNothing() {
        SpectrogramDisplay d;
        // An empty block is refused, and no user palette becomes active.
        d.setUserPalette({});
        QVERIFY(!d.userPaletteActive());
    }

    void embossShadesTheEdges() {
        QImage plain, embossed;
        for (bool on : {false, true}) {
            SpectrogramDisplay d;
            d.resize(617, 241);
            d.setOption(DisplayOption::Scroll, false);
            d.setPaletteIndex(2);
            d.setOption(DisplayOption::LogAmplitude, true);
            d.setOption(DisplayOption::Embossed, on);
            d.feed(tone(8192, 2000.0, 0.5), kRate);
            (on ? embossed : plain) = d.plotImage();
        }
        // Only Embossed differs between the two runs, so any difference comes from the shading.
        QVERIFY(plain != embossed);
    }

    // Plain columns go straight from the transform to pixels, keeping no levels; an embossed
    // column after them must still shade against the levels the previous column showed,
    // whatever changed in between.
    void settingsChangedBetweenColumnsDrawAsThroughLevels_data() {
        QTest::addColumn<Stretches>("stretches");
        QTest::newRow("embossed after plain")
            << Stretches{{512, -90, 1, false, 5000}, {512, -90, 1, true, 3000}};
        QTest::newRow("embossed after plain and a sensitivity change")
            << Stretches{{512, -90, 1, false, 5000}, {512, -40, 1, true, 3000}};
        QTest::newRow("embossed after plain and a shorter transform")
            << Stretches{{512, -90, 1, false, 5000}, {256, -90, 1, true, 3000}};
        QTest::newRow("embossed after plain and a longer transform")
            << Stretches{{256, -60, 1, false, 5000}, {1024, -60, 1, true, 4000}};
        QTest::newRow("sensitivity and length changed with no column between") << Stretches{
            {512, -90, 1, false, 5000}, {512, -40, 1, false, 100}, {256, -40, 1, true, 3000}};
        QTest::newRow("plain between embossed") << Stretches{
            {512, -90, 1, true, 3000}, {512, -90, 1, false, 3000}, {512, -90, 1, true, 3000}};
        QTest::newRow("palette changed between plain columns")
            << Stretches{{256, -90, 1, false, 3000},
                         {256, -90, 2, false, 3000},
                         {256, -90, 6, true, 2000},
                         {256, -90, 0, false, 2000}};
    }
    void settingsChangedBetweenColumnsDrawAsThroughLevels() {
        QFETCH(Stretches, stretches);
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::Scroll, false);
        d.setOption(DisplayOption::LogAmplitude, true);
        std::size_t fed = 0;
        for (const Stretch& st : stretches) {
            d.setFftLength(st.fftLength);
            d.setSensitivity(st.sensitivity);
            d.setPaletteIndex(st.paletteIndex);
            d.setOption(DisplayOption::Embossed, st.embossed);
            d.feed(sweep(static_cast<std::size_t>(st.samples), fed), kRate);
            fed += static_cast<std::size_t>(st.samples);
        }
        // More than 20 columns must have been written, so that the comparison covers real drawing.
        QVERIFY(d.sweepPosition() > 20);
        // Pixel equality: whatever the display keeps between columns, it must draw exactly what
        // the reference draws from levels.
        QCOMPARE(d.plotImage(), pictureThroughLevels(d.size(), stretches));
    }

    // Columns through the writer, neighbours written together, make the picture that
    // columns written one at a time make: wherever a batch ends, across the wrap at the
    // right edge, on plots of odd and of even width.
    void writerDrawsAsColumnsOneAtATime_data() {
        QTest::addColumn<int>("widgetWidth");
        QTest::addColumn<int>("plotParity");
        QTest::addColumn<int>("batch");
        // Widgets 60 and 61 wide give plots of even and odd width, which the test confirms through
        // plotParity.
        for (int width : {60, 61})
            for (int batch : {1, 2, 3, 8})
                QTest::newRow(
                    qPrintable(QStringLiteral("widget %1, batches of %2").arg(width).arg(batch)))
                    << width << width % 2 << batch;
    }
    void writerDrawsAsColumnsOneAtATime() {
        QFETCH(int, widgetWidth);
        QFETCH(int, plotParity);
        QFETCH(int, batch);
        constexpr int kLength = 256;
        SpectrogramCanvas paired;
        SpectrogramCanvas single;
        analysis::SpectrogramColumn pairedColumn;
        analysis::SpectrogramColumn singleColumn;
        // Both canvases get the same size, so their plots and cursors line up.
        for (auto* c : {&paired, &single}) c->setWidgetSize(QSize(widgetWidth, 50));
        const int width = paired.plotRect().width();
        QCOMPARE(width % 2, plotParity);
        for (auto* c : {&pairedColumn, &singleColumn}) {
            c->configure(kLength, paired.plotRect().height());
            c->setMapping({30, -90, true});
            c->setPalette(analysis::builtinPalette(1));
        }
        // The writer computes columns into the paired canvas, while the single canvas is driven by
        // hand through nextColumn and columnWritten.
        ColumnWriter writer(pairedColumn, paired);
        // Two and a half times round, so that every column is written over at least once.
        const int columns = width * 5 / 2;
        // A plot 50 wide, for instance, gets 125 columns.
        for (int i = 0; i < columns; ++i) {
            // Column i starts 128 samples after column i−1 of the same sweep, so columns
            // half-overlap as in the display.
            const auto s = sweep(kLength, static_cast<std::size_t>(i) * kLength / 2);
            writer.add(s.data());
            // A batch closes after every batch columns. With batch 8 and 125 columns, the last 5
            // are closed only by the finish after the loop.
            if ((i + 1) % batch == 0) writer.finish();
            singleColumn.compute(s.data(), single.nextColumn());
            single.columnWritten();
        }
        writer.finish();
        // Both canvases must end with the cursor at the same place after wrapping.
        QCOMPARE(paired.cursor(), single.cursor());
        QCOMPARE(paired.visiblePlot(), single.visiblePlot());
    }

    void axisIsLabelledFromTheFedRate() {
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::DrawScale, true);
        // Before any feed, the axis uses the start rate.
        QCOMPARE(d.axisRate(), 22050);
        const QImage before = d.snapshot();
        d.feed(tone(1024, 1000.0, 0.1, 44100), 44100);
        QCOMPARE(d.axisRate(), 44100);
        QCOMPARE(d.sampleRate(), 22050);  // the setting keeps what was written
        // The labels changed: the axis strip left of the plot differs.
        const QImage after = d.snapshot();
        // The strip from x = 0 to the plot's left edge, over the full height, holds the frequency
        // labels.
        QVERIFY(before.copy(0, 0, d.plotRect().left(), 241) !=
                after.copy(0, 0, d.plotRect().left(), 241));
        // A feed with rate 0 leaves the axis on the last rate it was given.
        d.feed(tone(1024, 1000.0, 0.1), 0);  // no rate: keep the last one
        QCOMPARE(d.axisRate(), 44100);
    }

    void oddInputsDoNotCrash_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("fftLength");
        QTest::newRow("empty") << 0 << kRate << 512;
        QTest::newRow("rate 0") << 5000 << 0 << 512;
        QTest::newRow("negative rate") << 5000 << -1 << 512;
        QTest::newRow("one sample") << 1 << kRate << 8;
        QTest::newRow("huge feed") << 5'000'000 << 44100 << 512;
        QTest::newRow("longest transform") << 100'000 << 8000 << 16384;
        QTest::newRow("shortest transform") << 10'000 << 8000 << 8;
    }
    void oddInputsDoNotCrash() {
        QFETCH(int, count);
        QFETCH(int, rate);
        QFETCH(int, fftLength);
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setFftLength(fftLength);
        d.setOption(DisplayOption::Scroll, true);
        d.setOption(DisplayOption::DrawScale, true);
        std::vector<float> s = tone(static_cast<std::size_t>(count), 1234.0, 0.3);
        // A NaN in the middle of a feed must not break the analysis or the drawing.
        if (count > 10) s[10] = std::numeric_limits<float>::quiet_NaN();
        d.feed(s, rate);
        // Whatever the input, the cursor must stay inside the plot's width.
        QVERIFY(d.sweepPosition() >= 0 && d.sweepPosition() < d.plotRect().width());
        QVERIFY(!d.snapshot().isNull());
    }

    void tinyWidgetStillDraws() {
        SpectrogramDisplay d;
        // 3 by 3 is far smaller than the frame and axes need, yet both images must still exist.
        d.resize(3, 3);
        d.setOption(DisplayOption::DrawScale, true);
        d.feed(tone(4096, 1000.0, 0.5), kRate);
        QVERIFY(!d.plotImage().isNull());
        QVERIFY(!d.snapshot().isNull());
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(SpectrogramTest)
#include "spectrogram_test.moc"
