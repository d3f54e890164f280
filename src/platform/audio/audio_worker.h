#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "console_notes.h"
#include "sample_math.h"
#include "stream_taps.h"
#include "wave_reader.h"

struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

// The streams on the sound server. A libpulse threaded mainloop, started with the worker, runs
// the server's callbacks on a thread of its own (at real-time priority where allowed), so a
// slow paint or a folder scan on the UI thread never starves the server.
//
// Every public function is called on the UI thread and holds the mainloop's lock only for the
// moment it changes the streams. The callbacks on the mainloop thread move samples, update the
// feeds and connectors, set flags and wake the UI thread through an event descriptor; they
// allocate nothing of their own, never log and never take a lock of the UI's. The one wait left
// is the file's read in the write callback: a chunk from a local disk, which the server's
// 250 ms buffer covers. Everything that builds or tears down
// (contexts, streams, readers) and everything said on the console happens in the UI-thread calls,
// service() among them.
class AudioWorker : public QObject {
    Q_OBJECT
public:
    // What the server holds of a playing file: ample for a loaded machine, since volume and Stop
    // act on the server's side and are heard within the sink's own latency whatever the depth.
    static constexpr int kBufferMs = 250;
    // The server asks for more in steps this large. It keeps the sink's own latency at
    // kBufferMs - 2 * kRequestMs, which bounds how soon a volume change is heard.
    static constexpr int kRequestMs = 110;
    // Capture is delivered in fragments of this length.
    static constexpr int kCaptureFragmentMs = 10;
    // How often the file tap follows the play position. Each wake-up costs the audio thread a
    // context switch; a few per display frame are enough.
    static constexpr int kTapTickUs = 5000;
    // The tap hands samples on this far ahead of the moment they are heard. A sample waits
    // half a tap tick on average to be released, and then half a display frame (about 16.7 ms)
    // for the pump and the next paint; releasing it that much early centres the picture on
    // the sound instead of always trailing it.
    static constexpr int kDisplayLeadUs = 8300 + kTapTickUs / 2;
    // Samples of the file read at a time; a file of many channels reads fewer frames at a time,
    // so no buffer grows with the channel count.
    static constexpr std::int64_t kChunkSamples = 16384;
    static constexpr std::int64_t kChunkFrames = 4096;
    // Reconnection attempts, starting at the first and doubling up to the last.
    static constexpr int kFirstRetryMs = 100;
    static constexpr int kLastRetryMs = 3200;

    AudioWorker(EngineVolumeStage& volume, RingSampleFeed& fileFeed, EngineConnector& fileConnector,
                RingSampleFeed& liveFeed, EngineConnector& liveConnector, ConsoleNotes& notes,
                QObject* parent = nullptr);
    ~AudioWorker() override;
    AudioWorker(const AudioWorker&) = delete;
    AudioWorker& operator=(const AudioWorker&) = delete;

    // Plays `reader` as playback `generation`, replacing any other; ended follows.
    void play(std::uint64_t generation, std::unique_ptr<WaveReader> reader);
    // Stops playback `generation` (or an earlier one still playing); whether it had handed a
    // frame to the server. No ended follows for it.
    bool stopPlayback(std::uint64_t generation);
    void applyVolume();
    void startCapture(int rate);
    void stopCapture();

    bool isConnected() const;
    // Bytes held by the sample buffers of the file and capture paths.
    std::size_t bufferBytes() const;

    // Takes what the mainloop thread has flagged: ends, failures, a connection made or lost.
    void service();

signals:
    // Playback `generation` has been heard to its end, or could not start or go on; `played`
    // says whether it handed at least one frame to the server.
    void ended(quint64 generation, bool played);

private:
    enum class Play : std::uint8_t { Idle, Waiting, Streaming, Draining, Finished, Failed };
    enum class Flag : std::uint8_t { Connected, ContextFailed, RecordFailed, Count };

    static void onContextState(pa_context* context, void* self);
    static void onPlayState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onRecordState(pa_stream* stream, void* self);
    static void onTapTick(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                          void* self);
    static void onEndTime(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                          void* self);

    // Mainloop lock held.
    void applyVolumeLocked();
    void connectContext();
    void dropContext();
    bool contextReady() const;
    void openPlayStream();
    void closePlayStream();
    void fill(std::size_t bytes);
    void followPlayPosition();
    void releaseHeard(std::int64_t heard);
    void finishPlayback(Play how);
    void arm(pa_time_event* event, std::int64_t usec);
    void openRecordStream();
    void closeRecordStream();
    void readCapture();
    void wake();
    void flag(Flag f) { flags_[static_cast<std::size_t>(f)] = true; }
    bool take(Flag f) { return std::exchange(flags_[static_cast<std::size_t>(f)], false); }
    void raisePriority();

    void retry();

    EngineVolumeStage& volume_;
    RingSampleFeed& fileFeed_;
    EngineConnector& fileConnector_;
    RingSampleFeed& liveFeed_;
    EngineConnector& liveConnector_;
    ConsoleNotes& notes_;

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* tapTimer_ = nullptr;
    pa_time_event* endTimer_ = nullptr;
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wakeNotifier_;
    QTimer retryTimer_;
    int retryMs_ = kFirstRetryMs;
    bool contextWasReady_ = false;  // the current context reached the server
    bool serverDown_ = false;       // a failure was said and no connection made since
    bool priorityAsked_ = false;
    int priorityError_ = 0;
    int contextError_ = 0;
    std::array<bool, static_cast<std::size_t>(Flag::Count)> flags_{};

    // Playback: the mainloop lock guards all of it.
    Play play_ = Play::Idle;
    pa_stream* playStream_ = nullptr;
    std::unique_ptr<WaveReader> reader_;
    std::optional<audio::ChannelMix> mix_;
    std::uint64_t generation_ = 0;
    int rate_ = 0;
    int outChannels_ = 1;
    int streamLevel_ = 0;  // the level the stream was opened with
    int playError_ = 0;
    bool readerDone_ = false;
    std::int64_t chunkFrames_ = kChunkFrames;
    std::int64_t written_ = 0;   // frames handed to the server in this playback
    std::int64_t heard_ = 0;     // frames released to the file tap in this playback
    std::uint64_t tapBase_ = 0;  // ring index of this playback's first sample
    std::vector<float> fileBuffer_;
    std::vector<float> mixBuffer_;
    std::vector<float> monoBuffer_;

    // Capture.
    bool captureWanted_ = false;
    int captureRate_ = 0;
    int recordError_ = 0;
    pa_stream* recordStream_ = nullptr;
    std::vector<std::int16_t> captureSamples_;
    std::vector<float> captureFloats_;
};
