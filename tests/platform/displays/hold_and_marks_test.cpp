// A held chain of displays, the spectrum's mark on the strongest tone, and the spectrogram
// drawn with each evenly lit colour map.
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/analysis/palette.h"
#include "platform/displays/display_chain.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "support/picture_checksum.h"
#include "support/test_signals.h"

namespace {

// Sound in this file is made and fed at this rate unless a test names another.
constexpr int kRate = 22050;

// Sums one sine per entry of hz, scaled by the amplitude at the same index, so both lists must be
// equally long, then adds noise; 0.5 seconds gives 11025 samples.
std::vector<float> tones(double seconds, const std::vector<double>& hz,
                         const std::vector<double>& amplitude, double noise) {
    std::vector<float> s(static_cast<std::size_t>(kRate * seconds), 0.0f);
    // The fixed seed gives the same noise on every call, so pictures and marks repeat from run to
    // run.
    unsigned seed = 99;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double v = 0.0;
        for (std::size_t k = 0; k < hz.size(); ++k)
            v += amplitude[k] *
                 std::sin(2 * std::numbers::pi * hz[k] * static_cast<double>(i) / kRate);
        seed = seed * 1664525u + 1013904223u;
        // The seed is scaled into a band centred on zero, so noise sets how wide the added values
        // spread.
        v += noise * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
        s[i] = static_cast<float>(v);
    }
    return s;
}

// In the pieces a display pump hands over at sixty ticks a second.
template <typename Feed>
void pump(Feed&& feed, const std::vector<float>& s) {
    // 22050 / 60 is 367 in integer division; 11025 samples make 30 pieces of 367 and a last one of
    // 15.
    const std::size_t tick = kRate / 60;
    for (std::size_t i = 0; i < s.size(); i += tick)
        feed(std::span<const float>(s).subspan(i, std::min(tick, s.size() - i)));
}

// Each display's plot image and whole painted snapshot, in chain order; the defaulted == compares
// both lists picture by picture.
struct Pictures {
    std::vector<QImage> plots;
    std::vector<QImage> painted;
    bool operator==(const Pictures&) const = default;
};

// Order is spectrogram, oscilloscope, spectrum, the same order the clicked index is cast from.
Pictures picturesOf(const DisplayChain& chain) {
    Pictures p;
    for (DisplayKind k :
         {DisplayKind::Spectrogram, DisplayKind::Oscilloscope, DisplayKind::Spectrum}) {
        p.plots.push_back(chain.display(k).plotImage());
        p.painted.push_back(chain.display(k).snapshot());
    }
    return p;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<double>)

class HoldAndMarksTest : public QObject {
    Q_OBJECT
private slots:
    // A click on any of the three holds all three; what is fed meanwhile changes nothing
    // drawn; the next click, or a release from outside, lets them draw again.
    void holdFreezesTheChain_data() {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("releaseByClick");
        // Each row clicks a different display and releases either by a second click or by calling
        // setHeld(false).
        QTest::newRow("spectrogram, released by a click") << 0 << true;
        QTest::newRow("oscilloscope, released by a trigger") << 1 << false;
        QTest::newRow("spectrum, released by a click") << 2 << true;
    }
    void holdFreezesTheChain() {
        QFETCH(int, clicked);
        QFETCH(bool, releaseByClick);
        QWidget parent;
        parent.resize(640, 440);
        const DisplayChain chain = DisplayChain::create(
            parent, QPoint(0, 0), {QStringLiteral("g"), QStringLiteral("o"), QStringLiteral("s")},
            kRate);
        const auto feed = [&chain](std::span<const float> s) { chain.feed(s, kRate); };
        const std::vector<float> sound = chirpWithClicks(kRate, 3.0, 100.0, 8000.0, 3.0);
        // The first second is fed before the hold so the displays have a picture to hold.
        pump(feed, std::vector<float>(sound.begin(), sound.begin() + kRate));
        AnalysisDisplay& target = chain.display(static_cast<DisplayKind>(clicked));
        // A click at the plot's centre on one display must hold all three.
        QTest::mouseClick(&target, Qt::LeftButton, {}, target.plotRect().center());
        QVERIFY(chain.isHeld());
        for (DisplayKind k :
             {DisplayKind::Spectrogram, DisplayKind::Oscilloscope, DisplayKind::Spectrum})
            QVERIFY(chain.display(k).isHeld());
        // The pointer is dropped before the pictures are taken, so later pictures can differ only
        // by what gets fed.
        target.pointAt(std::nullopt);
        const Pictures held = picturesOf(chain);
        pump(feed, std::vector<float>(sound.begin() + kRate, sound.begin() + 2 * kRate));
        // Marking the traces inactive while held must not change their pictures either.
        chain.oscilloscope->markInactive();
        chain.spectrum->markInactive();
        QVERIFY(picturesOf(chain) == held);
        if (releaseByClick) {
            QTest::mouseClick(&target, Qt::LeftButton, {}, target.plotRect().center());
            target.pointAt(std::nullopt);
        } else {
            chain.setHeld(false);
        }
        QVERIFY(!chain.isHeld());
        // The last second is fed after release, and every plot must move on from the held one.
        pump(feed, std::vector<float>(sound.begin() + 2 * kRate, sound.end()));
        const Pictures after = picturesOf(chain);
        for (std::size_t k = 0; k < 3; ++k) QVERIFY(after.plots[k] != held.plots[k]);
    }

    // The mark on the held picture: a small label in the plot's top right corner, and only
    // while held.
    void heldMarkShows() {
        SpectrumDisplay d;
        d.resize(617, 57);
        const QImage free = d.snapshot();
        d.setHeld(true);
        const QImage held = d.snapshot();
        QVERIFY(held != free);
        const QRect plot = d.plotRect();
        // Inside the plot, all but the right-most 60 pixels stay the same, so the label is drawn
        // within that strip.
        QCOMPARE(held.copy(plot.adjusted(0, 0, -60, 0)), free.copy(plot.adjusted(0, 0, -60, 0)));
        d.setHeld(false);
        // Releasing gives back exactly the picture from before the hold.
        QCOMPARE(d.snapshot(), free);
    }

    void toneMark_data() {
        QTest::addColumn<std::vector<double>>("hz");
        QTest::addColumn<std::vector<double>>("amplitude");
        QTest::addColumn<double>("noise");
        QTest::addColumn<double>("expected");  // 0: no mark
        // The chord's loudest note, 392 Hz at 0.3 against 0.1, is the one marked; noise alone
        // gives no mark.
        QTest::newRow("sine") << std::vector<double>{440.0} << std::vector<double>{0.5} << 0.0
                              << 440.0;
        QTest::newRow("chord") << std::vector<double>{261.63, 329.63, 392.0}
                               << std::vector<double>{0.1, 0.1, 0.3} << 0.0 << 392.0;
        QTest::newRow("noise") << std::vector<double>{} << std::vector<double>{} << 0.8 << 0.0;
    }
    void toneMark() {
        QFETCH(std::vector<double>, hz);
        QFETCH(std::vector<double>, amplitude);
        QFETCH(double, noise);
        QFETCH(double, expected);
        SpectrumDisplay d;
        d.resize(617, 57);
        d.setSampleRate(kRate);
        d.setToneMarked(true);
        const auto feed = [&d](std::span<const float> s) { d.feed(s, kRate); };
        // Half a second of the row's sound, fed in tick-sized pieces.
        pump(feed, tones(0.5, hz, amplitude, noise));
        if (expected == 0.0) {
            QVERIFY(!d.markedTone().has_value());
            return;
        }
        QVERIFY(d.markedTone().has_value());
        // The marked frequency must fall within 1 Hz of the loudest tone.
        QVERIFY(std::fabs(*d.markedTone() - expected) < 1.0);
        const QImage marked = d.snapshot();
        // Held for a while after the tone stops, so it can be read; then gone.
        pump(feed, tones(0.8 * SpectrumDisplay::kToneHoldSeconds, {}, {}, 0.0));
        QVERIFY(d.markedTone().has_value());
        pump(feed, tones(0.4 * SpectrumDisplay::kToneHoldSeconds, {}, {}, 0.0));
        QVERIFY(!d.markedTone().has_value());
        QVERIFY(d.snapshot() != marked);
    }

    // Tone marking is off on a new display, and feeding a clean sine does not turn it on.
    void toneMarkOffByDefault() {
        SpectrumDisplay d;
        QVERIFY(!d.toneMarked());
        d.resize(617, 57);
        pump([&d](std::span<const float> s) { d.feed(s, kRate); }, tones(0.5, {440.0}, {0.5}, 0.0));
        QVERIFY(!d.markedTone().has_value());
    }

    void colourMapPictures_data() {
        QTest::addColumn<int>("map");
        QTest::addColumn<quint64>("plot");
        // Each map's expected checksum of the plot image; any change in how the spectrogram draws
        // changes these.
        QTest::newRow("viridis") << 0 << 0xc2212c1a28c66536ull;
        QTest::newRow("cividis") << 1 << 0x13c8c11c1290165eull;
        QTest::newRow("magma") << 2 << 0x416d215307a64ce2ull;
    }
    void colourMapPictures() {
        QFETCH(int, map);
        QFETCH(quint64, plot);
        SpectrogramDisplay d;
        d.resize(617, 241);
        d.setOption(DisplayOption::Scroll, true);
        d.setColourMap(map);
        // A colour map once set is read back as that map.
        QCOMPARE(d.colourMap(), std::optional<int>(map));
        const auto feed = [&d](std::span<const float> s) { d.feed(s, 44100); };
        const std::vector<float> chirp = chirpWithClicks(44100, 4.0, 100.0, 10000.0, 4.0);
        // 44100 / 60 is 735 samples per piece, the same tick-sized pieces the pump helper uses at
        // its own rate.
        const std::size_t tick = 44100 / 60;
        for (std::size_t i = 0; i < chirp.size(); i += tick)
            feed(std::span<const float>(chirp).subspan(i, std::min(tick, chirp.size() - i)));
        const QImage image = d.plotImage();
        // Every pixel is one of the map's colours.
        const analysis::Palette& colours = analysis::colourMap(map);
        // Every fifth column of every seventh row is checked, each pixel compared with the map's
        // colours.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 5)
                QVERIFY(std::find(colours.begin(), colours.end(), image.pixel(x, y)) !=
                        colours.end());
        QCOMPARE(checksum(image), plot);
        // A palette index set afterwards wins again.
        d.setPaletteIndex(2);
        QVERIFY(!d.colourMap().has_value());
    }
};

QTEST_MAIN(HoldAndMarksTest)
#include "hold_and_marks_test.moc"
