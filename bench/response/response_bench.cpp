// How soon a command is heard: the volume wheel turned to zero, and Stop, each against a paplay
// that is killed at the same moment. The engine plays a 1 kHz tone and paplay a 4 kHz tone at
// once; both are recorded together at the sink monitor, and each tone's last loud millisecond
// is found by its own narrow-band level. The figure is the engine's fall to silence less
// paplay's, read from sample positions in the one recording, so neither the recorder's delay
// nor its jitter enters it.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"

namespace {

constexpr double kEngineHz = 1000.0;
constexpr double kPaplayHz = 4000.0;
constexpr std::size_t kWindow = MonitorRecorder::kRate / 200;  // 5 ms
constexpr std::size_t kStep = MonitorRecorder::kRate / 1000;   // 1 ms

// Amplitude of the `hz` component of x[begin, begin + kWindow).
double level(const std::vector<float>& x, std::size_t begin, double hz) {
    const double w = 2.0 * M_PI * hz / MonitorRecorder::kRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = begin; i < begin + kWindow; ++i) {
        const double s0 = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(kWindow);
}

// Sample index where the `hz` tone was last at half its steady level, or -1 if never heard.
std::ptrdiff_t lastLoud(const std::vector<float>& x, std::size_t from, double hz) {
    std::vector<double> levels;
    for (std::size_t i = from; i + kWindow <= x.size(); i += kStep)
        levels.push_back(level(x, i, hz));
    if (levels.empty()) return -1;
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double steady = sorted[sorted.size() * 9 / 10];
    if (steady < 0.05) return -1;
    for (std::size_t k = levels.size(); k > 0; --k)
        if (levels[k - 1] > steady / 2) return static_cast<std::ptrdiff_t>(from + (k - 1) * kStep);
    return -1;
}

bool bothHeard(const MonitorRecorder& rec) {
    const auto& x = rec.samples();
    if (x.size() < kWindow * 4) return false;
    const std::size_t at = x.size() - kWindow * 4;
    return level(x, at, kEngineHz) > 0.1 && level(x, at, kPaplayHz) > 0.1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One trial: both tones sounding, then paplay killed and `act` done on the engine at once.
// Returns the engine's last loud moment less paplay's, in ms, or NaN when a tone was missing.
double trial(AudioEngine& engine, MonitorRecorder& rec, const QString& ours, const QString& theirs,
             const std::function<void()>& act) {
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    const std::size_t from = rec.size();
    engine.volumeStage().setLevel(16384);
    engine.wavFile().setFileName(ours);
    engine.wavOut().start();
    QProcess paplay;
    paplay.start("paplay", {theirs});
    if (!QTest::qWaitFor([&] { return bothHeard(rec); }, 5000)) {
        std::fprintf(stderr, "the two tones were not heard together\n");
        paplay.kill();
        paplay.waitForFinished(2000);
        return std::nan("");
    }
    QTest::qWait(300);
    paplay.kill();
    act();
    if (!rec.recordFor(500)) return std::nan("");
    paplay.waitForFinished(2000);
    engine.wavOut().stop();
    if (ended.isEmpty()) ended.wait(2000);
    engine.volumeStage().setLevel(16384);
    const auto engineLast = lastLoud(rec.samples(), from, kEngineHz);
    const auto paplayLast = lastLoud(rec.samples(), from, kPaplayHz);
    if (engineLast < 0 || paplayLast < 0) return std::nan("");
    return static_cast<double>(engineLast - paplayLast) * 1000.0 / MonitorRecorder::kRate;
}

void report(const char* what, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("  %s: no trial measured\n", what);
        return;
    }
    std::printf(
        "  %s: engine silent %+.1f ms after paplay (median of %zu; min %+.1f, max %+.1f)"
        " goal <= +30\n",
        what, median(v), v.size(), *std::min_element(v.begin(), v.end()),
        *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!soundServerNamed()) return 2;
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.wav");
    const QString theirs = dir.filePath("theirs.wav");
    if (!writeSine(ours, 44100, kEngineHz, 6.0, 0.3) ||
        !writeSine(theirs, 44100, kPaplayHz, 6.0, 0.3))
        return 1;

    QElapsedTimer clock;
    clock.start();
    AudioEngine engine;
    MonitorRecorder rec(clock);
    if (!rec.start() || !rec.recordFor(300)) return 1;

    std::vector<double> volume, stop;
    for (int t = 0; t < trials; ++t) {
        const double v =
            trial(engine, rec, ours, theirs, [&] { engine.volumeStage().setLevel(0); });
        if (!std::isnan(v)) volume.push_back(v);
        const double s = trial(engine, rec, ours, theirs, [&] { engine.wavOut().stop(); });
        if (!std::isnan(s)) stop.push_back(s);
    }
    std::printf("command to silence at the sink monitor, against paplay killed at that moment:\n");
    report("volume to zero", volume);
    report("Stop          ", stop);
    return volume.empty() || stop.empty() ? 1 : 0;
}
