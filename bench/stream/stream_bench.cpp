// Plays a steady tone for 60 s while the UI thread is blocked for 200 ms every second, records
// the sink's monitor and reports every gap (a quiet 10 ms block inside the sound) and how far the
// sound was stretched. The audio thread must carry the stream alone.
//
// Two recordings of the same sound are compared: parec writing straight into a file (its own
// process; nothing here can delay it), which is what the verdict rests on, and parec read through
// this program's event loop (the blocked UI thread), which shows how a recorder on a stalled
// thread sees the same stream.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"

namespace {

struct StreamReport {
    SoundSpan span;
    double hz = 0.0;
    std::vector<double> gapSeconds;  // where the quiet blocks start, from the onset
};

StreamReport analyse(const std::vector<float>& x, std::size_t from) {
    StreamReport r;
    const auto loud = loudBlocksOf(x);
    r.span = findSound(loud, static_cast<int>(from / MonitorRecorder::kBlock));
    if (r.span.first < 0) return r;
    r.hz = zeroCrossingHz(x, static_cast<std::size_t>(r.span.first) * MonitorRecorder::kBlock,
                          static_cast<std::size_t>(r.span.last) * MonitorRecorder::kBlock,
                          MonitorRecorder::kRate);
    for (int b = r.span.first; b <= r.span.last; ++b)
        if (!loud[static_cast<std::size_t>(b)] && (b == 0 || loud[static_cast<std::size_t>(b - 1)]))
            r.gapSeconds.push_back((b - r.span.first) / 100.0);
    return r;
}

void print(const char* name, const StreamReport& r, double seconds) {
    const double heard = r.span.length() / 100.0;
    std::printf(
        "  %s: heard %.2f s (stretch %.2f%%), quiet 10 ms blocks inside: %d, tone %.2f Hz\n", name,
        heard, (heard / seconds - 1.0) * 100.0, r.span.gaps, r.hz);
    if (!r.gapSeconds.empty()) {
        std::printf("    gaps start at (s):");
        for (std::size_t i = 0; i < r.gapSeconds.size() && i < 20; ++i)
            std::printf(" %.2f", r.gapSeconds[i]);
        std::printf("%s\n", r.gapSeconds.size() > 20 ? " ..." : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!soundServerNamed()) return 2;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int stallMs = argc > 2 ? std::atoi(argv[2]) : 200;  // 0: a control run without stalls
    // "file": only the recorder in its own process, so nothing but the engine runs in here.
    const bool fileOnly = argc > 3 && std::strcmp(argv[3], "file") == 0;
    // Busy threads at ordinary priority beside the playback: a machine loaded by other work.
    const int hogs = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;
    QTemporaryDir dir;
    const QString path = dir.filePath("steady.wav");
    if (!writeSine(path, 22050, 1000.0, seconds)) return 1;

    QElapsedTimer clock;
    clock.start();
    AudioEngine engine;
    MonitorFileRecorder fileRec(dir.filePath("monitor.raw"));
    MonitorRecorder loopRec(clock);
    if (!fileRec.start() || (!fileOnly && !loopRec.start())) return 1;
    if (!QTest::qWaitFor(
            [&] {
                return fileRec.size() > MonitorRecorder::kRate / 5 &&
                       (fileOnly || loopRec.size() > MonitorRecorder::kRate / 5);
            },
            5000))
        return 1;

    QTimer blocker;  // a UI thread that stalls: a slow paint, a folder scan
    int stalls = 0;
    QObject::connect(&blocker, &QTimer::timeout, [&stalls, stallMs] {
        ++stalls;
        QThread::msleep(static_cast<unsigned long>(stallMs));
    });
    std::atomic<bool> hogging{true};
    std::vector<std::thread> hogThreads;
    for (int i = 0; i < hogs; ++i)
        hogThreads.emplace_back([&hogging] {
            volatile std::uint64_t spin = 0;
            while (hogging.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    const std::size_t fileFrom = fileRec.size();
    const std::size_t loopFrom = loopRec.size();
    engine.wavFile().setFileName(path);
    engine.wavOut().start();
    blocker.start(1000);
    ended.wait(static_cast<int>(seconds * 1000) + 10000);
    blocker.stop();
    hogging = false;
    for (std::thread& t : hogThreads) t.join();
    // A third of a second more, so the last sound has arrived in both recordings.
    const std::size_t fileTail = fileRec.size() + MonitorRecorder::kRate / 3;
    const std::size_t loopTail = loopRec.size() + MonitorRecorder::kRate / 3;
    if (!QTest::qWaitFor(
            [&] { return fileRec.size() >= fileTail && (fileOnly || loopRec.size() >= loopTail); },
            5000))
        return 1;
    fileRec.stop();

    if (ended.count() != 1) std::printf("  no end of playback arrived\n");
    const StreamReport byFile = analyse(fileRec.load(), fileFrom);
    const StreamReport byLoop = analyse(loopRec.samples(), loopFrom);
    std::printf("stream: %.1f s file, UI blocked %d ms x %d, %d busy threads beside\n", seconds,
                stallMs, stalls, hogs);
    print("parec into a file (own process)", byFile, seconds);
    if (!fileOnly) print("parec read on the UI thread    ", byLoop, seconds);
    const bool ok = byFile.span.first >= 0 && byFile.span.gaps == 0;
    std::printf("  %s\n", ok ? "no gap" : "GAPS");
    return ok ? 0 : 1;
}
