// What a point of each display's plot reads out: the pixel-to-value rules as a table for each
// axis setting, the read-out as the displays show it, and that a read-out never reaches past
// the plot and leaves nothing behind when the pointer goes.
#include <QScreen>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "platform/displays/axis_ticks.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/readout_scale.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "support/test_signals.h"

namespace {

// The plots of a 617 x 241 spectrogram, without and with its axes.
constexpr QRect kBarePlot(5, 5, 607, 231);
// The bare plot is the 617 × 241 widget less a 5-pixel frame on each side (5 + 607 + 5, 5 + 231 +
// 5); the axes take a further 50 pixels on the left and 14 at the bottom.
constexpr QRect kScaledPlot(55, 5, 557, 217);

// A `hz` sine at `amplitude`, its sample count truncated from rate × seconds: 22050 × 0.3 gives
// 6615.
std::vector<float> sine(int rate, double hz, double seconds, double amplitude = 0.5) {
    std::vector<float> s(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

// What the screen shows of `display`: its window's painted store, not a fresh drawing.
QImage screenOf(QWidget& display) {
    // Grabs the native window rather than rendering the widget, so it shows only what earlier
    // paints left there; converting to RGB32 gives a fixed format to compare with snapshots.
    return display.screen()
        ->grabWindow(display.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of `a` and `b` differ only inside `region`.
bool differOnlyIn(const QImage& a, const QImage& b, const QRegion& region) {
    // Walks every pixel with pixel(); both images must be the same size, and the first difference
    // outside `region` ends the walk with false.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && !region.contains(QPoint(x, y))) return false;
    return true;
}

// The pixels of `a` and `b` outside `plot` are the same.
bool sameOutside(const QImage& a, const QImage& b, const QRect& plot) {
    // plot.contains counts the rect's right and bottom lines as inside, so those rows and columns
    // may differ too.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!plot.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// Picks which display make builds.
enum class Kind { Spectrogram, Oscilloscope, Spectrum };

// Returns the displays through their common base so the read-out tests drive all three the same
// way; the sizes match those in the picture tests.
std::unique_ptr<AnalysisDisplay> make(Kind kind, bool drawScale) {
    std::unique_ptr<AnalysisDisplay> d;
    switch (kind) {
        case Kind::Spectrogram:
            d = std::make_unique<SpectrogramDisplay>();
            d->resize(617, 241);
            break;
        case Kind::Oscilloscope:
            d = std::make_unique<OscilloscopeDisplay>();
            d->resize(617, 101);
            break;
        case Kind::Spectrum:
            d = std::make_unique<SpectrumDisplay>();
            d->resize(617, 57);
            break;
    }
    // DrawScale changes plotRect, so callers read plotRect only after make returns.
    d->setOption(DisplayOption::DrawScale, drawScale);
    return d;
}

}  // namespace

// Registers Kind as a QTest column type, outside the anonymous namespace as the macro requires.
Q_DECLARE_METATYPE(Kind)

class ReadoutTest : public QObject {
    Q_OBJECT
private slots:
    // Heights are counted up from the plot's bottom line.
    void spectrogramFrequency_data() {
        QTest::addColumn<QRect>("plot");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("above");
        QTest::addColumn<double>("hz");
        // The rows agree with hz = above × (rate / 2) / height: 8 kHz on a 200-row plot, 100 rows
        // up, gives 100 × 4000 / 200 = 2000 Hz. On the bare plot the top line is 230 rows up, so
        // it reads 230/231 of Nyquist, not Nyquist itself.
        QTest::newRow("bottom line is 0 Hz") << kBarePlot << 22050 << 0 << 0.0;
        QTest::newRow("8 kHz halfway") << QRect(5, 5, 607, 200) << 8000 << 100 << 2000.0;
        QTest::newRow("22 kHz top line") << kBarePlot << 22050 << 230 << 230 * 11025.0 / 231;
        QTest::newRow("44.1 kHz with axes, a quarter up")
            << QRect(55, 5, 557, 200) << 44100 << 50 << 5512.5;
        QTest::newRow("48 kHz") << QRect(55, 5, 557, 240) << 48000 << 10 << 1000.0;
        QTest::newRow("96 kHz") << QRect(5, 5, 607, 240) << 96000 << 120 << 24000.0;
        QTest::newRow("192 kHz") << QRect(5, 5, 607, 200) << 192000 << 50 << 24000.0;
        // Rows under the plot clamp to 0 Hz rather than going negative.
        QTest::newRow("below the plot reads 0 Hz") << kBarePlot << 22050 << -4 << 0.0;
    }
    void spectrogramFrequency() {
        QFETCH(QRect, plot);
        QFETCH(int, rate);
        QFETCH(int, above);
        QFETCH(double, hz);
        // QRect::bottom is top + height − 1, so `above` counts rows up from the plot's last row.
        // QCOMPARE on doubles allows only a relative rounding difference.
        QCOMPARE(readout_scale::spectrogramHz(plot, rate, plot.bottom() - above), hz);
    }

    // The read-out at an axis tick's row names the tick's frequency, to within a row.
    void spectrogramFrequencyMeetsTheAxis_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("tick");
        // Seven rates by three ticks make 21 rows, and each is tried on both plot sizes.
        for (int rate : {8000, 11025, 22050, 44100, 48000, 96000, 192000})
            for (double tick : {100.0, 1000.0, 3000.0})
                QTest::newRow(qPrintable(QStringLiteral("%1 Hz tick at %2").arg(tick).arg(rate)))
                    << rate << tick;
    }
    void spectrogramFrequencyMeetsTheAxis() {
        QFETCH(int, rate);
        QFETCH(double, tick);
        for (const QRect& plot : {kBarePlot, kScaledPlot}) {
            // For example, bare plot at 8 kHz: 231 / 4000 = 0.05775 pixels per Hz, so the 3 kHz
            // tick sits lround(173.25) = 173 rows up.
            const double pxPerHz = plot.height() / (rate / 2.0);
            const int y = plot.bottom() - static_cast<int>(std::lround(tick * pxPerHz));
            // Rounding the tick to a row moves it by at most half a row, so the read-out may be
            // off by 0.5 / pxPerHz, about 8.7 Hz in that example; the 1e-9 absorbs floating-point
            // error.
            QVERIFY(std::fabs(readout_scale::spectrogramHz(plot, rate, y) - tick) <=
                    0.5 / pxPerHz + 1e-9);
        }
    }

    void spectrogramAge_data() {
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("age");  // in columns
        // Scrolling rows agree with age = 606 − column whatever the cursor. Sweeping rows agree
        // with age = (cursor − 1 − column) mod 607, so the column just left of the cursor is
        // newest and the cursor's column is oldest.
        QTest::newRow("scrolling: right edge is now") << true << 17 << 606 << 0;
        QTest::newRow("scrolling: left edge is oldest") << true << 17 << 0 << 606;
        QTest::newRow("sweeping: left of the cursor is now") << false << 10 << 9 << 0;
        QTest::newRow("sweeping: the cursor is oldest") << false << 10 << 10 << 606;
        // Cursor 10, column 0: 10 − 1 − 0 = 9. With the cursor at 0 the newest column wraps round
        // to the right edge, 606.
        QTest::newRow("sweeping: wraps from the left edge") << false << 10 << 0 << 9;
        QTest::newRow("sweeping: cursor at the start") << false << 0 << 606 << 0;
    }
    void spectrogramAge() {
        QFETCH(bool, scroll);
        QFETCH(int, cursor);
        QFETCH(int, column);
        QFETCH(int, age);
        // 256 samples a column at 22.05 kHz, about 11.6 ms; the column is passed as an offset from
        // kBarePlot's left edge.
        const double columnSeconds = 256.0 / 22050;
        QCOMPARE(readout_scale::spectrogramSecondsAgo(kBarePlot, scroll, cursor, columnSeconds,
                                                      kBarePlot.left() + column),
                 age * columnSeconds);
    }

    void spectrumBars_data() {
        QTest::addColumn<int>("fftLength");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("bar");
        QTest::addColumn<double>("hz");
        // The rows agree with bar = column × bars / 607, rounded down, and with bar k reading (k +
        // 1) × rate / fftLength: column 303 of 128 bars is 63.9, so bar 63, which reads 64 × 44100
        // / 256. The last bar therefore reads Nyquist.
        QTest::newRow("first bar is the first bin") << 256 << 22050 << 0 << 0 << 22050.0 / 256;
        QTest::newRow("last bar is Nyquist") << 256 << 22050 << 606 << 127 << 11025.0;
        QTest::newRow("middle at 44.1 kHz") << 256 << 44100 << 303 << 63 << 64 * 44100.0 / 256;
        QTest::newRow("longer transform at 8 kHz")
            << 1024 << 8000 << 303 << 255 << 256 * 8000.0 / 1024;
        QTest::newRow("192 kHz") << 256 << 192000 << 606 << 127 << 96000.0;
    }
    void spectrumBars() {
        QFETCH(int, fftLength);
        QFETCH(int, rate);
        QFETCH(int, column);
        QFETCH(int, bar);
        QFETCH(double, hz);
        const int found =
            readout_scale::spectrumBar(QRect(5, 5, 607, 47), fftLength / 2, 5 + column);
        QCOMPARE(found, bar);
        QCOMPARE(readout_scale::spectrumBarHz(found, fftLength, rate), hz);
    }

    void spectrumLevel_data() {
        QTest::addColumn<float>("level");
        QTest::addColumn<int>("dBPerDivision");
        QTest::addColumn<int>("gain");
        QTest::addColumn<double>("dB");
        // The rows agree with dB = (level − 1) × 4 × dBPerDivision − gain: half scale at 20 dB a
        // division with gain 3 gives −0.5 × 80 − 3 = −43.
        QTest::newRow("top") << 1.0f << 20 << 3 << -3.0;
        QTest::newRow("half") << 0.5f << 20 << 3 << -43.0;
        QTest::newRow("floor") << 0.0f << 20 << 3 << -83.0;
        QTest::newRow("10 dB a division, no gain") << 0.25f << 10 << 0 << -30.0;
    }
    void spectrumLevel() {
        QFETCH(float, level);
        QFETCH(int, dBPerDivision);
        QFETCH(int, gain);
        QFETCH(double, dB);
        QCOMPARE(readout_scale::spectrumLevelDb(level, dBPerDivision, gain), dB);
    }

    void scopeTimeAndLevel_data() {
        QTest::addColumn<int>("fftLength");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("endsNow");
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("seconds");
        const QRect plot(5, 5, 607, 91);
        const int last = plot.width() - 1;
        // The rows agree with seconds = column / 606 × fftLength / rate, moved back by the whole
        // span when the trace ends now: the middle of an 8192-sample trace at 8 kHz is 303 / 606 ×
        // 1.024 = 0.512 s.
        QTest::newRow("left edge") << 512 << 22050 << false << 0 << 0.0;
        QTest::newRow("right edge") << 512 << 22050 << false << last << 512.0 / 22050;
        QTest::newRow("rolling: right edge is now") << 512 << 22050 << true << last << 0.0;
        QTest::newRow("rolling: left edge") << 512 << 22050 << true << 0 << -512.0 / 22050;
        QTest::newRow("long trace at 8 kHz, middle") << 8192 << 8000 << false << last / 2 << 0.512;
        QTest::newRow("192 kHz") << 2048 << 192000 << false << last << 2048.0 / 192000;
    }
    void scopeTimeAndLevel() {
        QFETCH(int, fftLength);
        QFETCH(int, rate);
        QFETCH(bool, endsNow);
        QFETCH(int, column);
        QFETCH(double, seconds);
        const QRect plot(5, 5, 607, 91);
        // A fixed absolute tolerance serves the rows that expect exactly 0.0 as well as the rest.
        QVERIFY(std::fabs(readout_scale::scopeSeconds(plot, fftLength, rate, endsNow,
                                                      plot.left() + column) -
                          seconds) < 1e-12);
        // These level checks use no data column, so every row repeats them. They agree with level
        // = 1 − 2 × row / 90 for this 91-row plot: 67 rows down gives 1 − 134/90 = −0.5 + 1/90.
        QCOMPARE(readout_scale::scopeLevel(plot, plot.top()), 1.0);
        QCOMPARE(readout_scale::scopeLevel(plot, plot.bottom()), -1.0);
        QCOMPARE(readout_scale::scopeLevel(plot, plot.top() + 45), 0.0);
        QCOMPARE(readout_scale::scopeLevel(plot, plot.top() + 67), -0.5 + 1.0 / 90);
    }

    void texts_data() {
        QTest::addColumn<double>("hz");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("note");
        // The cent offset keeps its sign even at zero.
        QTest::newRow("A4") << 440.0 << "440 Hz" << QString::fromUtf8("A4 +0\u00a2");
        // 0.49 semitone above C4 is about 269.1 Hz and still names C4; 0.51 crosses to C#4 at −49
        // cents, so the note is the nearest semitone.
        QTest::newRow("just below the middle of C and C#")
            << 261.6256 * std::pow(2.0, 0.49 / 12) << "269 Hz" << QString::fromUtf8("C4 +49\u00a2");
        QTest::newRow("just above it") << 261.6256 * std::pow(2.0, 0.51 / 12) << "269 Hz"
                                       << QString::fromUtf8("C#4 -49\u00a2");
        // From 1 kHz up the text switches to kHz with three decimals; at 12.5 kHz it shows two.
        QTest::newRow("kHz as the axis")
            << 1234.4 << "1.234 kHz" << QString::fromUtf8("D#6 -14\u00a2");
        // Outside the range of named notes noteText returns an empty string, while frequencyText
        // still gives a value.
        QTest::newRow("above the notes") << 12500.0 << "12.50 kHz"
                                         << "";
        QTest::newRow("below the notes") << 10.0 << "10 Hz"
                                         << "";
    }
    void texts() {
        QFETCH(double, hz);
        QFETCH(QString, frequency);
        QFETCH(QString, note);
        QCOMPARE(readout_scale::frequencyText(hz), frequency);
        QCOMPARE(readout_scale::noteText(hz), note);
    }

    void labelStaysInside_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("topLeft");
        const QRect plot = kScaledPlot;
        // The rows agree with a 60 × 30 label placed 6 pixels right of and below the pointer and
        // moved to the other side when it would leave the plot: at the right edge its last column
        // is the pointer's x − 6, hence right − 6 − 60 + 1.
        QTest::newRow("room below right") << QPoint(100, 50) << QPoint(106, 56);
        QTest::newRow("right edge: goes left")
            << QPoint(plot.right(), 50) << QPoint(plot.right() - 6 - 60 + 1, 56);
        QTest::newRow("bottom: goes up")
            << QPoint(100, plot.bottom()) << QPoint(106, plot.bottom() - 6 - 30 + 1);
        QTest::newRow("left edge")
            << QPoint(plot.left(), plot.top()) << QPoint(plot.left() + 6, plot.top() + 6);
    }
    void labelStaysInside() {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, topLeft);
        const QRect r = readout_scale::labelRect(kScaledPlot, pointer, QSize(60, 30));
        QCOMPARE(r.topLeft(), topLeft);
        QCOMPARE(r.size(), QSize(60, 30));
        // Wherever it is moved, the label lies wholly inside the plot and keeps its size.
        QVERIFY(kScaledPlot.contains(r));
    }

    // Each display, with and without its axes: a read-out changes only the plot, and nothing
    // is left once the pointer leaves or moves onto the axes.
    void readoutStaysInThePlot_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("drawScale");
        // Six rows: each display without and with its axes.
        for (bool scale : {false, true}) {
            const QString s = scale ? QStringLiteral(" with axes") : QString();
            QTest::newRow(qPrintable("spectrogram" + s)) << Kind::Spectrogram << scale;
            QTest::newRow(qPrintable("oscilloscope" + s)) << Kind::Oscilloscope << scale;
            QTest::newRow(qPrintable("spectrum" + s)) << Kind::Spectrum << scale;
        }
    }
    void readoutStaysInThePlot() {
        QFETCH(Kind, kind);
        QFETCH(bool, drawScale);
        auto d = make(kind, drawScale);
        const int rate = 22050;
        d->setSampleRate(rate);
        // One second of a 100 Hz to 8 kHz chirp, below the 11.025 kHz Nyquist, gives the plot
        // content to see a read-out against; it is fed once, not pumped.
        d->feed(chirpWithClicks(rate, 1.0, 100.0, 8000.0, 1.0), rate);
        // The picture with no read-out, which every later leave must restore exactly.
        const QImage before = d->snapshot();
        const QRect plot = d->plotRect();
        // A move draws again only where the read-out was and is: every pixel it changes lies there.
        QImage last = before;
        QRegion lastArea;
        // Four corners and the centre, so the label is seen moving to each side.
        for (const QPoint at :
             {plot.topLeft(), plot.bottomRight(), plot.center(), QPoint(plot.left(), plot.bottom()),
              QPoint(plot.right(), plot.top())}) {
            d->pointAt(at);
            QVERIFY(!d->readoutText().isEmpty());
            const QImage with = d->snapshot();
            // Each point must change the picture, at the corners too, and only inside the plot.
            QVERIFY(with != before);
            QVERIFY(sameOutside(with, before, plot));
            const QRegion area = d->readoutRegion();
            // Between moves, any changed pixel must lie in the old or the new read-out area: a
            // move may repaint where the label was and is, nothing else.
            QVERIFY(differOnlyIn(with, last, area.united(lastArea)));
            last = with;
            lastArea = area;
        }
        // In both layouts this point lies outside the plot, so no read-out may show.
        d->pointAt(plot.topLeft() - QPoint(2, 2));  // on the frame
        QVERIFY(d->readoutText().isEmpty());
        QVERIFY(d->readoutRegion().isEmpty());
        QCOMPARE(d->snapshot(), before);
        // The last label's area covers everything that leaving changed.
        QVERIFY(differOnlyIn(before, last, lastArea));
        d->pointAt(plot.center());
        // nullopt means the pointer has gone altogether; the picture must again equal the one
        // taken before any read-out.
        d->pointAt(std::nullopt);
        QVERIFY(d->readoutText().isEmpty());
        QCOMPARE(d->snapshot(), before);
    }

    // The spectrogram's read-out follows its axes as the settings change them.
    void spectrogramReadout_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("fftLength");
        QTest::addColumn<bool>("drawScale");
        QTest::addColumn<bool>("logAmplitude");
        QTest::addColumn<bool>("accelerate");
        QTest::newRow("22 kHz") << 22050 << 512 << false << false << false;
        QTest::newRow("8 kHz, axes") << 8000 << 512 << true << false << false;
        // Each row varies rate, transform length and options together, so the read-out is checked
        // across several axis scales.
        QTest::newRow("44.1 kHz, long transform") << 44100 << 4096 << true << true << false;
        QTest::newRow("192 kHz, short transform, accelerated")
            << 192000 << 64 << false << true << true;
    }
    void spectrogramReadout() {
        QFETCH(int, rate);
        QFETCH(int, fftLength);
        QFETCH(bool, drawScale);
        QFETCH(bool, logAmplitude);
        QFETCH(bool, accelerate);
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::DrawScale, drawScale);
        d.setOption(DisplayOption::LogAmplitude, logAmplitude);
        d.setOption(DisplayOption::Accelerate, accelerate);
        d.setOption(DisplayOption::Scroll, true);
        d.setFftLength(fftLength);
        // The expected texts below follow from the plot's geometry and the settings alone; the
        // tenth of a second of 440 Hz only gives the plot content.
        d.feed(sine(rate, 440.0, 0.1), rate);
        const QRect plot = d.plotRect();
        const double nyquist = rate / 2.0;
        // A quarter of the way up, and ten columns left of the newest.
        const int above = plot.height() / 4;
        d.pointAt(QPoint(plot.right() - 10, plot.bottom() - above));
        const QStringList text = d.readoutText();
        // The first line must be the frequency that height reads, in frequencyText's format.
        QCOMPARE(text.value(0), readout_scale::frequencyText(above * nyquist / plot.height()));
        // A column advances fftLength samples when accelerated and half that otherwise: 44.1 kHz
        // with 4096 gives 2048 per column, so ten columns back reads −10 × 2048 / 44100, about
        // −0.464 s.
        const int hop = accelerate ? fftLength : fftLength / 2;
        QCOMPARE(text.value(1), axis_ticks::timeLabel(-10.0 * hop / rate));
        // The note line is present only when noteText has a name for that frequency.
        QCOMPARE(text.size(),
                 readout_scale::noteText(above * nyquist / plot.height()).isEmpty() ? 2 : 3);
    }

    void spectrumAndScopeReadouts() {
        SpectrumDisplay s;
        s.resize(617, 57);
        pump(s, sine(22050, 1000.0, 0.3), 22050);
        const QRect sp = s.plotRect();
        // 1 kHz is bin 11.6 of 256 at 22.05 kHz: bar 10 or 11 carries it.
        const int bar = 11;
        // (2 × bar + 1) / 256 of the width is the centre of bar 11 of 128 bars; that bar reads 12
        // × 22050 / 256 = 1033.6 Hz, shown as 1.034 kHz and followed by two spaces and a level in
        // dB.
        s.pointAt(QPoint(sp.left() + (2 * bar + 1) * sp.width() / 256, sp.center().y()));
        QVERIFY(s.readoutText().value(0).startsWith(QStringLiteral("1.034 kHz  ")));
        QVERIFY(s.readoutText().value(0).endsWith(QStringLiteral(" dB")));

        OscilloscopeDisplay o;
        o.resize(617, 101);
        // 1024 samples at 10240 Hz span exactly 0.1 s, so the right edge reads 100 ms and the top
        // +1.00; nothing is fed, as the read-out follows from geometry and settings.
        o.setSampleRate(10240);
        o.setFftLength(1024);
        const QRect op = o.plotRect();
        o.pointAt(QPoint(op.right(), op.top()));
        QCOMPARE(o.readoutText(), QStringList({QStringLiteral("100 ms"), QStringLiteral("+1.00")}));
        // Rolling with scroll makes the right edge now, so the left edge reads the span back, −100
        // ms, and the bottom −1.00.
        o.setOption(DisplayOption::Rolling, true);
        o.setOption(DisplayOption::Scroll, true);
        o.pointAt(QPoint(o.plotRect().left(), o.plotRect().bottom()));
        QCOMPARE(o.readoutText(),
                 QStringList({QStringLiteral("-100 ms"), QStringLiteral("-1.00")}));
    }

    // On screen, where only the asked-for parts are painted again: a read-out moved while
    // samples arrive is drawn with the next feed, and by itself when no feed comes; either way
    // the screen ends up as the whole display drawn afresh.
    void movesAreDrawnWhereTheReadoutWas_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("spectrogram") << Kind::Spectrogram;
        QTest::newRow("oscilloscope") << Kind::Oscilloscope;
        QTest::newRow("spectrum") << Kind::Spectrum;
    }
    void movesAreDrawnWhereTheReadoutWas() {
        QFETCH(Kind, kind);
        auto d = make(kind, true);
        const int rate = 22050;
        d->setSampleRate(rate);
        // The window must be exposed before any grab, or screenOf would find nothing painted.
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const auto onScreen = [&] { return screenOf(*d); };
        const std::vector<float> chirp = chirpWithClicks(rate, 1.0, 100.0, 8000.0, 1.0);
        // rest takes size − size / 2, so an odd length loses no sample: 22050 splits into 11025
        // and 11025.
        const auto half = std::span(chirp).first(chirp.size() / 2);
        const auto rest = std::span(chirp).last(chirp.size() - chirp.size() / 2);
        d->feed(half, rate);
        const QRect plot = d->plotRect();
        d->pointAt(plot.center());
        // Two moves before any feed: the screen must end up without the first label as well.
        d->pointAt(plot.topLeft() + QPoint(20, 10));
        d->feed(rest, rate);  // draws the moves
        QTRY_COMPARE(onScreen(), d->snapshot());
        // Nothing is fed after this move, so the display has to repaint it by itself; QTRY_COMPARE
        // polls until the screen matches or its timeout passes.
        d->pointAt(plot.bottomRight() - QPoint(30, 5));  // no feed follows
        QTRY_COMPARE(onScreen(), d->snapshot());
        // With the pointer gone, the screen must lose the label too.
        d->pointAt(std::nullopt);
        QTRY_COMPARE(onScreen(), d->snapshot());
    }
};

// QTEST_MAIN creates the application and runs the slots in order; the .moc include is needed for
// the Q_OBJECT class defined in this file.
QTEST_MAIN(ReadoutTest)
#include "readout_test.moc"
