#pragma once

#include <cstddef>
#include <memory>

#include "audio_devices.h"
#include "loudness_gain.h"
#include "platform/analysis/sample_feed.h"

class CaptureStream;
class ConsoleNotes;
class EngineConnector;
class EngineLoudness;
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
// Every file plays at its loudness gain on top of the wheel and under the ceiling `loudness`
// gives; by default (off, full scale) as it is.
class AudioEngine {
public:
    // Samples per frame of both connectors: 512, about 43 frames a second at 22050.
    static constexpr int kFrameSize = 512;

    explicit AudioEngine(const audio::LoudnessSettings& loudness = {});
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
    // What is told the library's sounds to measure them ahead of their play; null when the
    // engine does not normalise, so nothing lists the library for it.
    LibrarySounds* librarySounds();
    EngineLoudness& loudness();

    // Whether the engine is connected to the sound server now.
    bool isConnected() const;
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
    std::unique_ptr<EngineLoudness> loudness_;
    std::unique_ptr<ServerConnection> server_;
    std::unique_ptr<PlaybackStream> playback_;
    std::unique_ptr<CaptureStream> capture_;
    std::unique_ptr<EngineWaveOutput> output_;
    std::unique_ptr<EngineWaveInput> input_;
};
