#include <QPaintEvent>
#include <QTest>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "platform/displays/idle_watch.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrum_display.h"
#include "platform/displays/trace_render.h"

namespace {

std::vector<float> tone(std::size_t count, double hz, double amplitude, int rate = 22050) {
    std::vector<float> s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

// Rows with a pixel of the given colour in column x, top first.
std::vector<int> rowsOf(const QImage& img, int x, QRgb colour) {
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if ((img.pixel(x, y) | 0xff000000u) == colour) rows.push_back(y);
    return rows;
}

bool hasColour(const QImage& img, QRgb colour) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) | 0xff000000u) == colour) return true;
    return false;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(128, 128, 128);

// The rectangles a widget is asked to paint.
class PaintRects : public QObject {
public:
    explicit PaintRects(QWidget& w) { w.installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
};

}  // namespace

class TraceDisplaysTest : public QObject {
    Q_OBJECT
private slots:
    void scopeTraceIsWhiteWhileFedAndGreyWhenIdle() {
        OscilloscopeDisplay o;
        o.resize(617, 101);
        QVERIFY(!o.isActive());
        QVERIFY(!hasColour(o.plotImage(), kWhite));
        o.feed(tone(2048, 441.0, 0.8), 22050);
        QVERIFY(o.isActive());
        QVERIFY(hasColour(o.plotImage(), kWhite));
        o.markInactive();  // what the idle timer runs
        QVERIFY(!o.isActive());
        QVERIFY(!hasColour(o.plotImage(), kWhite));
        QVERIFY(hasColour(o.plotImage(), kGrey));
        o.feed({}, 22050);  // nothing fed is no activity
        QVERIFY(!o.isActive());
    }

    void scopeSpansFullScale() {
        OscilloscopeDisplay o;
        o.resize(617, 101);
        o.setOption(DisplayOption::Accelerate, true);  // no afterglow: only this trace
        o.feed(tone(4096, 22050.0 / 64, 1.0), 22050);
        const QImage img = o.plotImage();
        int top = img.height(), bottom = -1;
        for (int x = 0; x < img.width(); ++x) {
            const auto rows = rowsOf(img, x, kWhite);
            if (rows.empty()) continue;
            top = std::min(top, rows.front());
            bottom = std::max(bottom, rows.back());
        }
        QCOMPARE(top, 0);
        QCOMPARE(bottom, img.height() - 1);
        // Every column has some trace: the line is unbroken.
        for (int x = 0; x < img.width(); ++x) QVERIFY(!rowsOf(img, x, kWhite).empty());
    }

    void triggeredModeHoldsStillRollingMoves_data() {
        QTest::addColumn<bool>("rolling");
        QTest::addColumn<bool>("still");
        QTest::newRow("triggered sweep") << false << true;
        QTest::newRow("rolling") << true << false;
    }
    void triggeredModeHoldsStillRollingMoves() {
        QFETCH(bool, rolling);
        QFETCH(bool, still);
        OscilloscopeDisplay o;
        o.resize(617, 101);
        o.setOption(DisplayOption::Scroll, true);
        o.setOption(DisplayOption::Rolling, rolling);
        o.setOption(DisplayOption::Accelerate, true);
        // 100 Hz tone: 220.5 samples a period, so untriggered views drift.
        const auto s = tone(22050, 100.0, 0.7);
        o.feed(std::span<const float>(s).first(5000), 22050);
        const QImage a = o.plotImage();
        o.feed(std::span<const float>(s).subspan(5000, 367), 22050);
        const QImage b = o.plotImage();
        QCOMPARE(a == b, still);
    }

    void rollingWithoutScrollSweepsAPen() {
        OscilloscopeDisplay o;
        o.resize(617, 101);
        o.setOption(DisplayOption::Rolling, true);
        o.setOption(DisplayOption::Scroll, false);
        const QImage empty = o.plotImage();
        const int w = empty.width();
        // A trace is 512 samples across the width: 256 samples draw the left half.
        o.feed(tone(256, 1000.0, 0.7), 22050);
        const QImage img = o.plotImage();
        QVERIFY(!rowsOf(img, 10, kWhite).empty());
        QVERIFY(!rowsOf(img, w / 2 - 3, kWhite).empty());
        QVERIFY(rowsOf(img, w / 2 + 10, kWhite).empty());
    }

    void spectrumBarPeaksAtTheTone_data() {
        QTest::addColumn<bool>("barGaps");
        QTest::newRow("separate bars") << true;
        QTest::newRow("filled curve") << false;
    }
    void spectrumBarPeaksAtTheTone() {
        QFETCH(bool, barGaps);
        SpectrumDisplay s;
        s.resize(617, 57);
        s.setOption(DisplayOption::BarGaps, barGaps);
        // Bin 32 of 256 at 22050 Hz.
        s.feed(tone(2048, 32 * 22050.0 / 256, 0.5), 22050);
        const auto levels = s.barLevels();
        const auto peak = std::max_element(levels.begin(), levels.end()) - levels.begin();
        QCOMPARE(peak, 31);
        const QImage img = s.plotImage();
        const int w = img.width();
        const int x = static_cast<int>((31 + 0.5) * w / 128);
        const auto rows = rowsOf(img, x, kWhite);
        QVERIFY(!rows.empty());
        QVERIFY(rows.front() < img.height() / 4);     // a tall bar
        QVERIFY(rowsOf(img, w - 2, kWhite).empty());  // nothing at the top of the band
        s.markInactive();
        QVERIFY(!hasColour(s.plotImage(), kWhite));
        QVERIFY(hasColour(s.plotImage(), kGrey));
    }

    void separatedBarsLeaveGaps() {
        QImage img(128, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        const std::vector<float> levels(32, 1.0f);
        trace_render::bars(img, levels, true, kWhite, kWhite, 0.75f);
        QVERIFY(rowsOf(img, 3, kWhite).empty());  // every fourth column is a gap
        QCOMPARE(rowsOf(img, 2, kWhite).size(), std::size_t{20});
        img.fill(Qt::black);
        trace_render::bars(img, levels, false, kWhite, kWhite, 0.75f);
        QCOMPARE(rowsOf(img, 3, kWhite).size(), std::size_t{20});
    }

    void barsAbovePoint2TakeTheSecondColour() {
        QImage img(4, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        const QRgb red = qRgb(255, 0, 0);
        trace_render::bars(img, std::vector<float>{1.0f}, true, kWhite, red, 0.75f);
        QCOMPARE(rowsOf(img, 0, red).size(), std::size_t{5});
        QCOMPARE(rowsOf(img, 0, kWhite).size(), std::size_t{15});
    }

    // Fading only the rows that can still change must give the very pixels a fade of the whole
    // image gives, and report every row that changed. Backgrounds above and below the drawn
    // colours cover both ways of rounding.
    void afterglowFadesAsTheWholeImageWould_data() {
        QTest::addColumn<QRgb>("background");
        QTest::newRow("dark") << qRgb(0, 0, 0);
        QTest::newRow("mid grey") << qRgb(100, 120, 140);
        QTest::newRow("light") << qRgb(250, 251, 255);
    }
    void afterglowFadesAsTheWholeImageWould() {
        QFETCH(QRgb, background);
        QImage whole(37, 40, QImage::Format_RGB32);
        whole.fill(background);
        QImage tracked = whole.copy();
        trace_render::Afterglow glow;
        glow.reset(tracked.height());
        std::mt19937 random(7);
        std::uniform_int_distribution<int> row(0, whole.height() - 1);
        std::uniform_int_distribution<int> channel(0, 255);
        for (int step = 0; step < 60; ++step) {
            const QImage before = tracked.copy();
            trace_render::fade(whole, background);
            const trace_render::RowSpan faded = glow.fade(tracked, background);
            QCOMPARE(tracked, whole);
            for (int y = 0; y < whole.height(); ++y)
                if (std::memcmp(before.constScanLine(y), whole.constScanLine(y),
                                static_cast<std::size_t>(before.bytesPerLine())) != 0)
                    QVERIFY2(y >= faded.top && y <= faded.bottom, qPrintable(QString::number(y)));
            // A band of a random colour every few steps, so that rows settle in between.
            if (step % 11 < 3 && step < 45) {
                const int a = row(random);
                const int b = row(random);
                const trace_render::RowSpan band{std::min(a, b), std::max(a, b)};
                const QRgb colour = qRgb(channel(random), channel(random), channel(random));
                for (QImage* img : {&whole, &tracked})
                    for (int y = band.top; y <= band.bottom; ++y)
                        img->setPixel(step % img->width(), y, colour);
                glow.drew(band);
            }
        }
        // Long after the last band nothing is left to fade.
        QVERIFY(glow.fade(tracked, background).isEmpty());
    }

    // A quiet tone lights a band around the middle: once the start-up rows have settled, each
    // frame repaints that band, not the whole plot, and the picture is the one a whole fade
    // gives (checked row by row above).
    void quietScopeRepaintsOnlyItsBand() {
        OscilloscopeDisplay o;
        o.resize(617, 101);
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        PaintRects painted(o);
        const auto quiet = tone(2048, 441.0, 0.1);
        for (int frame = 0; frame < trace_render::Afterglow::kFadesToSettle + 4; ++frame) {
            painted.rects.clear();
            o.feed(quiet, 22050);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QVERIFY(!painted.rects.empty());
        const QRect plot = o.plotRect();
        for (const QRect& r : painted.rects) {
            QVERIFY(r.height() < plot.height() / 4);
            QVERIFY(r.contains(QPoint(plot.center().x(), plot.center().y())));
        }
    }

    // Feeds keep a display active; it goes idle once, a full idle time after the last feed
    // (not after the first, when the watch started waiting). Time is the test's own clock,
    // and the watch's timer runs out when the test says so, at the time it was set for.
    void idleComesAFullIdleTimeAfterTheLastFeed() {
        constexpr int kIdleMs = 60;
        qint64 now = 0;
        qint64 lastFeed = 0;
        int calls = 0;
        qint64 quietWhenCalled = -1;
        IdleWatch watch(
            kIdleMs,
            [&] {
                ++calls;
                quietWhenCalled = now - lastFeed;
            },
            [&] { return now; });
        qint64 due = -1;  // when the watch's timer runs out, while it runs
        for (now = 0; now <= 10 * kIdleMs; ++now) {
            // A feed every 16 ms for twice the idle time.
            if (now <= 2 * kIdleMs && now % 16 == 0) {
                const bool started = !watch.watching();
                watch.fed();
                lastFeed = now;
                if (started) due = now + watch.waitMs();
                QVERIFY(watch.watching());
            }
            if (watch.watching() && now == due) {
                watch.expired();
                if (watch.watching()) due = now + watch.waitMs();
            }
        }
        QCOMPARE(calls, 1);
        QCOMPARE(quietWhenCalled, qint64{kIdleMs});
        QVERIFY(!watch.watching());
        watch.fed();
        watch.stop();
        QVERIFY(!watch.watching());
    }

    void oddInputsDoNotCrash_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("rolling");
        QTest::addColumn<bool>("scroll");
        QTest::newRow("rate 0 triggered") << 3000 << 0 << false << true;
        QTest::newRow("huge rolling") << 5'000'000 << 44100 << true << true;
        QTest::newRow("huge sweeping pen") << 5'000'000 << 44100 << true << false;
        QTest::newRow("one sample pen") << 1 << 8000 << true << false;
        QTest::newRow("triggered without scroll") << 3000 << 8000 << false << false;
    }
    void oddInputsDoNotCrash() {
        QFETCH(int, count);
        QFETCH(int, rate);
        QFETCH(bool, rolling);
        QFETCH(bool, scroll);
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        for (QWidget* w : {static_cast<QWidget*>(&o), static_cast<QWidget*>(&s)})
            w->resize(617, 80);
        o.setOption(DisplayOption::Rolling, rolling);
        o.setOption(DisplayOption::Scroll, scroll);
        o.setOption(DisplayOption::DrawScale, true);
        o.setFftLength(16384);
        s.setOption(DisplayOption::BarGaps, rolling);
        auto samples = tone(static_cast<std::size_t>(count), 500.0, 3.0);
        if (count > 2) samples[1] = std::numeric_limits<float>::infinity();
        o.feed(samples, rate);
        s.feed(samples, rate);
        QVERIFY(!o.snapshot().isNull());
        QVERIFY(!s.snapshot().isNull());
    }
};

QTEST_MAIN(TraceDisplaysTest)
#include "trace_displays_test.moc"
