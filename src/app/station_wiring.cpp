#include "app/station_wiring.h"

#include "platform/audio/audio_engine.h"

SoundBoardWindow::Components engineComponents(AudioEngine& engine, SwitchSource& port,
                                              RandomSource& random) {
    return {.devices = {.wavFile = engine.wavFile(),
                        .volumeStage = engine.volumeStage(),
                        .wavOut = engine.wavOut(),
                        .waveIn = engine.waveIn(),
                        .liveConnector = engine.connector(),
                        .port = port,
                        .random = random},
            .liveFeed = &engine.liveFeed(),
            .fileFeed = &engine.fileFeed()};
}

EngineRoute::EngineRoute(AudioEngine& engine, QObject* parent)
    : SoundRoute(parent), engine_(engine) {
    connect(&engine_, &AudioEngine::routeChanged, this, &SoundRoute::routeChanged);
}

QString EngineRoute::routeText() const {
    return engine_.routeText();
}
