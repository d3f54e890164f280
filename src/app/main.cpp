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
    SoundBoardWindow window(SoundBoardWindow::componentsOf(engine, port, random));
    QObject::connect(&window, &SoundBoardWindow::closed, &app, &QApplication::quit);
    window.show();
    return app.exec();
}
