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
#include "platform/displays/column_writer.h"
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
std::map<int, double>& aloneTimes() {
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

// A plain column at the display's size, with the display's mapping and palette.
struct PlainColumns {
    explicit PlainColumns(int n) : samples(noise(n)) {
        SpectrogramCanvas::Axes axes;
        axes.drawScale = true;
        axes.scroll = true;
        axes.columnSeconds = n / 2.0 / 22050.0;
        canvas.setAxes(axes);
        canvas.setWidgetSize(kWidgetSize);
        column.configure(n, canvas.plotRect().height());
        column.setMapping({30, -90, true});
        column.setPalette(analysis::builtinPalette(1));
    }
    SpectrogramCanvas canvas;
    analysis::SpectrogramColumn column;
    std::vector<float> samples;
};

// As the display writes plain columns: colours straight into the image, in batches of what
// a sixtieth of a second at 44.1 kHz brings, neighbours within a batch written together.
void spectrogramColumn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlainColumns plain(n);
    ColumnWriter writer(plain.column, plain.canvas);
    constexpr int kSamplesPerBatch = 44100 / 60;
    int batched = 0;
    for (auto _ : state) {
        writer.add(plain.samples.data());
        batched += n / 2;
        if (batched >= kSamplesPerBatch) {
            writer.finish();
            batched -= kSamplesPerBatch;
        }
        benchmark::ClobberMemory();
    }
    writer.finish();
}

// Every column written by itself, as a batch of one column is.
void spectrogramColumnAlone(benchmark::State& state) {
    PlainColumns plain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plain.column.compute(plain.samples.data(), plain.canvas.nextColumn());
        plain.canvas.columnWritten();
        benchmark::ClobberMemory();
    }
}

// The two halves of a column, to show where its time goes.
void columnLevelsOnly(benchmark::State& state) {
    PlainColumns plain(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(plain.column.rows()));
    for (auto _ : state) {
        plain.column.compute(plain.samples.data(), levels.data());
        benchmark::ClobberMemory();
    }
}

void columnPixelsOnly(benchmark::State& state) {
    PlainColumns plain(256);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(plain.column.rows()), 200);
    const auto& palette = analysis::builtinPalette(1);
    for (auto _ : state) {
        plain.canvas.writeColumn(levels.data(), palette, false);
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
// The three lengths the ratio is printed for, the fastest of seven repetitions of each.
void atEachLength(benchmark::internal::Benchmark* b) {
    b->Arg(256)->Arg(512)->Arg(2048);
    b->Repetitions(7)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
}
BENCHMARK(bareTransform)->Apply(atEachLength);
BENCHMARK(spectrogramColumn)->Apply(atEachLength);
BENCHMARK(spectrogramColumnAlone)->Apply(atEachLength);

// Collects the per-iteration times to print the ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            // Single runs, or the "min" aggregate when the benchmark repeats.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "min") continue;
            if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
            const std::string& name = r.run_name.function_name;
            if (r.run_name.args.empty()) continue;
            const int n = std::stoi(r.run_name.args);
            // CPU time: the machine is shared, so wall time counts other people's work.
            const double t = r.GetAdjustedCPUTime();
            if (name == "bareTransform") bareTimes()[n] = t;
            if (name == "spectrogramColumn") columnTimes()[n] = t;
            if (name == "spectrogramColumnAlone") aloneTimes()[n] = t;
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
        std::printf("  %5d: column %8.1f ns, transform %8.1f ns, ratio %.2fx", n, it->second, bare,
                    it->second / bare);
        const auto alone = aloneTimes().find(n);
        if (alone != aloneTimes().end())
            std::printf(" (a column alone %.1f ns, %.2fx)", alone->second, alone->second / bare);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
