#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <cstdio>

#include "app/station_config.h"
#include "platform/audio/audio_engine.h"
#include "platform/port/parallel_port.h"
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

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const StationConfig config =
        readStationConfig(app.arguments(), environment, defaultLibrary(programDir()));
    if (config.action != StationConfig::Action::Run) return answer(config);
    for (const QString& note : config.notes) qCWarning(lcStation).noquote() << note;
    qCInfo(lcStation).noquote() << "library" << config.libraryRoot
                                << (config.portOn ? "port on" : "port off");

    AudioEngine engine;
    ParallelPort port;
    UniformRandom random;
    SoundBoardWindow window(SoundBoardWindow::componentsOf(engine, port, random));
    window.setLibraryRoot(config.libraryRoot);
    window.setHardwareTriggersOn(config.portOn);
    QObject::connect(&window, &SoundBoardWindow::closed, &app, &QApplication::quit);
    window.show();
    return app.exec();
}
