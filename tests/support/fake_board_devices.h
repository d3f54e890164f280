#pragma once

#include "board/board_model.h"
#include "platform/port/port_switch_source.h"
#include "support/call_log.h"
#include "support/fake_audio.h"
#include "support/fake_port.h"
#include "support/scripted_random.h"

// Every device the board model takes, faked and sharing one log. Declared before the model or
// window that uses them, so the fakes outlive it.
struct FakeBoardDevices {
    // Whether the random source writes its draws and reseeds to the shared log too.
    enum class RandomCalls { Logged, Unlogged };

    explicit FakeBoardDevices(RandomCalls randomCalls = RandomCalls::Logged)
        : random(randomCalls == RandomCalls::Logged ? &log : nullptr) {}
    FakeBoardDevices(const FakeBoardDevices&) = delete;
    FakeBoardDevices& operator=(const FakeBoardDevices&) = delete;

    // The fakes as the board model takes them; the optional devices are left for the caller.
    BoardModel::Devices devices() {
        return {.wavFile = wavFile,
                .volumeStage = volumeStage,
                .wavOut = wavOut,
                .waveIn = waveIn,
                .liveConnector = liveConnector,
                .port = portSwitches,
                .random = random};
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
};
