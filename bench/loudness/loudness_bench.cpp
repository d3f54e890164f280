// Loudness measuring throughput: seconds of sound measured per second of one core, for the demo
// library and for a synthesised one-hour file, each beside a bare read of the same samples
// (what opening and decoding alone cost), measured in the same run. Then how long after the
// library is handed to the queue every sound is measured, with the queue at idle priority; and
// how soon a sound pressed the moment the library is handed over has its measure, beside the
// same measure run on a thread of idle priority, and the measure's own CPU time.

#include <sndfile.h>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/audio/loudness_meter.h"
#include "platform/audio/loudness_queue.h"
#include "platform/audio/wave_reader.h"

namespace {

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Figures {
    double soundSeconds = 0.0;
    double measureCpu = 0.0;
    double readCpu = 0.0;
    int files = 0;
};

double bareRead(const QString& path) {
    const std::unique_ptr<WaveReader> reader = WaveReader::open(path);
    if (!reader) return 0.0;
    std::vector<float> block(static_cast<std::size_t>(reader->sampleRate() * reader->channels()));
    double sum = 0.0;
    while (reader->read(block.data(), reader->sampleRate()) > 0)
        sum += static_cast<double>(block[0]);
    return sum;
}

Figures measureAll(const QStringList& files) {
    Figures f;
    const audio::LoudnessMeter meter;
    double sink = 0.0;
    for (const QString& file : files) {
        double start = threadCpuSeconds();
        sink += bareRead(file);
        f.readCpu += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        const audio::MeterResult result = meter.measureFile(file);
        f.measureCpu += threadCpuSeconds() - start;
        if (!result.ok()) continue;
        f.soundSeconds += result.loudness.seconds;
        ++f.files;
    }
    if (sink == 12345.678) std::printf(" ");  // keeps the bare read from being optimised away
    return f;
}

void report(const char* what, const Figures& f) {
    std::printf(
        "%-28s %4d files, %9.1f s of sound: measuring %8.0f s/s of one core, bare read "
        "%8.0f s/s; measuring costs %.1fx a bare read\n",
        what, f.files, f.soundSeconds, f.soundSeconds / f.measureCpu, f.soundSeconds / f.readCpu,
        f.measureCpu / f.readCpu);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A sound pressed as its library is handed over, for up to ten sounds from the end of the walk:
// milliseconds from measureFirst to the measured signal; then the same measure on a thread of
// idle priority, start to finish, and its CPU time.
void pressedFirst(QCoreApplication& app, const QStringList& files) {
    std::vector<double> queued, idle, cpu;
    const audio::LoudnessMeter meter;
    for (qsizetype i = 0; i < std::min<qsizetype>(10, files.size()); ++i) {
        const QString pressed = files.at(files.size() - 1 - i);
        {
            audio::LoudnessQueue queue;
            QElapsedTimer clock;
            QObject::connect(&queue, &audio::LoudnessQueue::measured, &app,
                             [&](const QString& path) {
                                 if (path != pressed) return;
                                 queued.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                                 app.quit();
                             });
            queue.setLibrary(files);
            clock.start();
            queue.measureFirst(pressed);
            app.exec();
        }
        double spent = 0.0;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            const double start = threadCpuSeconds();
            meter.measureFile(pressed);
            spent = threadCpuSeconds() - start;
        }));
        QElapsedTimer clock;
        clock.start();
        thread->start(QThread::IdlePriority);
        thread->wait();
        idle.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(spent * 1e3);
    }
    std::printf(
        "%-28s measured %.1f ms after the press (median of %zu; on a thread of idle "
        "priority %.1f ms; the measure's CPU %.1f ms)\n",
        "a sound pressed first", median(queued), queued.size(), median(idle), median(cpu));
}

// One hour of stereo 16-bit noise at 48 kHz, written in one-second blocks.
bool writeHour(const QString& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> block(48000 * 2);
    std::uint32_t state = 1;
    bool ok = true;
    for (int second = 0; second < 3600 && ok; ++second) {
        for (float& v : block) {
            state = state * 1664525u + 1013904223u;
            v = 0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
        }
        ok = sf_writef_float(file, block.data(), 48000) == 48000;
    }
    sf_close(file);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString root = QStringLiteral(SOUNDBOARD_DEMO_LIBRARY);
    bool hour = true;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--no-hour"))
            hour = false;
        else
            root = arg;
    }

    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.wav"), QStringLiteral("*.WAV")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    if (files.isEmpty()) {
        std::fprintf(stderr, "no sounds under %s\n", qPrintable(root));
        return 1;
    }
    // A first pass warms the disk cache, so both figures count the work, not the disk.
    measureAll(files);
    report("demo library", measureAll(files));

    {
        audio::LoudnessQueue queue;
        QElapsedTimer clock;
        QObject::connect(&queue, &audio::LoudnessQueue::drained, &app, [&] {
            std::printf(
                "%-28s every one of %lld sounds measured %.0f ms after the library was "
                "handed over (idle priority)\n",
                "demo library, queue", static_cast<long long>(files.size()),
                static_cast<double>(clock.nsecsElapsed()) / 1e6);
            app.quit();
        });
        clock.start();
        queue.setLibrary(files);
        app.exec();
    }

    pressedFirst(app, files);

    if (hour) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hour.wav"));
        if (!dir.isValid() || !writeHour(path)) {
            std::fprintf(stderr, "cannot write the one-hour file in %s\n", qPrintable(dir.path()));
            return 1;
        }
        report("one-hour file, stereo 48k", measureAll({path}));
    }
    return 0;
}
