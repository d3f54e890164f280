// Plays a steady tone from a disk that stalls for 200, 500 and 900 ms at random moments, records
// the sink's monitor with parec straight into a file and reports every gap (a quiet 10 ms block
// inside the sound), next to the same file played from a disk that never stalls. Stalls shorter
// than the read-ahead (a second) must not be heard. Meanwhile a 10 ms timer on the UI thread
// measures how late it ever fires: the UI must never wait on the disk.
//
// build-dir/bench/stream/disk_stall_bench [seconds] [stalls per stall length] [seed]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/read_ahead.h"
#include "support/faulty_source.h"

namespace {

constexpr int kRate = 22050;
constexpr int kUiTickMs = 10;

struct RunReport {
    SoundSpan span;
    qint64 uiLateMs = 0;  // the most a 10 ms UI timer fired late
    bool ended = false;
};

RunReport play(AudioEngine& engine, const QString& path, const QString& recording, double seconds,
               std::vector<FaultySource::Fault> faults) {
    RunReport r;
    MonitorFileRecorder rec(recording);
    if (!rec.start() ||
        !QTest::qWaitFor([&] { return rec.size() > MonitorRecorder::kRate / 5; }, 5000))
        return r;
    engine.setFrameSourceFilter([faults](std::unique_ptr<FrameSource> file) {
        return std::make_unique<FaultySource>(std::move(file), faults);
    });
    QTimer ui;
    QElapsedTimer sinceTick;
    QObject::connect(&ui, &QTimer::timeout,
                     [&] { r.uiLateMs = std::max(r.uiLateMs, sinceTick.restart() - kUiTickMs); });
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    const std::size_t from = rec.size();
    engine.wavFile().setFileName(path);
    sinceTick.start();
    ui.start(kUiTickMs);
    engine.wavOut().start();
    int stalledMs = 0;
    for (const auto& f : faults) stalledMs += f.stallMs;
    r.ended = ended.wait(static_cast<int>(seconds * 1000) + stalledMs + 10000);
    ui.stop();
    const std::size_t tail = rec.size() + MonitorRecorder::kRate / 3;
    if (!QTest::qWaitFor([&] { return rec.size() >= tail; }, 5000)) r.ended = false;
    rec.stop();
    r.span = findSound(loudBlocksOf(rec.load()), static_cast<int>(from / MonitorRecorder::kBlock));
    return r;
}

void print(const char* name, const RunReport& r, double seconds) {
    std::printf(
        "  %-34s heard %6.2f s of %.1f, quiet blocks inside: %3d, UI timer late by at "
        "most %lld ms%s\n",
        name, r.span.loud / 100.0, seconds, r.span.gaps, static_cast<long long>(r.uiLateMs),
        r.ended ? "" : ", NO END");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!soundServerNamed()) return 2;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const int perLength = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 20u;
    QTemporaryDir dir;
    const QString path = dir.filePath("steady.wav");
    if (!writeSine(path, kRate, 1000.0, seconds)) return 1;

    AudioEngine engine;
    std::printf("disk stalls: %.0f s tone at %d Hz, read-ahead %d ms, seed %u\n", seconds, kRate,
                audio::ReadAhead::kAheadMs, seed);
    const RunReport calm = play(engine, path, dir.filePath("calm.raw"), seconds, {});
    print("a disk that never stalls", calm, seconds);

    bool ok = calm.span.gaps == 0;
    std::mt19937 random(seed);
    for (const int ms : {200, 500, 900}) {
        // Stalls at random moments, at least 1.5 s apart so that each meets a full read-ahead.
        const auto total = static_cast<std::int64_t>(seconds * kRate);
        std::uniform_int_distribution<std::int64_t> at(kRate, total - kRate);
        std::vector<FaultySource::Fault> faults;
        while (static_cast<int>(faults.size()) < perLength) {
            const std::int64_t frame = at(random);
            const bool apart = std::all_of(faults.begin(), faults.end(), [&](const auto& f) {
                return std::abs(f.atFrame - frame) >= kRate * 3 / 2;
            });
            if (apart) faults.push_back(FaultySource::stall(frame, ms));
        }
        const RunReport r =
            play(engine, path, dir.filePath(QString("stall%1.raw").arg(ms)), seconds, faults);
        const std::string name =
            std::to_string(perLength) + " stalls of " + std::to_string(ms) + " ms";
        print(name.c_str(), r, seconds);
        ok = ok && r.ended && r.span.gaps == 0;
    }
    std::printf("  %s\n", ok ? "no gap under the read-ahead" : "GAPS");
    return ok ? 0 : 1;
}
