// One spectrogram column (window, transform, levels, palette, pixel write) against a bare
// FFTW transform of the same length, measured in one run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <vector>

#include "platform/analysis/palette.h"
#include "platform/analysis/real_fft.h"
#include "platform/analysis/spectrogram_column.h"
#include "platform/displays/spectrogram_canvas.h"

namespace {

constexpr QSize kWidgetSize(617, 241);  // the spectrogram as the window places it

std::map<int, double>& bareTimes() {
    static std::map<int, double> t;
    return t;
}
std::map<int, double>& columnTimes() {
    static std::map<int, double> t;
    return t;
}

std::vector<float> noise(int n) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<float>(
            0.5 * std::sin(0.37 * i) + 0.1 * std::sin(std::numbers::pi * 0.011 * i * i / n));
    return s;
}

void bareTransform(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    analysis::RealFft fft(n);
    const auto s = noise(n);
    std::copy(s.begin(), s.end(), fft.input());
    for (auto _ : state) {
        fft.execute();
        benchmark::DoNotOptimize(fft.output());
        benchmark::ClobberMemory();
    }
}

void spectrogramColumn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SpectrogramCanvas canvas;
    SpectrogramCanvas::Axes axes;
    axes.drawScale = true;
    axes.scroll = true;
    axes.columnSeconds = n / 2.0 / 22050.0;
    canvas.setAxes(axes);
    canvas.setWidgetSize(kWidgetSize);
    analysis::SpectrogramColumn column;
    column.configure(n, canvas.plotRect().height());
    column.setMapping({30, -90, true});
    const auto s = noise(n);
    column.setPalette(analysis::builtinPalette(1));
    // As the display writes a plain column: colours straight into the image.
    for (auto _ : state) {
        column.compute(s.data(), canvas.nextColumn());
        canvas.columnWritten();
        benchmark::ClobberMemory();
    }
}

// The two halves of a column, to show where its time goes.
void columnLevelsOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    analysis::SpectrogramColumn column;
    column.configure(n, 222);
    column.setMapping({30, -90, true});
    std::vector<std::uint8_t> levels(222);
    const auto s = noise(n);
    for (auto _ : state) {
        column.compute(s.data(), levels.data());
        benchmark::ClobberMemory();
    }
}

void columnPixelsOnly(benchmark::State& state) {
    SpectrogramCanvas canvas;
    SpectrogramCanvas::Axes axes;
    axes.drawScale = true;
    axes.scroll = true;
    canvas.setAxes(axes);
    canvas.setWidgetSize(kWidgetSize);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(canvas.plotRect().height()), 200);
    const auto& palette = analysis::builtinPalette(1);
    for (auto _ : state) {
        canvas.writeColumn(levels.data(), palette, false);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(columnLevelsOnly)->Arg(256)->Arg(2048);
BENCHMARK(columnPixelsOnly);
// The ratio compares the fastest of several repetitions of each: on a shared machine the
// slower ones measure other people's work.
double fastest(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}
BENCHMARK(bareTransform)
    ->Arg(256)->Arg(512)->Arg(2048)
    ->Repetitions(7)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
BENCHMARK(spectrogramColumn)
    ->Arg(256)->Arg(512)->Arg(2048)
    ->Repetitions(7)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);

// Collects the per-iteration times to print the ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            // Single runs, or the "min" aggregate when the benchmark repeats.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "min") continue;
            if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const auto slash = name.find('/');
            if (slash == std::string::npos || r.run_name.args.empty()) continue;
            const int n = std::stoi(name.substr(slash + 1));
            // CPU time: the machine is shared, so wall time counts other people's work.
            const double t = r.GetAdjustedCPUTime();
            if (name.rfind("bareTransform", 0) == 0) bareTimes()[n] = t;
            if (name.rfind("spectrogramColumn", 0) == 0) columnTimes()[n] = t;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The canvas lays out its axis labels with fonts, which need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nspectrogram column / bare transform (goal within 1.5x):\n");
    for (const auto& [n, bare] : bareTimes()) {
        const auto it = columnTimes().find(n);
        if (it == columnTimes().end() || bare <= 0.0) continue;
        std::printf("  %5d: column %8.1f ns, transform %8.1f ns, ratio %.2fx\n", n, it->second,
                    bare, it->second / bare);
    }
    benchmark::Shutdown();
    return 0;
}
