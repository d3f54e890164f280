#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio_devices.h"
#include "platform/analysis/sample_feed.h"

class CaptureStream;
class ConsoleNotes;
class EngineConnector;
class EngineVolumeStage;
class EngineWaveFile;
class EngineWaveInput;
class EngineWaveOutput;
class PlaybackStream;
class RingSampleFeed;
class ServerConnection;

// The sound components of the window: the file chain (wave file, volume stage, output device,
// file connector and its display feed) and the live chain (input device, live connector and
// its display feed). Construct and use it on the UI thread. The output device plays through the
// playback stream and the input device records through the capture stream; both run on the
// sound server connection's thread, which the engine owns and stops when it is destroyed.
class AudioEngine {
public:
    // Samples per frame of both connectors: 512, about 43 frames a second at 22050.
    static constexpr int kFrameSize = 512;

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    WaveFile& wavFile();
    VolumeStage& volumeStage();
    WaveOutput& wavOut();
    WaveInput& waveIn();
    FrameConnector& connector();
    FrameConnector& fileConnector();
    SampleFeed& fileFeed();
    SampleFeed& liveFeed();

    // Whether the engine is connected to the sound server now.
    bool isConnected() const;
    // Any thread: a count the engine's sound server thread advances about once a second, with
    // or without a server, so one that stops moving tells of a dead audio thread.
    std::uint64_t threadTicks() const;
    // Bytes held by the engine's sample buffers; the same after any file.
    std::size_t bufferBytes() const;

private:
    std::unique_ptr<RingSampleFeed> fileFeed_;
    std::unique_ptr<RingSampleFeed> liveFeed_;
    std::unique_ptr<EngineConnector> fileConnector_;
    std::unique_ptr<EngineConnector> liveConnector_;
    std::unique_ptr<EngineVolumeStage> volume_;
    std::unique_ptr<ConsoleNotes> notes_;
    std::unique_ptr<EngineWaveFile> file_;
    std::unique_ptr<ServerConnection> server_;
    std::unique_ptr<PlaybackStream> playback_;
    std::unique_ptr<CaptureStream> capture_;
    std::unique_ptr<EngineWaveOutput> output_;
    std::unique_ptr<EngineWaveInput> input_;
};
