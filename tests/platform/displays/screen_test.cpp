// The displays repaint only what changed: the rows the oscilloscope's afterglow still
// touches, the new columns of a scrolling spectrogram (the rest is moved on screen by the
// toolkit). Whatever reached the screen after many such frames must be what painting the
// whole display now gives.
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "support/test_signals.h"

namespace {

// Each value is one display setting whose partial repaints are checked.
enum class Kind { SpectrogramScroll, SpectrogramSweep, ScopeFrames, ScopeRollingScroll, Spectrum };

// Lets the test drive the three display types alike: `widget` owns the display, and both functions
// call into that same object through a plain pointer, so they are usable only while `widget` holds
// it.
struct Shown {
    std::unique_ptr<QWidget> widget;
    std::function<void(std::span<const float>, int)> feed;
    std::function<QImage()> snapshot;
};

template <typename Display>
Shown displayed(std::unique_ptr<Display> d, QSize size) {
    d->resize(size);
    // The pointer is taken before ownership moves into Shown, so the lambdas still reach the
    // display afterwards.
    Display* p = d.get();
    return {std::move(d), [p](std::span<const float> x, int rate) { p->feed(x, rate); },
            [p] { return p->snapshot(); }};
}

Shown make(Kind kind) {
    if (kind == Kind::SpectrogramScroll || kind == Kind::SpectrogramSweep) {
        auto d = std::make_unique<SpectrogramDisplay>();
        d->setOption(DisplayOption::DrawScale, true);
        d->setOption(DisplayOption::Scroll, kind == Kind::SpectrogramScroll);
        return displayed(std::move(d), QSize(617, 241));
    }
    // The spectrum keeps its default options.
    if (kind == Kind::Spectrum)
        return displayed(std::make_unique<SpectrumDisplay>(), QSize(617, 57));
    auto d = std::make_unique<OscilloscopeDisplay>();
    d->setOption(DisplayOption::DrawScale, true);
    // ScopeFrames takes the remaining path with only the axes set.
    if (kind == Kind::ScopeRollingScroll) {
        d->setOption(DisplayOption::Rolling, true);
        d->setOption(DisplayOption::Scroll, true);
    }
    return displayed(std::move(d), QSize(617, 101));
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class ScreenTest : public QObject {
    Q_OBJECT
private slots:
    void screenShowsWhatAWholePaintGives_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("spectrogram scrolling") << Kind::SpectrogramScroll;
        QTest::newRow("spectrogram sweeping") << Kind::SpectrogramSweep;
        QTest::newRow("oscilloscope frames") << Kind::ScopeFrames;
        QTest::newRow("oscilloscope rolling") << Kind::ScopeRollingScroll;
        QTest::newRow("spectrum") << Kind::Spectrum;
    }
    void screenShowsWhatAWholePaintGives() {
        QFETCH(Kind, kind);
        Shown shown = make(kind);
        QWidget& w = *shown.widget;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        constexpr int kRate = 22050;
        // Loud, then quiet (the afterglow shrinks to a band), then loud again.
        std::vector<float> signal = chirpWithClicks(kRate, 3.0, 100.0, 10000.0, 3.0);
        // The middle third is scaled to 5 %, giving the quiet stretch.
        for (std::size_t i = signal.size() / 3; i < 2 * signal.size() / 3; ++i) signal[i] *= 0.05f;
        // 22050 / 60 truncates to 367 samples a feed, near 60 feeds a second; three seconds make
        // 181 feeds, the last cut to 90 samples by the min below.
        const std::size_t tick = kRate / 60;
        int frame = 0;
        for (std::size_t i = 0; i < signal.size(); i += tick, ++frame) {
            shown.feed(std::span<const float>(signal).subspan(i, std::min(tick, signal.size() - i)),
                       kRate);
            // Posted update requests are delivered and then painted before any grab, so the screen
            // reflects this feed.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // The screen is compared on every twentieth feed, frames 19, 39 and so on up to 179:
            // nine checks.
            if (frame % 20 != 19) continue;
            const QImage screen =
                w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage whole = shown.snapshot().convertToFormat(QImage::Format_RGB32);
            // Sizes are compared first so that a mismatch there is reported plainly; the frame
            // number names which check failed.
            QCOMPARE(screen.size(), whole.size());
            QVERIFY2(screen == whole, qPrintable(QStringLiteral("frame %1").arg(frame)));
        }
    }
};

QTEST_MAIN(ScreenTest)
#include "screen_test.moc"
