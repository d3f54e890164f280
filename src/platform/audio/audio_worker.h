#pragma once

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sample_math.h"
#include "wave_reader.h"

class QAudioSink;
class QAudioSource;
class QIODevice;
class QTimer;
class RingSampleFeed;
class EngineConnector;
class EngineVolumeStage;

// Owns the audio devices; lives on the engine's audio thread and is driven only by queued
// invocations. Playback pushes from a short timer on this thread into the sink, keeping its
// buffer full; capture drains the source whenever it has data.
//
// The sound server's sink and source run the event loop from inside their destructors, so
// deleting one in the middle of a handler would let the next queued call (a new start, a second
// stop) run inside it and find the worker half torn down. A device is therefore first detached
// from the worker's state, then stopped and deleted later from the event loop, when no handler
// is running.
class AudioWorker : public QObject {
    Q_OBJECT
public:
    // What the sink is asked to hold (the server grants a little over half of it). The whole of
    // it is filled from the file at once, so a start sounds as soon as with a short buffer; the
    // depth is what carries the sound through a loaded machine that leaves this thread or the
    // server unscheduled for a hundred milliseconds and more (measured: 80 ms gapped then).
    static constexpr int kSinkBufferMs = 250;
    static constexpr int kPumpMs = 5;
    static constexpr int kCaptureBufferMs = 40;
    static constexpr std::int64_t kChunkFrames = 4096;

    AudioWorker(EngineVolumeStage& volume, RingSampleFeed& fileFeed, EngineConnector& fileConnector,
                RingSampleFeed& liveFeed, EngineConnector& liveConnector);
    ~AudioWorker() override;

    // All of these run on the audio thread.
    // Asks for real-time round-robin scheduling, as the sound server has it, so that a busy
    // machine cannot leave the sink unfed; where the system refuses, the thread stays as it is.
    void raiseThreadPriority();
    void play(std::uint64_t generation, std::shared_ptr<WaveReader> reader);
    void stopPlayback(std::uint64_t generation);
    void startCapture(int rate);
    void stopCapture();
    void shutdown();

signals:
    // Playback `generation` has been heard to its end, or could not start.
    void ended(quint64 generation);

private:
    void pump();
    void finishPlayback(bool notify);
    void teardownSink();
    void releaseDevice(QObject* device);
    void readCapture();
    std::int64_t bufferedFrames() const;
    std::int64_t estimateHeard(std::int64_t played);
    std::int64_t lineAt(std::int64_t ns, std::int64_t rate) const;

    EngineVolumeStage& volume_;
    RingSampleFeed& fileFeed_;
    EngineConnector& fileConnector_;
    RingSampleFeed& liveFeed_;
    EngineConnector& liveConnector_;

    QTimer* pumpTimer_;
    QAudioSink* sink_ = nullptr;
    QIODevice* sinkIo_ = nullptr;
    QAudioFormat sinkFormat_;
    std::shared_ptr<WaveReader> reader_;
    std::optional<audio::ChannelMix> mix_;
    std::uint64_t generation_ = 0;
    bool shutDown_ = false;  // no device is opened any more
    bool playing_ = false;
    bool readerDone_ = false;
    std::int64_t written_ = 0;   // frames handed to the sink in this playback
    std::int64_t heard_ = 0;     // frames released to the file tap in this playback
    std::int64_t padded_ = 0;    // frames of silence written behind the file's end
    std::uint64_t tapBase_ = 0;  // ring index of this playback's first sample
    QElapsedTimer drainClock_;
    // The play position between the sink's coarse steps: frames heard at a time on playClock_.
    QElapsedTimer playClock_;
    std::int64_t lastPlayed_ = 0;  // the sink's position when last seen to move
    std::int64_t lastStep_ = 0;    // frames it moved by then
    std::int64_t lineFrames_ = 0;
    std::int64_t lineNs_ = 0;
    bool lineValid_ = false;
    std::vector<float> fileBuffer_;
    std::vector<float> mixBuffer_;
    std::vector<float> monoBuffer_;
    std::vector<char> sinkBytes_;
    std::size_t pendingOffset_ = 0;  // bytes of sinkBytes_ the sink has not taken yet
    std::size_t pendingEnd_ = 0;

    QAudioSource* source_ = nullptr;
    QIODevice* sourceIo_ = nullptr;
    std::vector<std::int16_t> captureSamples_;
    std::vector<float> captureFloats_;
};
