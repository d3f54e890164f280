// An exhibit day in minutes: the real window on the real sound engine, driven by a fixed mix of
// triggers (category clicks, Stop, Mystery games, live captures, port values), while the
// process's memory, threads, descriptors and CPU are sampled. After every sample the driver
// falls quiet and waits for `busy` to clear, which it must do within the longest sound plus a
// mystery game; a wait that runs out is a stuck moment.
//
// Run under Xvfb with the sound server up (bench/soak/run-soak does both):
//   soak_bench [--triggers N] [--every N] [--gap-ms N] [--library DIR/]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <vector>

#include "app/station_wiring.h"
#include "board/board_model.h"
#include "platform/audio/audio_engine.h"
#include "platform/port/port_io.h"
#include "platform/port/port_switch_source.h"
#include "platform/random/uniform_random.h"
#include "shell/sound_board_window.h"

namespace {

// The port's status lines as the driver sets them: a byte held until it changes.
class SoakPort : public PortIo {
public:
    void hold(std::uint8_t byte) { byte_ = byte; }
    std::optional<std::uint8_t> readByte(std::uint32_t) override { return byte_; }
    QString problem() const override { return {}; }

private:
    std::uint8_t byte_ = 0;
};

struct Sample {
    long triggers = 0;
    double rssMb = 0;
    double heapMb = 0;    // anonymous memory: the heap and the threads' stacks
    double sharedMb = 0;  // shared memory: the sound server's sample pool mapped in
    int threads = 0;
    int descriptors = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

double statusField(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ')[0].toDouble();
    }
    return 0;
}

Sample sampleNow(long triggers, const QElapsedTimer& clock) {
    Sample s;
    s.triggers = triggers;
    s.rssMb = statusField("VmRSS") / 1024.0;
    s.heapMb = statusField("RssAnon") / 1024.0;
    s.sharedMb = statusField("RssShmem") / 1024.0;
    s.threads = static_cast<int>(statusField("Threads"));
    s.descriptors =
        static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                             .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                             .size());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    s.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    s.wallSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
    return s;
}

// Runs the event loop for `ms` milliseconds.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename W>
W& child(QWidget& window, const QString& name) {
    auto* w = window.findChild<W*>(name);
    if (w == nullptr) {
        std::fprintf(stderr, "soak: no control named %s\n", qPrintable(name));
        std::exit(2);
    }
    return *w;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption triggersOption("triggers", "Triggers in all.", "N", "10000");
    QCommandLineOption everyOption("every", "Triggers between samples.", "N", "500");
    QCommandLineOption gapOption("gap-ms", "Milliseconds between triggers.", "N", "40");
    QCommandLineOption libraryOption("library", "Library root (ending in /).", "DIR");
    QCommandLineOption limitOption("busy-limit-ms",
                                   "Longest sound plus a mystery game: the most `busy` may "
                                   "stay set once the triggers stop.",
                                   "N", "13000");
    parser.addOptions({triggersOption, everyOption, gapOption, libraryOption, limitOption});
    parser.process(app);
    const long total = parser.value(triggersOption).toLong();
    const long every = std::max(1L, parser.value(everyOption).toLong());
    const int gap = parser.value(gapOption).toInt();
    const int busyLimit = parser.value(limitOption).toInt();

    AudioEngine engine;
    SoakPort port;
    PortSwitchSource portSwitches(port);
    UniformRandom random;
    SoundBoardWindow window(engineComponents(engine, portSwitches, random));
    if (parser.isSet(libraryOption)) window.setLibraryRoot(parser.value(libraryOption));
    window.setHardwareTriggersOn(true);
    window.show();
    pause(500);

    BoardModel& board = window.board();
    std::vector<QPushButton*> categories;
    for (int k = 0; k < 30; ++k)
        categories.push_back(&child<QPushButton>(window, QStringLiteral("cmdS%1").arg(k)));
    QPushButton& stop = child<QPushButton>(window, QStringLiteral("cmdStopFile"));
    QPushButton& mystery = child<QPushButton>(window, QStringLiteral("cmdMystery"));
    QPushButton& liveStart = child<QPushButton>(window, QStringLiteral("btnStart"));
    QPushButton& liveStop = child<QPushButton>(window, QStringLiteral("btnStop"));

    QElapsedTimer clock;
    clock.start();
    std::vector<Sample> samples{sampleNow(0, clock)};
    long stuck = 0;
    qint64 longestQuiet = 0;
    long triggers = 0;
    // A fixed cycle of 20 steps, so that every run drives the same mix: 11 category clicks,
    // 2 Stops, 1 Mystery game, 2 live captures started and stopped, 4 port values.
    while (triggers < total) {
        const long step = triggers % 20;
        if (step == 5 || step == 15) {
            stop.click();
        } else if (step == 9) {
            mystery.click();
        } else if (step == 12) {
            liveStart.click();
        } else if (step == 13) {
            liveStop.click();
        } else if (step == 3 || step == 17) {
            // A switch held for two ticks, then released: it acts only while `busy` is clear.
            port.hold(static_cast<std::uint8_t>(8 * (1 + (triggers / 20) % 16)));
            pause(200);
            port.hold(0);
        } else {
            categories[static_cast<std::size_t>(triggers % 30)]->click();
        }
        ++triggers;
        pause(gap);

        if (triggers % every == 0 || triggers == total) {
            // End on a playback, so that the live capture's hold on `busy` is released by its end.
            categories[static_cast<std::size_t>(triggers % 30)]->click();
            QElapsedTimer quiet;
            quiet.start();
            while (board.busy() && quiet.elapsed() < busyLimit) pause(50);
            longestQuiet = std::max(longestQuiet, quiet.elapsed());
            if (board.busy()) {
                ++stuck;
                std::fprintf(
                    stdout, "soak: busy still set %d ms after the triggers stopped (trigger %ld)\n",
                    busyLimit, triggers);
                stop.click();
            }
            samples.push_back(sampleNow(triggers, clock));
            const Sample& s = samples.back();
            std::fprintf(stdout,
                         "soak: %6ld triggers  rss %6.1f MB (heap %6.1f, shared %5.1f)  threads %3d"
                         "  fds %4d  cpu %7.1f s  wall %7.1f s\n",
                         s.triggers, s.rssMb, s.heapMb, s.sharedMb, s.threads, s.descriptors,
                         s.cpuSeconds, s.wallSeconds);
            std::fflush(stdout);
        }
    }

    // Growth per thousand triggers, by a least-squares line through the samples after the first
    // (the first thousand triggers warm caches, fonts and the server's streams).
    const std::size_t first = samples.size() > 3 ? 2 : 0;
    auto slope = [&](auto field) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = first; i < samples.size(); ++i) {
            const double x = static_cast<double>(samples[i].triggers) / 1000.0;
            const double y = field(samples[i]);
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double d = n * sxx - sx * sx;
        return d == 0 ? 0.0 : (n * sxy - sx * sy) / d;
    };
    const Sample& last = samples.back();
    std::fprintf(stdout, "soak: %ld triggers in %.0f s, CPU %.1f s\n", last.triggers,
                 last.wallSeconds, last.cpuSeconds);
    std::fprintf(stdout,
                 "soak: growth per 1000 triggers: rss %+.3f MB (heap %+.3f, shared %+.3f), "
                 "threads %+.2f, fds %+.2f\n",
                 slope([](const Sample& s) { return s.rssMb; }),
                 slope([](const Sample& s) { return s.heapMb; }),
                 slope([](const Sample& s) { return s.sharedMb; }),
                 slope([](const Sample& s) { return static_cast<double>(s.threads); }),
                 slope([](const Sample& s) { return static_cast<double>(s.descriptors); }));
    std::fprintf(stdout,
                 "soak: busy stuck %ld times; longest wait for busy to clear %lld ms (limit %d)\n",
                 stuck, static_cast<long long>(longestQuiet), busyLimit);
    window.close();
    return stuck == 0 ? 0 : 1;
}
