// Plays a steady tone for 60 s while the UI thread is blocked for 200 ms every second, records
// the sink's monitor and reports every gap (a quiet 10 ms block inside the sound) and how far the
// sound was stretched. The audio thread must carry the stream alone.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "platform/audio/audio_engine.h"
#include "integration/monitor_recorder.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr,
                     "start the sound server first: eval \"$(scripts/sound-server start)\"\n");
        return 2;
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int stallMs = argc > 2 ? std::atoi(argv[2]) : 200;  // 0: a control run without stalls
    QTemporaryDir dir;
    const QString path = dir.filePath("steady.wav");
    if (!writeSine(path, 22050, 1000.0, seconds)) return 1;

    QElapsedTimer clock;
    clock.start();
    AudioEngine engine;
    MonitorRecorder rec(clock);
    if (!rec.start()) return 1;
    if (!QTest::qWaitFor([&] { return rec.size() > MonitorRecorder::kRate / 5; }, 5000)) return 1;

    QTimer blocker;  // a UI thread that stalls: a slow paint, a folder scan
    int stalls = 0;
    QObject::connect(&blocker, &QTimer::timeout, [&stalls, stallMs] {
        ++stalls;
        QThread::msleep(static_cast<unsigned long>(stallMs));
    });
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    const std::size_t from = rec.size();
    engine.wavFile().setFileName(path);
    engine.wavOut().start();
    blocker.start(1000);
    ended.wait(static_cast<int>(seconds * 1000) + 10000);
    blocker.stop();
    const std::size_t tail = rec.size() + MonitorRecorder::kRate / 3;  // the last sound arrives
    if (!QTest::qWaitFor([&] { return rec.size() >= tail; }, 5000)) return 1;

    if (ended.count() != 1) std::printf("  no end of playback arrived\n");
    const auto span = findSound(rec.loudBlocks(), static_cast<int>(from / MonitorRecorder::kBlock));
    const double heard = span.length() / 100.0;
    const double hz = zeroCrossingHz(
        rec.samples(), static_cast<std::size_t>(span.first) * MonitorRecorder::kBlock,
        static_cast<std::size_t>(span.last) * MonitorRecorder::kBlock, MonitorRecorder::kRate);
    std::printf("stream: %.1f s file, UI blocked %d ms x %d\n", seconds, stallMs, stalls);
    std::printf("  heard %.2f s (stretch %.2f%%), quiet 10 ms blocks inside: %d, tone %.2f Hz\n",
                heard, (heard / seconds - 1.0) * 100.0, span.gaps, hz);
    std::printf("  %s\n", span.gaps == 0 ? "no gap" : "GAPS");
    return span.gaps == 0 ? 0 : 1;
}
