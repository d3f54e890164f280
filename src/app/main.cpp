#include <QApplication>

#include "platform/audio/audio_engine.h"
#include "platform/port/parallel_port.h"
#include "platform/random/uniform_random.h"
#include "shell/sound_board_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    AudioEngine engine;
    ParallelPort port;
    UniformRandom random;
    SoundBoardWindow window({.wavFile = engine.wavFile(),
                             .volumeStage = engine.volumeStage(),
                             .wavOut = engine.wavOut(),
                             .WaveIn = engine.waveIn(),
                             .Connector = engine.connector(),
                             .fileConnector = engine.fileConnector(),
                             .liveFeed = &engine.liveFeed(),
                             .fileFeed = &engine.fileFeed(),
                             .port = port,
                             .random = random});
    QObject::connect(&window, &SoundBoardWindow::closed, &app, &QApplication::quit);
    window.show();
    return app.exec();
}
