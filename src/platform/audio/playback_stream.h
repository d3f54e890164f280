#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "chunk_stage.h"
#include "console_notes.h"
#include "frame_source.h"
#include "read_ahead.h"
#include "server_connection.h"
#include "station_devices.h"
#include "stream_taps.h"

struct pa_mainloop_api;
struct pa_stream;
struct pa_time_event;

// The play stream of the file chain: one file at a time, read ahead on the read-ahead's thread
// and taken from memory in chunks as the server asks for them, each chunk run through the chunk
// stage to the server and the file tap. The tap releases samples to the displays by the
// stream's timing, as they are heard. While the read-ahead has nothing (a stalled disk) the
// server plays silence, and the tap tick hands over what arrives once the disk answers. Each
// playback carries the generation it was started with; its end, when it runs out or fails, is
// signalled with it. It opens on the station's output while the server has it, else on the
// default. Threads and locking are those of ServerConnection; its lock guards all of the
// playback.
class PlaybackStream : public QObject, private ServerConnection::Stream {
    Q_OBJECT
public:
    // What the server holds of a playing file: ample for a loaded machine, since volume and Stop
    // act on the server's side and are heard within the sink's own latency whatever the depth.
    static constexpr int kBufferMs = 250;
    // The server asks for more in steps this large. It keeps the sink's own latency at
    // kBufferMs - 2 * kRequestMs, which bounds how soon a volume change is heard.
    static constexpr int kRequestMs = 110;
    // How often the file tap follows the play position. Each wake-up costs the audio thread a
    // context switch; a few per display frame are enough.
    static constexpr int kTapTickUs = 5000;
    // The tap hands samples on this far ahead of the moment they are heard. A sample waits
    // half a tap tick on average to be released, then half a display frame (about 16.7 ms)
    // for the pump; the spectrogram's column centred on it needs half a transform more of
    // the samples after it (256 of the default 512, 5.8 ms at 44.1 kHz), and the displays a
    // millisecond to draw. Releasing it that much early centres the picture on the sound
    // instead of always trailing it.
    static constexpr int kDisplayDrawUs = 7000;
    static constexpr int kDisplayLeadUs = 8300 + kTapTickUs / 2 + kDisplayDrawUs;
    // The longest the first write waits for a sound's gain still being measured. A measure of a
    // sound pressed first lands within a few milliseconds; one that takes longer (a long file, a
    // stalled disk) plays at the gain it started with and its volume follows once it is known.
    static constexpr int kGainWaitMs = 40;

    // Any thread, with the connection's lock held: the sound's gain once it is final, empty while
    // it is still being measured.
    using SettledGain = std::function<std::optional<double>()>;

    // `ceilingDbfs` is the highest level any playback may send (0: full scale, the sink's own).
    PlaybackStream(ServerConnection& server, StationDevices& devices, EngineVolumeStage& volume,
                   RingSampleFeed& feed, EngineConnector& connector, ConsoleNotes& notes,
                   double ceilingDbfs = 0.0,
                   QObject* parent = nullptr);
    ~PlaybackStream() override;
    PlaybackStream(const PlaybackStream&) = delete;
    PlaybackStream& operator=(const PlaybackStream&) = delete;

    // Plays `source` (named `name` on the console) as playback `generation` at `soundGainDb` (its
    // loudness gain, on top of the wheel), replacing any other; ended follows. With `settled`,
    // the first write waits up to kGainWaitMs for the final gain and starts at it.
    void play(std::uint64_t generation, std::unique_ptr<FrameSource> source,
              const QString& name = {}, double soundGainDb = 0.0, SettledGain settled = {});
    // The sound's gain of playback `generation` has become known; nothing for any other.
    void setSoundGain(std::uint64_t generation, double soundGainDb);
    // Stops playback `generation` (or an earlier one still playing); whether it had handed a
    // frame to the server. No ended follows for it.
    bool stop(std::uint64_t generation);
    // Any thread: a gain the first write may be waiting for is known now; it writes at once
    // instead of at the next tap tick.
    void gainSettled();
    // Gives the playing stream the volume stage's level.
    void applyVolume();
    // Bytes held by the sample buffers.
    std::size_t bufferBytes() const { return stage_.bufferBytes() + readAhead_.bufferBytes(); }

signals:
    // Playback `generation` has been heard to its end, or could not start or go on; `played`
    // says whether it handed at least one frame to the server.
    void ended(quint64 generation, bool played);

private:
    enum class Play : std::uint8_t { Idle, Waiting, Streaming, Draining, Finished, Failed };

    void connectionLost() override;
    void takeEvents(bool connected) override;
    void deliverEvents() override;

    static void onState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
    static void onTapTick(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                          void* self);
    static void onEndTime(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                          void* self);

    // Lock held.
    void applyVolumeLocked();
    // The server volume for the wheel and the sound's gain now, and the chunk stage's clip level
    // set for the samples written from now on.
    double stageVolume();
    bool ceilingBelowFullScale() const { return ceiling_ < 1.0; }
    void open();
    void closeStream();
    void close();
    void end();
    // Before the first write: whether the sound's gain is final, or waited for long enough.
    bool gainReady();
    void fill(std::size_t bytes);
    void fillWritable();
    void followPlayPosition();
    void releaseHeard(std::int64_t heard);
    void finish(Play how);
    void arm(pa_time_event* event, std::int64_t usec);

    ServerConnection& server_;
    StationDevices& devices_;
    EngineVolumeStage& volume_;
    RingSampleFeed& feed_;
    EngineConnector& connector_;
    ConsoleNotes& notes_;

    pa_time_event* tapTimer_ = nullptr;
    pa_time_event* endTimer_ = nullptr;
    Play play_ = Play::Idle;
    pa_stream* stream_ = nullptr;
    audio::ReadAhead readAhead_;
    audio::ChunkStage stage_;
    QString name_;
    std::uint64_t generation_ = 0;
    int rate_ = 0;
    int streamLevel_ = 0;  // the level the stream was opened with
    double streamGainDb_ = 0.0;
    double soundGainDb_ = 0.0;
    SettledGain settledGain_;
    std::chrono::steady_clock::time_point gainDeadline_;
    const double ceiling_;       // linear
    double serverVolume_ = 1.0;  // what the server was last told, which the file tap follows
    // Below full scale: the highest clip level of samples the server may still hold, and the
    // frame written when the volume was last held down for them.
    float inFlightClip_ = 1.0f;
    float clipSinceHold_ = 1.0f;
    bool holding_ = false;
    std::int64_t holdUntil_ = 0;
    int error_ = 0;
    bool readerDone_ = false;
    bool cutShort_ = false;      // the source stopped short of its end
    bool onStation_ = false;     // the stream was opened on the station's named output
    std::int64_t written_ = 0;   // frames handed to the server in this playback
    std::int64_t heard_ = 0;     // frames released to the file tap in this playback
    std::uint64_t tapBase_ = 0;  // ring index of this playback's first sample

    // What service() passes on once the lock is released.
    PendingNotes pending_;
    bool endDue_ = false;
    std::uint64_t endedGeneration_ = 0;
    bool endedPlayed_ = false;
};
