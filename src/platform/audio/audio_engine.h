#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <memory>

#include "audio_devices.h"
#include "frame_source.h"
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
class StationDevices;

// Where the station's sound goes and comes from: a sink and a source named as the sound server
// lists them (`pactl list short sinks`, `pactl list short sources`); empty for the server's
// default.
struct AudioRoute {
    QString sink;
    QString source;
};

// Every source opened for playback passes through it before it is read, so a test or a bench can
// put a slow, failing or cut-short disk in front of the file.
using FrameSourceFilter = std::function<std::unique_ptr<FrameSource>(std::unique_ptr<FrameSource>)>;

// The sound components of the window: the file chain (wave file, volume stage, output device,
// file connector and its display feed) and the live chain (input device, live connector and
// its display feed). Construct and use it on the UI thread. The output device plays through the
// playback stream and the input device records through the capture stream; both run on the
// sound server connection's thread, which the engine owns and stops when it is destroyed. The
// file is read ahead on a reader thread of its own, so the connection's thread never waits on a
// disk. Every file plays at its loudness gain on top of the wheel and under the ceiling
// `loudness` gives; by default (off, full scale) as it is.
class AudioEngine : public QObject {
    Q_OBJECT
public:
    // Samples per frame of both connectors: 512, about 43 frames a second at 22050.
    static constexpr int kFrameSize = 512;

    explicit AudioEngine(const AudioRoute& route = {}, const audio::LoudnessSettings& loudness = {},
                         QObject* parent = nullptr);
    ~AudioEngine() override;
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
    // Any thread: a count the engine's sound server thread advances five times a second, with
    // or without a server, so one that stops moving tells of a dead audio thread.
    std::uint64_t threadTicks() const;
    // Bytes held by the engine's sample buffers; the same after any file.
    std::size_t bufferBytes() const;
    // One line saying where sound goes and comes from, and why (a named device missing, no
    // server), for the port box's tool tip; routeChanged follows each change.
    QString routeText() const;
    // Puts `filter` in front of every file played from now on; null for the files as they are.
    void setFrameSourceFilter(FrameSourceFilter filter);

signals:
    void routeChanged(const QString& text);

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
    std::unique_ptr<StationDevices> devices_;
    std::unique_ptr<PlaybackStream> playback_;
    std::unique_ptr<CaptureStream> capture_;
    std::unique_ptr<EngineWaveOutput> output_;
    std::unique_ptr<EngineWaveInput> input_;
};
