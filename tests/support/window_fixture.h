#pragma once

#include "platform/port/port_switch_source.h"
#include "shell/sound_board_window.h"
#include "support/fake_audio.h"
#include "support/fake_port.h"
#include "support/scripted_random.h"

// Every device of the real window faked, sharing one log, and the wave-file dialog scripted.
// Declared before the window, so they outlive it.
struct FakeWindowDevices {
    // The components as the window takes them; `keys` makes the window's keys push buttons.
    SoundBoardWindow::Components components(KeyHeldState* keys = nullptr) {
        return {.devices = {.wavFile = wavFile,
                            .volumeStage = volumeStage,
                            .wavOut = wavOut,
                            .waveIn = waveIn,
                            .liveConnector = liveConnector,
                            .port = portSwitches,
                            .random = random},
                .fileChooser = &dialog,
                .keys = keys};
    }

    CallLog log;
    FakeWaveFile wavFile{log};
    FakeVolumeStage volumeStage;
    FakeWaveOutput wavOut{log};
    FakeWaveInput waveIn{log};
    FakeFrameConnector liveConnector;
    FakePort port;
    PortSwitchSource portSwitches{port};
    ScriptedRandom random;
    FakeFileChooser dialog;
};
