// Each display fed a known signal the way the display pump feeds it, compared pixel for pixel
// with the picture it drew when these checksums were taken. Drawing may get faster; what it
// shows must not change. A mismatch saves the picture drawn (and names it) so it can be
// looked at beside one drawn by an older build.
#include <QDir>
#include <QImage>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "support/picture_checksum.h"
#include "support/test_signals.h"

namespace {

// The three inputs a data row can pick; signalOf turns each into samples for a given rate and
// length.
enum class Signal { Chirp, Sine, Silence };

}  // namespace

// Lets Signal be a QTest column type and a QFETCH target; the macro has to sit at global scope, so
// the anonymous namespace is closed around it.
Q_DECLARE_METATYPE(Signal)

namespace {

// A rising exponential chirp from 100 Hz to 10 kHz over four seconds with a click every half
// second and a faint noise floor; a 1 kHz sine at half scale; nothing at all.
std::vector<float> signalOf(Signal kind, int rate, double seconds) {
    // The last argument stays 4.0 whatever `seconds` is, so the 1.3-second runs below get the
    // opening part of the same sweep, not a faster one.
    if (kind == Signal::Chirp) return chirpWithClicks(rate, seconds, 100.0, 10000.0, 4.0);
    // Zero-filled to rate × seconds samples, truncated: 44100 × 4.0 gives 176400. Silence is
    // returned as it stands.
    std::vector<float> s(static_cast<std::size_t>(rate * seconds), 0.0f);
    if (kind == Signal::Silence) return s;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Each sample's time comes from its index rather than a running phase, so no rounding
        // builds up over a long run; at 44.1 kHz one cycle spans 44.1 samples.
        const double t = static_cast<double>(i) / rate;
        s[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * t));
    }
    return s;
}

// The plot as painted into the widget (cursor and graticule included) and the plot image
// the display keeps; the frame and its axis labels are left out, since their text depends
// on the fonts installed.
void comparePictures(const QImage& snapshot, const QRect& plot, const QImage& plotImage,
                     quint64 expectedPainted, quint64 expectedPlot) {
    // Crops the full widget picture to the plot, which drops the frame and its text.
    const QImage painted = snapshot.copy(plot);
    // Two sums because the painted plot can carry more than the kept image: in the spectrogram
    // table the scroll rows expect one value twice, while the sweep rows expect two different
    // ones.
    const quint64 paintedSum = checksum(painted);
    const quint64 plotSum = checksum(plotImage);
    // Saving and warning come before the comparisons because a failing QCOMPARE returns at once,
    // and the second sum would then go unreported.
    if (paintedSum != expectedPainted || plotSum != expectedPlot) {
        // Spaces in the data tag become hyphens, so "chirp scroll log" is saved as
        // picture-chirp-scroll-log.png in the temporary directory; the whole snapshot is saved,
        // frame included.
        const QString name = QString::fromLatin1(QTest::currentDataTag())
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString path = QDir::temp().filePath(QStringLiteral("picture-%1.png").arg(name));
        snapshot.save(path);
        // Both sums are printed as sixteen hex digits, the form the data tables use, so a checked
        // new picture's values can be copied into its row.
        qWarning("%s: painted 0x%016llx, plot 0x%016llx; saved as %s", QTest::currentDataTag(),
                 static_cast<unsigned long long>(paintedSum),
                 static_cast<unsigned long long>(plotSum), qPrintable(path));
    }
    // A failure here ends only this helper; each test slot calls it last, so nothing further runs
    // in that row either way.
    QCOMPARE(paintedSum, expectedPainted);
    QCOMPARE(plotSum, expectedPlot);
}

}  // namespace

// QTest runs each test slot once per row added by the slot of the same name with the _data suffix,
// and QFETCH reads that row's columns by name.
class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    // Four seconds at 44.1 kHz is about 690 columns: more than the plot is wide, so the
    // image has wrapped round once in both modes.
    void spectrogram_data() {
        // Each newRow below must stream its values in exactly this column order, and QTest checks
        // each value's type against its column.
        QTest::addColumn<Signal>("signal");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<bool>("logAmplitude");
        QTest::addColumn<bool>("embossed");
        QTest::addColumn<bool>("accelerate");
        QTest::addColumn<quint64>("painted");
        QTest::addColumn<quint64>("plot");
        QTest::newRow("chirp scroll linear")
            << Signal::Chirp << 44100 << true << false << false << false << 0x0d814cda7d314969ull
            << 0x0d814cda7d314969ull;
        QTest::newRow("chirp scroll log")
            << Signal::Chirp << 44100 << true << true << false << false << 0x44c76e07c5a5f802ull
            << 0x44c76e07c5a5f802ull;
        // In sweep rows the painted plot and the kept image differ, so two separate sums are
        // expected.
        QTest::newRow("chirp sweep log") << Signal::Chirp << 44100 << false << true << false
                                         << false << 0x52ed9b680ed27e44ull << 0xf41edf959a3ec58aull;
        QTest::newRow("chirp scroll log embossed")
            << Signal::Chirp << 44100 << true << true << true << false << 0x410c9a2dc8a2ec08ull
            << 0x410c9a2dc8a2ec08ull;
        // The only row at 22.05 kHz and the only one with Accelerate: four seconds give 88200
        // samples instead of 176400.
        QTest::newRow("chirp sweep accelerate 22050")
            << Signal::Chirp << 22050 << false << true << false << true << 0xa41d067c9664a5e0ull
            << 0x8f7ba157829f7097ull;
        QTest::newRow("sine scroll log") << Signal::Sine << 44100 << true << true << false << false
                                         << 0xa92f83122e1f2aefull << 0xa92f83122e1f2aefull;
        QTest::newRow("sine sweep linear")
            << Signal::Sine << 44100 << false << false << false << false << 0x64803c324e7043deull
            << 0x67dba26afab3c47eull;
        QTest::newRow("silence scroll log")
            << Signal::Silence << 44100 << true << true << false << false << 0x2cd876176779eaa7ull
            << 0x2cd876176779eaa7ull;
        // The kept image expected here equals that of the silence scroll row, so for silence only
        // the painted sum tells the two settings apart.
        QTest::newRow("silence sweep linear")
            << Signal::Silence << 44100 << false << false << false << false << 0x18523d1837053745ull
            << 0x2cd876176779eaa7ull;
    }

    void spectrogram() {
        QFETCH(Signal, signal);
        QFETCH(int, rate);
        QFETCH(bool, scroll);
        QFETCH(bool, logAmplitude);
        QFETCH(bool, embossed);
        QFETCH(bool, accelerate);
        QFETCH(quint64, painted);
        QFETCH(quint64, plot);
        SpectrogramDisplay d;
        // The checksums cover every pixel of the plot, so this size, also used by the read-out
        // tests, cannot change without new sums.
        d.resize(617, 241);
        // With the axes on, the plot is narrower than the widget; the axes themselves fall in the
        // frame, which comparePictures leaves out.
        d.setOption(DisplayOption::DrawScale, true);
        // Every option is set before any sample arrives, so each column is drawn under the row's
        // settings.
        d.setOption(DisplayOption::Scroll, scroll);
        d.setOption(DisplayOption::LogAmplitude, logAmplitude);
        d.setOption(DisplayOption::Embossed, embossed);
        d.setOption(DisplayOption::Accelerate, accelerate);
        // Samples go in at the row's rate; the spectrogram gets no separate setSampleRate call
        // here, unlike the other two displays.
        pump(d, signalOf(signal, rate, 4.0), rate);
        // plotRect is read after feeding, from the same display whose snapshot is taken.
        comparePictures(d.snapshot(), d.plotRect(), d.plotImage(), painted, plot);
    }

    void oscilloscope_data() {
        QTest::addColumn<Signal>("signal");
        QTest::addColumn<bool>("rolling");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<bool>("accelerate");
        // Shown again after the signal stopped: the idle timer's grey redraw.
        QTest::addColumn<bool>("idle");
        QTest::addColumn<quint64>("painted");
        QTest::addColumn<quint64>("plot");
        // Named constants make the rolling column read as a word in each row: false means frame by
        // frame.
        const bool frames = false;
        const bool rolling = true;
        QTest::newRow("chirp frames afterglow")
            << Signal::Chirp << frames << false << false << false << 0xaa56907cbe24b2d4ull
            << 0xa23a3917da1bf47eull;
        QTest::newRow("chirp frames accelerate")
            << Signal::Chirp << frames << false << true << false << 0x391983bb4c9fef5cull
            << 0xe252d795a10ec4d6ull;
        QTest::newRow("chirp rolling scroll") << Signal::Chirp << rolling << true << false << false
                                              << 0xe6dbccd646467970ull << 0x50b263e2dac578b5ull;
        QTest::newRow("chirp rolling sweep") << Signal::Chirp << rolling << false << false << false
                                             << 0xb52d024195b606f2ull << 0xd0b2a6a69540faf7ull;
        QTest::newRow("sine frames afterglow") << Signal::Sine << frames << false << false << false
                                               << 0x7637f4fe570abe83ull << 0xb56cc204fe50545dull;
        QTest::newRow("sine rolling sweep") << Signal::Sine << rolling << false << false << false
                                            << 0x01e4c62d52bfc703ull << 0x9f0f181139b296f6ull;
        // This row and the next expect the same pair of sums: with silence, frames with afterglow
        // and rolling scroll give the same picture.
        QTest::newRow("silence frames afterglow")
            << Signal::Silence << frames << false << false << false << 0x42e12b85a3c3266cull
            << 0x3364d3a9173c69eeull;
        QTest::newRow("silence rolling scroll")
            << Signal::Silence << rolling << true << false << false << 0x42e12b85a3c3266cull
            << 0x3364d3a9173c69eeull;
        // The idle rows repeat an earlier setting with idle set, so a change only to the grey
        // redraw shows up in them alone.
        QTest::newRow("chirp frames then idle") << Signal::Chirp << frames << false << false << true
                                                << 0x1469ab2cd119a81cull << 0x9d594a714a4b88b7ull;
        QTest::newRow("chirp rolling sweep then idle")
            << Signal::Chirp << rolling << false << false << true << 0xf90986be47bcbd82ull
            << 0xec2b5e357108b097ull;
    }

    void oscilloscope() {
        QFETCH(Signal, signal);
        QFETCH(bool, rolling);
        QFETCH(bool, scroll);
        QFETCH(bool, accelerate);
        QFETCH(bool, idle);
        QFETCH(quint64, painted);
        QFETCH(quint64, plot);
        OscilloscopeDisplay d;
        d.resize(617, 101);
        d.setOption(DisplayOption::DrawScale, true);
        // The rate is set before any option or sample and matches the rate the signal is built and
        // pumped at.
        d.setSampleRate(44100);
        d.setOption(DisplayOption::Rolling, rolling);
        d.setOption(DisplayOption::Scroll, scroll);
        d.setOption(DisplayOption::Accelerate, accelerate);
        // 1.3 seconds of signal, shorter than the spectrogram's four.
        pump(d, signalOf(signal, 44100, 1.3), 44100);
        // markInactive is called straight after the feed, so the idle picture is taken without
        // waiting on a timer.
        if (idle) d.markInactive();
        comparePictures(d.snapshot(), d.plotRect(), d.plotImage(), painted, plot);
    }

    void spectrum_data() {
        QTest::addColumn<Signal>("signal");
        QTest::addColumn<bool>("barGaps");
        QTest::addColumn<quint64>("painted");
        QTest::addColumn<quint64>("plot");
        // barGaps false draws plain bars, true draws separated ones.
        const bool bars = false;
        const bool separated = true;
        QTest::newRow("chirp bars")
            << Signal::Chirp << bars << 0x56477c795b3dd6c0ull << 0x56477c795b3dd6c0ull;
        QTest::newRow("chirp separated")
            << Signal::Chirp << separated << 0x632dbb42a0860551ull << 0x632dbb42a0860551ull;
        QTest::newRow("sine separated")
            << Signal::Sine << separated << 0x0e5013b2158617eeull << 0x0e5013b2158617eeull;
        // Each spectrum row expects one value twice: the painted plot and the kept image come out
        // the same here.
        QTest::newRow("silence bars")
            << Signal::Silence << bars << 0x3efebfd8df00e22bull << 0x3efebfd8df00e22bull;
    }

    void spectrum() {
        QFETCH(Signal, signal);
        QFETCH(bool, barGaps);
        QFETCH(quint64, painted);
        QFETCH(quint64, plot);
        SpectrumDisplay d;
        // No DrawScale call, so the spectrum's plot is whatever its default option leaves.
        d.resize(617, 57);
        d.setSampleRate(44100);
        d.setOption(DisplayOption::BarGaps, barGaps);
        // The same 1.3 seconds at 44.1 kHz as the oscilloscope rows.
        pump(d, signalOf(signal, 44100, 1.3), 44100);
        comparePictures(d.snapshot(), d.plotRect(), d.plotImage(), painted, plot);
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot; the
// .moc include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
