// Time from a push button's press to the first sound at the sink monitor, on the real window
// and engine with "Check Parallel Port" on, for each way a press arrives: a key posted to the
// focused window, a button record written to an input device's descriptor, and a switch that
// waits for the port's 100 ms poll (the way every press went before presses were acted on as
// they come). paplay of the same file runs in the same rounds on the same recorder, so the
// recorder's own delay is in every figure alike and the differences are what count.
//   press_bench [presses per source, default 20]
// Needs the sound server and a display: scripts/headless-display build/bench/trigger/press_bench
#include <linux/input.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/station_wiring.h"
#include "board/board_model.h"
#include "monitor_onset.h"
#include "platform/audio/audio_engine.h"
#include "platform/input/input_device_reader.h"
#include "platform/input/key_held_state.h"
#include "platform/port/port_switch_source.h"
#include "platform/random/uniform_random.h"
#include "shell/sound_board_window.h"
#include "support/fake_port.h"
#include "support/input_events.h"

namespace {

// The port's status lines hold value/8: switch 1 is 8, nothing held 0.
constexpr std::uint8_t kPortSwitch1 = 8;

struct Source {
    const char* name;
    std::vector<double> ms;
};

void printRow(const Source& s, double reference) {
    if (s.ms.empty()) {
        std::printf("  %-34s no sound heard\n", s.name);
        return;
    }
    const double m = median(s.ms);
    std::printf("  %-34s median %6.1f  p10 %6.1f  p90 %6.1f  min %6.1f  max %6.1f  (%+.1f)\n",
                s.name, m, quantile(s.ms, 0.1), quantile(s.ms, 0.9),
                *std::min_element(s.ms.begin(), s.ms.end()),
                *std::max_element(s.ms.begin(), s.ms.end()), m - reference);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!soundServerNamed()) return 2;
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    // One category with one short tone, so every press plays the same sound.
    QTemporaryDir library;
    const QString category = library.filePath("Switch_1");
    const QString sound = category + "/click.wav";
    if (!QDir().mkpath(category) || !QFile(category + "/Click.txt").open(QIODevice::WriteOnly) ||
        !writeSine(sound, 44100, 1000.0, 0.25)) {
        std::fprintf(stderr, "cannot write the library in %s\n", qPrintable(library.path()));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    MonitorRecorder rec(clock);
    if (!rec.start() || !rec.recordFor(300)) return 1;

    // The sources wired as the program wires them: keys acted on within their handler, a
    // device's presses handed to the UI thread through a queued call.
    QPointer<BoardModel> board;
    const std::function<void()> act = [&board] {
        if (!board.isNull()) board->switchPressed();
    };
    KeyHeldState keys(
        SwitchMap::defaultKeys(),
        {.debounce = HeldSwitches::kDefaultDebounce, .now = {}, .onPress = [&act](int) { act(); }});
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) return 1;
    InputDeviceReader::Options options;
    options.grab = false;
    options.debounce = HeldSwitches::kDefaultDebounce;
    options.onPress = queuedPress(app, act);
    InputDeviceReader device(ends[0], QStringLiteral("bench button box"), options);
    const int deviceEnd = ends[1];

    AudioEngine engine;
    FakePort port;
    PortSwitchSource portSwitches(port);
    UniformRandom random;
    SoundBoardWindow::Components components = engineComponents(engine, portSwitches, random);
    components.keys = &keys;
    components.libraryRoot = library.path() + '/';
    components.devices.switches.push_back(&device);
    SoundBoardWindow window(components);
    board = &window.board();
    window.setHardwareTriggersOn(true);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window never became active: is there a display?\n");
        return 1;
    }
    // Keys typed into a text box stay text: the focus goes to the window itself.
    window.setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitFor([&window] { return QApplication::focusWidget() == &window; }, 2000)) {
        std::fprintf(stderr, "the window never took the focus\n");
        return 1;
    }

    // Presses `press`, lets go once the sound has started, and answers milliseconds from the
    // press to the first sound, or -1.
    const auto measure = [&](const std::function<void()>& press,
                             const std::function<void()>& letGo) {
        QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
        const std::size_t from = rec.size();
        const double t0 = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        press();
        const bool started = QTest::qWaitFor([&] { return window.board().busy(); }, 2000);
        letGo();
        if (!started) std::fprintf(stderr, "a press played nothing\n");
        if (started && !ended.wait(5000)) std::fprintf(stderr, "no end of playback\n");
        // Past the debounce, so the next press is a press of its own.
        if (!rec.recordFor(200)) return -1.0;
        const double on = onsetMs(rec, from);
        if (on <= 0) std::fprintf(stderr, "a press was not heard\n");
        return on > 0 ? on - t0 : -1.0;
    };
    const auto postKey = [](QEvent::Type type) {
        QWidget* focused = QApplication::focusWidget();
        QCoreApplication::postEvent(
            focused, new QKeyEvent(type, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
    };
    const auto writeButton = [deviceEnd](int value) {
        const QByteArray report = keyReport(KEY_1, value);
        if (::write(deviceEnd, report.constData(), static_cast<size_t>(report.size())) !=
            report.size())
            std::fprintf(stderr, "device write failed\n");
    };

    Source key{"key posted to the window", {}};
    Source box{"input device record", {}};
    Source poll{"port poll (100 ms tick)", {}};
    Source paplay{"paplay launch", {}};
    const auto keep = [](Source& s, double ms) {
        if (ms > 0) s.ms.push_back(ms);
    };
    for (int t = 0; t < trials; ++t) {
        keep(key,
             measure([&] { postKey(QEvent::KeyPress); }, [&] { postKey(QEvent::KeyRelease); }));
        keep(box, measure([&] { writeButton(1); }, [&] { writeButton(0); }));
        // The rounds would otherwise keep one phase to the poll's tick: the presses are spread
        // evenly over its 100 ms, as a visitor's fall.
        QTest::qWait((t * 37) % BoardModel::kPortInterval);
        keep(poll, measure([&] { port.setByte(kPortSwitch1); }, [&] { port.setByte(0); }));
        keep(paplay, paplayOnsetMs(rec, clock, sound));
    }
    window.close();
    ::close(deviceEnd);

    if (paplay.ms.empty()) {
        std::fprintf(stderr, "paplay was never heard\n");
        return 1;
    }
    const double reference = median(paplay.ms);
    std::printf(
        "press to first sound at the sink monitor, %d presses per source, in ms\n"
        "(the recorder's delay is in every row; the last figure is the median less "
        "paplay's):\n",
        trials);
    for (const Source* s : {&key, &box, &poll, &paplay}) printRow(*s, reference);
    std::printf("goal: a key or device press at most 10 ms after paplay (median)\n");
    return 0;
}
