// Feeds each analysis display a test signal the way the display pump does (one tick's worth
// of samples at a time) and writes what it shows to PNG files in the given folder.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "support/test_signals.h"

namespace {

// Splits the signal into chunks of rate / 60 samples, one display tick's worth, and feeds them in
// order. For example, at 44100 Hz each chunk is 735 samples. The loop checks only where a chunk
// starts, so the last chunk fed can run up to one tick past upTo. A chunk at the end of the signal
// is shortened to what is left.
template <typename Display>
void pump(Display& d, const std::vector<float>& s, int rate, std::size_t upTo) {
    const std::size_t tick = static_cast<std::size_t>(rate) / 60;
    for (std::size_t i = 0; i < upTo && i < s.size(); i += tick) {
        const std::size_t n = std::min(tick, s.size() - i);
        d.feed(std::span<const float>(s.data() + i, n), rate);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int rate = analysis::kDefaultSampleRate;
    const auto signal = chirpWithClicks(rate, 6.0, 100.0, 10000.0, 6.0);

    // Each scroll mode gets a new display, but the linear and log passes share one. So the log
    // picture is drawn on top of the columns left by the linear pass, and both passes feed the
    // same first four fifths again.
    for (const bool scroll : {true, false}) {
        SpectrogramDisplay g;
        g.resize(617, 241);
        g.setOption(DisplayOption::DrawScale, true);
        g.setOption(DisplayOption::Scroll, scroll);
        for (const bool log : {false, true}) {
            g.setOption(DisplayOption::LogAmplitude, log);
            pump(g, signal, rate, signal.size() * 4 / 5);
            const QString name = QStringLiteral("%1/spectrogram-%2-%3.png")
                                     .arg(dir, scroll ? "scroll" : "sweep", log ? "log" : "linear");
            g.snapshot().save(name);
            std::printf("%s\n", qPrintable(name));
        }
    }
    // Scroll and Rolling are switched together, so this draws two pictures: both options on, then
    // both off.
    for (const bool rolling : {true, false}) {
        OscilloscopeDisplay o;
        o.resize(617, 101);
        o.setOption(DisplayOption::DrawScale, true);
        o.setOption(DisplayOption::Scroll, rolling);
        o.setOption(DisplayOption::Rolling, rolling);
        // Passing rate as upTo feeds one second of the signal.
        pump(o, signal, rate, static_cast<std::size_t>(rate));
        const QString name =
            QStringLiteral("%1/oscilloscope-%2.png").arg(dir, rolling ? "rolling" : "frames");
        o.snapshot().save(name);
        std::printf("%s\n", qPrintable(name));
    }
    for (const bool gaps : {true, false}) {
        SpectrumDisplay s;
        s.resize(617, 57);
        s.setOption(DisplayOption::BarGaps, gaps);
        // Only the first half of the signal is fed before the spectrum picture is taken.
        pump(s, signal, rate, signal.size() / 2);
        const QString name =
            QStringLiteral("%1/spectrum-%2.png").arg(dir, gaps ? "bar-gaps" : "bars");
        s.snapshot().save(name);
        std::printf("%s\n", qPrintable(name));
    }

    // What a visitor can ask: the read-out under the pointer, the strongest tone, the colour
    // maps and a held chain's mark.
    std::vector<float> tune(static_cast<std::size_t>(rate) * 2);
    // Builds two seconds of 440 Hz with its 880 Hz and 1320 Hz harmonics, each louder than the
    // next, so that one tone is clearly the strongest.
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        tune[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440.0 * t) +
                                     0.15 * std::sin(2 * std::numbers::pi * 880.0 * t) +
                                     0.1 * std::sin(2 * std::numbers::pi * 1320.0 * t));
    }
    // dir is captured by reference, so every picture lands in the folder chosen from argv[1], or
    // in the temporary folder.
    const auto save = [&dir](const AnalysisDisplay& d, const QString& what) {
        const QString name = QStringLiteral("%1/%2.png").arg(dir, what);
        d.snapshot().save(name);
        std::printf("%s\n", qPrintable(name));
    };
    {
        SpectrogramDisplay g;
        g.resize(617, 241);
        g.setOption(DisplayOption::DrawScale, true);
        g.setOption(DisplayOption::Scroll, true);
        pump(g, signal, rate, signal.size() * 4 / 5);
        const QRect plot = g.plotRect();
        // Places the pointer three fifths of the way across the plot and three quarters of the way
        // down, then saves the picture with its read-out.
        g.pointAt(QPoint(plot.left() + plot.width() * 3 / 5, plot.top() + plot.height() * 3 / 4));
        save(g, QStringLiteral("readout-spectrogram"));
        // The pointer is cleared before holding, so the held picture shows only the held mark and
        // no read-out.
        g.pointAt(std::nullopt);
        g.setHeld(true);
        save(g, QStringLiteral("held-spectrogram"));
    }
    // Each map on a display of its own, so that no column of another map is left in the picture.
    for (int map = 0; map < analysis::kColourMapCount; ++map) {
        SpectrogramDisplay g;
        g.resize(617, 241);
        g.setOption(DisplayOption::DrawScale, true);
        g.setOption(DisplayOption::Scroll, true);
        g.setColourMap(map);
        pump(g, signal, rate, signal.size());
        save(g, QStringLiteral("map-%1").arg(QString::fromLatin1(
                    analysis::kColourMapNames[static_cast<std::size_t>(map)].data())));
    }
    {
        OscilloscopeDisplay o;
        o.resize(617, 101);
        o.setOption(DisplayOption::DrawScale, true);
        // Half of the tune is one second of samples.
        pump(o, tune, rate, tune.size() / 2);
        const QRect plot = o.plotRect();
        o.pointAt(QPoint(plot.left() + plot.width() / 3, plot.top() + plot.height() / 4));
        save(o, QStringLiteral("readout-oscilloscope"));
    }
    {
        SpectrumDisplay s;
        s.resize(617, 57);
        // The sample rate is set before any samples are fed, alongside tone marking.
        s.setSampleRate(rate);
        s.setToneMarked(true);
        pump(s, tune, rate, tune.size());
        save(s, QStringLiteral("tone-spectrum"));
        const QRect plot = s.plotRect();
        // Places the pointer three fifths of the way across, at the plot's vertical centre. The
        // tone mark stays on from the picture before.
        s.pointAt(QPoint(plot.left() + plot.width() * 3 / 5, plot.center().y()));
        save(s, QStringLiteral("readout-spectrum"));
    }
    return 0;
}
