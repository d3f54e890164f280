#pragma once

#include "board/station_links.h"
#include "shell/sound_board_window.h"

class AudioEngine;
class RandomSource;
class SwitchSource;

// The window's components on the real sound engine: its file and capture chains, its volume,
// its live frame counter and both display feeds, with the port's switches and the generator
// given. The port, keys and input devices stay the caller's, since a test or a bench feeds
// its own.
SoundBoardWindow::Components engineComponents(AudioEngine& engine, SwitchSource& port,
                                              RandomSource& random);

// Where the engine's sound goes, as the board reads it for the port box's tool tip.
class EngineRoute : public SoundRoute {
public:
    explicit EngineRoute(AudioEngine& engine, QObject* parent = nullptr);
    QString routeText() const override;

private:
    AudioEngine& engine_;
};
