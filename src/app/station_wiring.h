#pragma once

#include "shell/sound_board_window.h"

class AudioEngine;
class RandomSource;
class SwitchSource;

// The window's components on the real sound engine: its file and capture chains, its volume,
// its live frame counter and both display feeds, with the port's switches and the generator
// given, and the engine's loudness measure told the library's sounds. The port, keys and input
// devices stay the caller's, since a test or a bench feeds its own.
SoundBoardWindow::Components engineComponents(AudioEngine& engine, SwitchSource& port,
                                              RandomSource& random);
