/*
 * Drives a DisplayPump with a sample feed and checks what one tick does: the pump pulls each feed
 * it was given and hands the samples to that feed's own chain of three displays. It stops after a
 * pull that comes back short or after kMaxPulls pulls. FakeFeed serves samples from a queue, or
 * without end, and counts its pulls, which is how the tests see where the pump stopped. The timer
 * runs only once started, and every test here calls tick by hand instead.
 */
#include <QTest>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "platform/analysis/sample_feed.h"
#include "platform/displays/display_pump.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"

namespace {

// Hands over what was queued, up to what pull() asks for.
class FakeFeed : public SampleFeed {
public:
    // Samples waiting to be handed over, oldest first.
    std::deque<float> queued;
    // The rate reported to the pump; queueTone divides by it, so it must be set before queueing.
    int rate = 0;
    // Counts every pull, empty ones included.
    int pulls = 0;
    // When set, every pull fills the whole buffer, so the feed never runs dry.
    bool endless = false;

    // Copies at most max samples from the front of the queue and removes them, returning how many;
    // an empty queue answers 0.
    std::size_t pull(float* dst, std::size_t max) override {
        ++pulls;
        if (endless) {
            std::fill(dst, dst + max, 0.25f);
            return max;
        }
        const std::size_t n = std::min(max, queued.size());
        std::copy(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(n), dst);
        queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    int sampleRate() const override { return rate; }

    // Appends count samples of a sine at hz, each call starting again at phase zero; at 22050,
    // 1000 samples last about 45 ms.
    void queueTone(std::size_t count, double hz, double amplitude) {
        for (std::size_t i = 0; i < count; ++i)
            queued.push_back(static_cast<float>(
                amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    }
};

}  // namespace

class DisplayPumpTest : public QObject {
    Q_OBJECT
private slots:
    void timerRunsOnlyAfterStart() {
        FakeFeed feed;
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        DisplayPump pump;
        pump.add(feed, DisplayChain{&g, &o, &s});
        QVERIFY(!pump.timer().isActive());
        // About 1000 / 60 ms, so the displays are fed about sixty times a second.
        QVERIFY(pump.timer().interval() >= 15 && pump.timer().interval() <= 17);
        // A coarse timer's slack would add to how far the picture trails the sound.
        QCOMPARE(pump.timer().timerType(), Qt::PreciseTimer);
        pump.start();
        QVERIFY(pump.timer().isActive());
        pump.stop();
        QVERIFY(!pump.timer().isActive());
    }

    void tickFeedsAllThreeDisplays_data() {
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("columns");
        // 736 samples at 44100 are about one sixtieth of a second and make one spectrogram column;
        // 40000 take more than one pull and must give 155 columns.
        QTest::newRow("one tick of sound") << 736 << 1;
        QTest::newRow("more than one pull") << 40000 << 155;
    }
    void tickFeedsAllThreeDisplays() {
        QFETCH(int, queued);
        QFETCH(int, columns);
        FakeFeed feed;
        feed.rate = 44100;
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        DisplayPump pump;
        pump.add(feed, DisplayChain{&g, &o, &s});
        feed.queueTone(static_cast<std::size_t>(queued), 3000.0, 0.5);
        pump.tick();
        // One tick must drain the queue, over as many pulls as it takes.
        QVERIFY(feed.queued.empty());
        QCOMPARE(g.sweepPosition(), columns);
        QCOMPARE(g.axisRate(), 44100);
        QVERIFY(o.isActive());
        QVERIFY(s.isActive());
        // A 3000 Hz tone of amplitude 0.5 must lift some spectrum bar above 0.5.
        QVERIFY(*std::max_element(s.barLevels().begin(), s.barLevels().end()) > 0.5f);
    }

    void emptyFeedLeavesDisplaysAlone() {
        FakeFeed feed;
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        DisplayPump pump;
        pump.add(feed, DisplayChain{&g, &o, &s});
        pump.tick();
        // A pull that returns nothing ends the tick after that one pull.
        QCOMPARE(feed.pulls, 1);
        QCOMPARE(g.sweepPosition(), 0);
        QVERIFY(!o.isActive());
        QVERIFY(!s.isActive());
    }

    void endlessFeedCannotHoldTheTick() {
        FakeFeed feed;
        feed.endless = true;
        feed.rate = 0;  // nothing known about the rate yet
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        DisplayPump pump;
        pump.add(feed, DisplayChain{&g, &o, &s});
        pump.tick();
        // A feed that never runs dry is pulled exactly kMaxPulls times, so it cannot keep the tick
        // going.
        QCOMPARE(feed.pulls, DisplayPump::kMaxPulls);
        // With a feed rate of 0 the spectrogram's axis keeps the display's own rate.
        QCOMPARE(g.axisRate(), g.sampleRate());
    }

    void clippedSoundReachesTheOverflowSignal() {
        FakeFeed feed;
        feed.rate = 22050;
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        DisplayPump pump;
        pump.add(feed, DisplayChain{&g, &o, &s});
        int overflows = 0;
        QObject::connect(&g, &SpectrogramDisplay::overflow, [&] { ++overflows; });
        feed.queueTone(1000, 500.0, 0.3);
        pump.tick();
        // The 0.3 tone raises nothing; the clipped 1.5 tone raises overflow once for its tick.
        QCOMPARE(overflows, 0);
        feed.queueTone(1000, 500.0, 1.5);
        pump.tick();
        QCOMPARE(overflows, 1);
    }

    // One timer serves every chain: a tick drains each feed into its own chain only.
    void oneTickServesEveryChain_data() {
        QTest::addColumn<int>("liveQueued");
        QTest::addColumn<int>("fileQueued");
        QTest::newRow("both") << 2000 << 3000;
        QTest::newRow("live only") << 2000 << 0;
        QTest::newRow("file only") << 0 << 3000;
        QTest::newRow("neither") << 0 << 0;
    }
    void oneTickServesEveryChain() {
        QFETCH(int, liveQueued);
        QFETCH(int, fileQueued);
        FakeFeed live;
        FakeFeed file;
        live.rate = 22050;
        file.rate = 44100;
        live.queueTone(static_cast<std::size_t>(liveQueued), 1000.0, 0.5);
        file.queueTone(static_cast<std::size_t>(fileQueued), 1000.0, 0.5);
        SpectrogramDisplay lg, fg;
        OscilloscopeDisplay lo, fo;
        SpectrumDisplay ls, fs;
        DisplayPump pump;
        pump.add(live, DisplayChain{&lg, &lo, &ls});
        pump.add(file, DisplayChain{&fg, &fo, &fs});
        pump.tick();
        QVERIFY(live.queued.empty() && file.queued.empty());
        // Each feed is pulled once, since one pull takes all it holds, and an empty feed is still
        // asked once.
        QCOMPARE(live.pulls, 1);
        QCOMPARE(file.pulls, 1);
        QCOMPARE(lo.isActive(), liveQueued > 0);
        QCOMPARE(ls.isActive(), liveQueued > 0);
        QCOMPARE(fo.isActive(), fileQueued > 0);
        QCOMPARE(fs.isActive(), fileQueued > 0);
        // A chain that got nothing keeps its own rate on the axis; one that got samples takes its
        // feed's rate.
        QCOMPARE(lg.axisRate(), liveQueued > 0 ? 22050 : lg.sampleRate());
        QCOMPARE(fg.axisRate(), fileQueued > 0 ? 44100 : fg.sampleRate());
    }

    void aPumpWithoutChainsTicksIdle() {
        DisplayPump pump;
        // A pump with no chains is empty, yet ticking it and starting its timer still work.
        QVERIFY(pump.isEmpty());
        pump.tick();
        pump.start();
        QVERIFY(pump.timer().isActive());
    }
};

QTEST_MAIN(DisplayPumpTest)
#include "display_pump_test.moc"
