#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QSettings>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/service_notify.h"
#include "app/station_config.h"
#include "app/station_wiring.h"
#include "app/stop_signals.h"
#include "app/system_journal.h"
#include "platform/audio/audio_engine.h"
#include "platform/input/input_device_reader.h"
#include "platform/input/input_settings.h"
#include "platform/input/key_held_state.h"
#include "platform/port/parallel_port.h"
#include "platform/port/port_switch_source.h"
#include "platform/random/uniform_random.h"
#include "shell/sound_board_window.h"

Q_LOGGING_CATEGORY(lcStation, "soundboard.station")

namespace {

// --help and --version answer without a display, before the application exists; otherwise the
// command line is read after the application has taken its own options (-platform, -display).
bool asksForTextOnly(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        for (const char* text : {"-h", "--help", "--help-all", "-v", "--version"})
            if (argument == text) return true;
    }
    return false;
}

// The folder of the running program, without an application object.
QString programDir() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Says what the command line asked for; the exit code.
int answer(const StationConfig& config) {
    if (config.action == StationConfig::Action::Fail) {
        std::fputs(
            qPrintable(
                QStringLiteral("soundboard: %1\nTry 'soundboard --help'.\n").arg(config.message)),
            stderr);
        return 2;
    }
    std::fputs(qPrintable(config.message + QLatin1Char('\n')), stdout);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (asksForTextOnly(argc, argv)) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        return answer(readStationConfig(arguments, environment, defaultLibrary(programDir())));
    }

    // The toolkit's own settings (the file dialog's history, sizes and last folder) would be
    // written into the user's config at every exit; the board keeps no settings between runs,
    // so their user scope points where no file can be made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    StopSignals stopSignals;
    const StationConfig config =
        readStationConfig(app.arguments(), environment, defaultLibrary(programDir()));
    if (config.action != StationConfig::Action::Run) return answer(config);
    for (const QString& note : config.notes) qCWarning(lcStation).noquote() << note;
    qCInfo(lcStation).noquote() << "library" << config.libraryRoot
                                << (config.portOn ? "port on" : "port off");
    const audio::LoudnessSettings& loudness = config.loudness;
    qCInfo(lcStation).noquote() << (loudness.targetLufs
                                        ? QStringLiteral("loudness %1 LUFS, max-boost %2 dB")
                                              .arg(*loudness.targetLufs)
                                              .arg(loudness.maxBoostDb)
                                        : QStringLiteral("loudness off"))
                                << QStringLiteral("max-level %1 dBFS").arg(loudness.ceilingDbfs);

    // Push buttons beside the port: the window's keys, and the input devices the station names.
    // A press on either is acted on as it comes, not at the port's next tick; the board they
    // press comes after them, and only the UI thread looks at it.
    QPointer<BoardModel> pressed;
    const auto actOnPress = [&pressed] {
        if (!pressed.isNull()) pressed->switchPressed();
    };
    const InputSettings& input = config.input;
    KeyHeldState keys(input.keys, {.debounce = input.debounce,
                                   .now = {},
                                   .onPress = [&actOnPress](int) { actOnPress(); }});
    std::vector<std::unique_ptr<InputDeviceReader>> devices;
    for (const QString& path : input.devices) {
        InputDeviceReader::Options options;
        options.map = input.buttons;
        options.grab = input.grab;
        options.debounce = input.debounce;
        options.onPress = queuedPress(app, actOnPress);
        devices.push_back(std::make_unique<InputDeviceReader>(path, options));
    }

    AudioEngine engine(AudioRoute{.sink = config.outputSink, .source = config.inputSource},
                       config.loudness);
    EngineRoute route(engine);
    // The captions follow the library on disk: a drive mounted late, a category copied in.
    WatchedLibrary library;
    // Under a service the journal reads standard error: the usage record then goes to it with
    // its fields; elsewhere it stays plain lines.
    const std::unique_ptr<SystemJournal> journal = SystemJournal::forStandardError();
    ParallelPort port;
    PortSwitchSource portSwitches(port);
    UniformRandom random;
    SoundBoardWindow::Components components = engineComponents(engine, portSwitches, random);
    components.devices.route = &route;
    components.devices.libraryChanges = &library;
    components.keys = &keys;
    components.libraryRoot = config.libraryRoot;
    components.kiosk = config.kiosk;
    components.idleResetSeconds = config.idleResetSeconds;
    // A touch screen's doubled tap is one press, as a key's or a button's bounce is.
    components.tapDebounce = input.debounce;
    for (const auto& device : devices) components.devices.switches.push_back(device.get());
    components.devices.journal = journal.get();
    SoundBoardWindow window(components);
    pressed = &window.board();
    window.setHardwareTriggersOn(config.portOn);
    // A stop signal closes the window as its close button does: the same shut-down, exit 0.
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &window,
                     [&window](const QString& name) {
                         qCInfo(lcStation).noquote() << name << "received: closing the window";
                         window.close();
                     });
    // The heartbeat watches the engine's sound server thread besides the event loop.
    ServiceNotifier service([&engine] { return engine.threadTicks(); });
    QObject::connect(&window, &SoundBoardWindow::closed, &app, [&app, &service] {
        qCInfo(lcStation) << "shut down";
        service.stopping();
        app.quit();
    });
    window.show();
    // The captions were read as the window was built; ready is told once the event loop turns
    // with the window shown, as the heartbeat after it needs that loop.
    QMetaObject::invokeMethod(&service, &ServiceNotifier::ready, Qt::QueuedConnection);
    return app.exec();
}
