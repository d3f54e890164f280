#pragma once

#include <functional>

#include "board/station_links.h"
#include "shell/sound_board_window.h"

class AudioEngine;
class QObject;
class RandomSource;
class SwitchSource;

// The window's components on the real sound engine: its file and capture chains, its volume,
// its live frame counter and both display feeds, with the port's switches and the generator
// given, and the engine's loudness measure told the library's sounds. The port, keys and input
// devices stay the caller's, since a test or a bench feeds its own.
SoundBoardWindow::Components engineComponents(AudioEngine& engine, SwitchSource& port,
                                              RandomSource& random);

// A press heard on any thread (an input device's reader has its own) handed on as `act`, run
// on the thread of `context` through a queued call: the reader never waits for the board, and
// the board hears the press one turn of its event loop later, not at the next tick.
std::function<void(int switchNumber)> queuedPress(QObject& context, std::function<void()> act);

// Where the engine's sound goes, as the board reads it for the port box's tool tip.
class EngineRoute : public SoundRoute {
public:
    explicit EngineRoute(AudioEngine& engine, QObject* parent = nullptr);
    QString routeText() const override;

private:
    AudioEngine& engine_;
};
