#pragma once

#include "shell/sound_board_window.h"
#include "support/fake_board_devices.h"

// Every device of the real window faked, sharing one log, and the wave-file dialog scripted.
// The random source keeps out of the log, so the window tests read only what the devices did.
// Declared before the window, so they outlive it.
struct FakeWindowDevices : FakeBoardDevices {
    FakeWindowDevices() : FakeBoardDevices(RandomCalls::Unlogged) {}

    // The components as the window takes them; `keys` makes the window's keys push buttons.
    SoundBoardWindow::Components components(KeyHeldState* keys = nullptr) {
        return {.devices = devices(), .fileChooser = &dialog, .keys = keys};
    }

    FakeFileChooser dialog;
};
