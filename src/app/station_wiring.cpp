/*
 * Builds the window's components from the real audio engine, turns a switch press heard on any
 * thread into a call queued onto a chosen object's thread, and lets the board read the engine's
 * sound route through the SoundRoute interface.
 */
#include "app/station_wiring.h"

#include <QObject>
#include <utility>

#include "platform/audio/audio_engine.h"

SoundBoardWindow::Components engineComponents(AudioEngine& engine, SwitchSource& port,
                                              RandomSource& random) {
    return {.devices = {.wavFile = engine.wavFile(),
                        .volumeStage = engine.volumeStage(),
                        .wavOut = engine.wavOut(),
                        .waveIn = engine.waveIn(),
                        .liveConnector = engine.connector(),
                        .port = port,
                        .random = random,
                        .librarySounds = engine.librarySounds()},
            .liveFeed = &engine.liveFeed(),
            .fileFeed = &engine.fileFeed()};
}

std::function<void(int)> queuedPress(QObject& context, std::function<void()> act) {
    // The switch number is dropped; the press only triggers `act`, and `context` must outlive
    // every call of the returned function, since it is held by reference.
    return [&context, act = std::move(act)](int) {
        QMetaObject::invokeMethod(&context, act, Qt::QueuedConnection);
    };
}

EngineRoute::EngineRoute(AudioEngine& engine, QObject* parent)
    : SoundRoute(parent), engine_(engine) {
    // The engine's signal is relayed as the SoundRoute signal itself, so the board listens to one
    // type whichever route it is given.
    connect(&engine_, &AudioEngine::routeChanged, this, &SoundRoute::routeChanged);
}

QString EngineRoute::routeText() const {
    return engine_.routeText();
}
