// Time from a start of playback to the first sound at the default sink's monitor, for the
// engine and for paplay of the same file, measured alternately in one run on one recorder, so
// the recorder's own delay is the same for both and cancels in the ratio.
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "monitor_onset.h"
#include "platform/audio/audio_engine.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!soundServerNamed()) return 2;
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // `--loudness LUFS` normalises, and each trial plays a copy never measured before.
    audio::LoudnessSettings loudness;
    if (argc > 3 && std::string_view(argv[2]) == "--loudness")
        loudness.targetLufs = std::atof(argv[3]);
    QTemporaryDir dir;
    const QString path = dir.filePath("click.wav");
    if (!writeSine(path, 44100, 1000.0, 0.25)) return 1;

    QElapsedTimer clock;
    clock.start();
    AudioEngine engine({}, loudness);
    MonitorRecorder rec(clock);
    if (!rec.start() || !rec.recordFor(300)) return 1;

    std::vector<double> ours, theirs;
    for (int t = 0; t < trials; ++t) {
        // The engine, as the Play handler drives it.
        {
            QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
            const std::size_t from = rec.size();
            const double t0 = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            const QString fresh = dir.filePath(QStringLiteral("click%1.wav").arg(t));
            if (!QFile::copy(path, fresh)) return 1;
            engine.wavFile().setFileName(fresh);
            engine.wavOut().start();
            if (!ended.wait(5000)) std::fprintf(stderr, "no end of playback\n");
            if (!rec.recordFor(200)) return 1;
            const double on = onsetMs(rec, from);
            if (on > 0) ours.push_back(on - t0);
        }
        // paplay of the same file.
        if (const double on = paplayOnsetMs(rec, clock, path); on > 0) theirs.push_back(on);
    }
    if (ours.empty() || theirs.empty()) {
        std::fprintf(stderr, "no sound heard (engine %zu, paplay %zu trials)\n", ours.size(),
                     theirs.size());
        return 1;
    }
    const double a = median(ours), b = median(theirs);
    std::printf(
        "trigger latency, median of %zu / %zu trials (includes the recorder's delay), "
        "loudness %s:\n",
        ours.size(), theirs.size(),
        loudness.targetLufs ? qPrintable(QString::number(*loudness.targetLufs)) : "off");
    std::printf("  engine start() to first sound: %.1f ms (min %.1f, max %.1f)\n", a,
                *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()));
    std::printf("  paplay launch to first sound:  %.1f ms (min %.1f, max %.1f)\n", b,
                *std::min_element(theirs.begin(), theirs.end()),
                *std::max_element(theirs.begin(), theirs.end()));
    std::printf("  engine - paplay: %+.1f ms; ratio engine/paplay: %.2f (goal <= 1)\n", a - b,
                b > 0 ? a / b : 0.0);
    std::printf(
        "  (the null sink renders a little ahead of real time and the recorder adds its own\n"
        "   delay: both figures carry the same offset, so compare the difference)\n");
    return 0;
}
