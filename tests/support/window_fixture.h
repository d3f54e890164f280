#pragma once

#include "shell/sound_board_window.h"
#include "support/fake_audio.h"
#include "support/fake_port.h"
#include "support/scripted_random.h"

// Every device of the real window faked, sharing one log, and the wave-file dialog scripted.
// Declared before the window, so they outlive it.
struct FakeWindowDevices {
    // The components as the window takes them; `keys` makes the window's keys push buttons.
    SoundBoardWindow::Components components(KeyHeldState* keys = nullptr) {
        return {.wavFile = wavFile,
                .volumeStage = volumeStage,
                .wavOut = wavOut,
                .WaveIn = WaveIn,
                .Connector = Connector,
                .fileConnector = fileConnector,
                .port = port,
                .random = random,
                .OpenDialog = &dialog,
                .keys = keys};
    }

    CallLog log;
    FakeWaveFile wavFile{log};
    FakeVolumeStage volumeStage;
    FakeWaveOutput wavOut{log};
    FakeWaveInput WaveIn{log};
    FakeFrameConnector Connector;
    FakeFrameConnector fileConnector;
    FakePort port;
    ScriptedRandom random;
    FakeFileChooser dialog;
};
