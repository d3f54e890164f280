// A full rescan of the thirty category folders (what every keystroke in the root box costs)
// against a bare directory listing of the same tree, measured in the same run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/files/folder_listing.h"
#include "support/board_fixture.h"

namespace {

constexpr int kFolders = board::kCategoryCount;
// The inner loop of buildTree runs i from 1 to kFilesPerFolder - 1, so each folder gets a label
// file and 100 sounds.
constexpr int kFilesPerFolder = 101;  // one label file and a hundred sounds
// One frame at 60 Hz is about 16.67 ms.
constexpr double kFrameMs = 1000.0 / 60.0;

// Builds Switch_1 through Switch_kFolders under root, which must end in '/'. Each folder gets an
// empty label file and empty .wav files: opening for writing creates each file, and the QFile
// closes it when it goes out of scope. The first failure returns false and leaves the tree part
// built.
bool buildTree(const QString& root) {
    for (int n = 1; n <= kFolders; ++n) {
        const QString folder = root + QStringLiteral("Switch_%1/").arg(n);
        if (!QDir().mkpath(folder)) return false;
        QFile label(folder + QStringLiteral("Category %1.txt").arg(n));
        if (!label.open(QIODevice::WriteOnly)) return false;
        for (int i = 1; i < kFilesPerFolder; ++i) {
            QFile sound(folder + QStringLiteral("Recording %1.wav").arg(i));
            if (!sound.open(QIODevice::WriteOnly)) return false;
        }
    }
    return true;
}

// Keeps the mean real and CPU time of each benchmark, in milliseconds, for the summary. On a
// shared machine the CPU time is the steadier figure.
class CapturingReporter : public benchmark::ConsoleReporter {
public:
    // Both maps are keyed by function name. With repetitions, each run overwrites the one before,
    // so the last repetition's figure is kept.
    std::map<std::string, double> milliseconds;
    std::map<std::string, double> cpuMilliseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows are skipped. Each time is per iteration in the run's unit, so
            // dividing by the multiplier gives seconds. For example, 250 µs divided by 1e6 is
            // 0.00025 s, which is stored as 0.25 ms.
            if (run.run_type != Run::RT_Iteration) continue;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            milliseconds[run.run_name.function_name] = seconds * 1000.0;
            cpuMilliseconds[run.run_name.function_name] =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    // The trailing slash matters because buildTree and the bare listing add folder names straight
    // onto root.
    const QString root = dir.path() + QLatin1Char('/');
    if (!dir.isValid() || !buildTree(root)) {
        std::fprintf(stderr, "cannot build the library tree in %s\n", qPrintable(dir.path()));
        return 1;
    }

    // The board with its view faked: the rescan is the board's work, not the buttons' paint.
    BoardModel::Controls controls;
    controls.libraryRoot = root;
    BoardRig rig(controls);
    rig.log.keeping = false;

    // encodeName gives the local file-system bytes, so std::filesystem opens the same folders that
    // Qt created.
    const std::string rootPath = QFile::encodeName(root).toStdString();
    benchmark::RegisterBenchmark("bare_listing", [&](benchmark::State& state) {
        for (auto _ : state) {
            std::size_t names = 0;
            for (int n = 1; n <= kFolders; ++n) {
                std::error_code ec;
                // The error_code form ends one folder's loop on a missing or unreadable folder
                // instead of throwing.
                for (std::filesystem::directory_iterator
                         it(rootPath + "Switch_" + std::to_string(n), ec),
                     end;
                     !ec && it != end; it.increment(ec)) {
                    std::string name = it->path().filename().string();
                    benchmark::DoNotOptimize(name);
                    ++names;
                }
            }
            benchmark::DoNotOptimize(names);
        }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("folder_listing", [&](benchmark::State& state) {
        for (auto _ : state) {
            for (int n = 1; n <= kFolders; ++n) {
                // Each listFolder result is kept alive through DoNotOptimize, so the listing work
                // cannot be dropped as unused.
                auto listing = listFolder(root + QStringLiteral("Switch_%1").arg(n));
                benchmark::DoNotOptimize(listing);
            }
        }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("rescan_captions", [&](benchmark::State& state) {
        for (auto _ : state) rig.board().loadButtonCaptions();
    })->Unit(benchmark::kMicrosecond);

    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The first button's caption should be the first folder's label file name without ".txt". If
    // it is not, the timings measured a rescan that found nothing.
    if (rig.view.captions[0] != QStringLiteral("Category 1")) {
        std::fprintf(stderr, "the rescan did not caption the buttons\n");
        return 1;
    }
    const auto summary = [](const char* kind, const std::map<std::string, double>& ms) {
        // If a filter left out either benchmark, the summary line is skipped.
        if (!ms.count("rescan_captions") || !ms.count("bare_listing")) return;
        const double rescan = ms.at("rescan_captions");
        const double bare = ms.at("bare_listing");
        // For example, a rescan of 0.5 ms against a 0.2 ms bare listing prints 2.50 x, and 3.0 %
        // of a 16.7 ms frame.
        std::printf(
            "%s: rescan of %d folders x %d files %.3f ms = %.2f x a bare listing (%.3f ms) "
            "= %.1f %% of one display frame (%.1f ms)\n",
            kind, kFolders, kFilesPerFolder, rescan, rescan / bare, bare, 100.0 * rescan / kFrameMs,
            kFrameMs);
    };
    std::printf("\n");
    summary("real time", reporter.milliseconds);
    summary("CPU time ", reporter.cpuMilliseconds);
    return 0;
}
