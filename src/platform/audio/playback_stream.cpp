#include "playback_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "loudness_gain.h"

namespace {

Q_LOGGING_CATEGORY(lcPlayback, "soundboard.audio.playback")

pa_cvolume volumeFor(double linear, int channels) {
    pa_cvolume volume;
    pa_cvolume_set(&volume, static_cast<unsigned>(channels), pa_sw_volume_from_linear(linear));
    return volume;
}

}  // namespace

PlaybackStream::PlaybackStream(ServerConnection& server, StationDevices& devices,
                               EngineVolumeStage& volume, RingSampleFeed& feed,
                               EngineConnector& connector, ConsoleNotes& notes,
                               double ceilingDbfs, QObject* parent)
    : QObject(parent),
      server_(server),
      devices_(devices),
      volume_(volume),
      feed_(feed),
      connector_(connector),
      notes_(notes),
      ceiling_(audio::dbToLinear(std::min(ceilingDbfs, 0.0))) {
    server_.attach(*this);
    if (!server_.running()) return;
    ServerConnection::Lock lock(server_);
    pa_mainloop_api* api = server_.api();
    tapTimer_ = api->time_new(api, nullptr, &PlaybackStream::onTapTick, this);
    endTimer_ = api->time_new(api, nullptr, &PlaybackStream::onEndTime, this);
}

PlaybackStream::~PlaybackStream() {
    server_.detach(*this);
    ServerConnection::Lock lock(server_);
    close();
    if (tapTimer_) server_.api()->time_free(tapTimer_);
    if (endTimer_) server_.api()->time_free(endTimer_);
}

// ---- UI thread

void PlaybackStream::play(std::uint64_t generation, std::unique_ptr<FrameSource> source,
                          const QString& name, double soundGainDb, SettledGain settled) {
    ServerConnection::Lock lock(server_);
    close();
    generation_ = generation;
    name_ = name;
    soundGainDb_ = soundGainDb;
    settledGain_ = std::move(settled);
    gainDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGainWaitMs);
    written_ = heard_ = 0;
    readerDone_ = cutShort_ = false;
    error_ = 0;
    rate_ = source->sampleRate();
    const bool fits = stage_.prepare(source->channels());
    if (fits) readAhead_.start(std::move(source), stage_.chunkFrames());
    feed_.ring().discardUnreleased();
    tapBase_ = feed_.ring().written();
    feed_.setSampleRate(rate_);
    connector_.restartBlock();
    play_ = Play::Waiting;
    if (!server_.running() || !fits) {
        play_ = Play::Failed;
        error_ = PA_ERR_NOTSUPPORTED;
        server_.wake();
    } else if (server_.ready() && devices_.sinkSettled()) {
        open();
    } else {
        server_.request();
    }
}

bool PlaybackStream::stop(std::uint64_t generation) {
    ServerConnection::Lock lock(server_);
    if (play_ == Play::Idle || generation_ > generation) return false;
    const bool played = written_ > 0;
    close();
    return played;
}

void PlaybackStream::applyVolume() {
    ServerConnection::Lock lock(server_);
    applyVolumeLocked();
}

void PlaybackStream::setSoundGain(std::uint64_t generation, double soundGainDb) {
    ServerConnection::Lock lock(server_);
    if (generation != generation_ || play_ == Play::Idle) return;
    soundGainDb_ = soundGainDb;
    applyVolumeLocked();
}

void PlaybackStream::gainSettled() {
    ServerConnection::Lock lock(server_);
    if (settledGain_ && written_ == 0) fillWritable();
}

void PlaybackStream::connectionLost() {
    if (play_ != Play::Idle && play_ != Play::Finished) end();
}

void PlaybackStream::takeEvents(bool connected) {
    // A stream the station's output refused is dropped, and opened again where sound goes now.
    if (play_ == Play::Waiting) closeStream();
    if (connected && play_ == Play::Waiting && devices_.sinkSettled()) open();
    if (play_ == Play::Finished) {
        if (cutShort_)
            pending_.add(QStringLiteral("cut short ") + name_,
                         QStringLiteral("%1 could not be read to its end; that sound ends where "
                                        "the reading stopped")
                             .arg(name_.isEmpty() ? QStringLiteral("a sound file") : name_));
        end();
    }
    if (play_ == Play::Failed) {
        if (written_ == 0 && connected) {
            const int channels = stage_.outChannels();
            pending_.add(QStringLiteral("refused %1 %2 %3").arg(rate_).arg(channels).arg(error_),
                         QStringLiteral("the sound server cannot play %1 Hz with %2 channel(s): %3")
                             .arg(rate_)
                             .arg(channels)
                             .arg(QString::fromUtf8(pa_strerror(error_))));
        }
        end();
    }
}

void PlaybackStream::deliverEvents() {
    pending_.sayOn(notes_, lcPlayback());
    if (std::exchange(endDue_, false)) emit ended(endedGeneration_, endedPlayed_);
}

// ---- Lock held (UI thread, or a callback on the mainloop thread)

double PlaybackStream::stageVolume() {
    streamLevel_ = volume_.level();
    streamGainDb_ = soundGainDb_;
    const audio::OutputStage out =
        audio::outputStage(streamLevel_, soundGainDb_, audio::linearToDb(ceiling_));
    // At full scale the sink clips where the ceiling is: the samples go out as they always have.
    if (!ceilingBelowFullScale()) return out.serverVolume;
    stage_.setClipLevel(out.clipLevel);
    if (out.clipLevel >= inFlightClip_) return out.serverVolume;
    // Samples the server holds were clipped for a lower volume: until they have been heard the
    // volume stays where they meet the ceiling, so turning up never lets them pass it.
    clipSinceHold_ = out.clipLevel;
    holding_ = true;
    holdUntil_ = written_;
    return std::min(out.serverVolume, ceiling_ / static_cast<double>(inFlightClip_));
}

void PlaybackStream::applyVolumeLocked() {
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    serverVolume_ = stageVolume();
    const pa_cvolume volume = volumeFor(serverVolume_, stage_.outChannels());
    if (pa_operation* op = pa_context_set_sink_input_volume(
            server_.context(), pa_stream_get_index(stream_), &volume, nullptr, nullptr))
        pa_operation_unref(op);
}

void PlaybackStream::open() {
    pa_context* context = server_.context();
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32LE;
    sampleFormat.rate = static_cast<std::uint32_t>(rate_);
    sampleFormat.channels = static_cast<std::uint8_t>(stage_.outChannels());
    play_ = Play::Failed;
    if (!pa_sample_spec_valid(&sampleFormat)) {
        error_ = PA_ERR_NOTSUPPORTED;
        server_.wake();
        return;
    }
    pa_channel_map map;
    pa_channel_map_init_auto(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    const char* device = devices_.sinkTarget();
    onStation_ = device != nullptr;
    stream_ = pa_stream_new(context, "file", &sampleFormat, &map);
    if (!stream_) {
        error_ = pa_context_errno(context);
        server_.wake();
        return;
    }
    pa_stream_set_state_callback(stream_, &PlaybackStream::onState, this);
    pa_stream_set_write_callback(stream_, &PlaybackStream::onWrite, this);
    pa_buffer_attr attr{};
    attr.maxlength = UINT32_MAX;
    attr.tlength =
        static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMs * PA_USEC_PER_MSEC, &sampleFormat));
    attr.prebuf = UINT32_MAX;
    attr.minreq =
        static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestMs * PA_USEC_PER_MSEC, &sampleFormat));
    attr.fragsize = UINT32_MAX;
    // Nothing is with the server yet, so nothing holds the volume down.
    stage_.setClipLevel(1.0f);
    inFlightClip_ = 0.0f;
    holding_ = false;
    serverVolume_ = stageVolume();
    inFlightClip_ = stage_.clipLevel();
    const pa_cvolume volume = volumeFor(serverVolume_, stage_.outChannels());
    play_ = Play::Streaming;
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream_, device, &attr, flags, &volume, nullptr) < 0) {
        error_ = pa_context_errno(context);
        play_ = Play::Failed;
        server_.wake();
        return;
    }
    arm(tapTimer_, kTapTickUs);
}

void PlaybackStream::closeStream() {
    if (tapTimer_) {
        server_.api()->time_restart(tapTimer_, nullptr);
        server_.api()->time_restart(endTimer_, nullptr);
    }
    if (pa_stream* stream = std::exchange(stream_, nullptr)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) {
            // Drops what the server holds, so the sound stops within the sink's own latency.
            if (pa_operation* op = pa_stream_flush(stream, nullptr, nullptr))
                pa_operation_unref(op);
        }
        if (state == PA_STREAM_CREATING || state == PA_STREAM_READY) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
}

void PlaybackStream::close() {
    closeStream();
    if (play_ != Play::Idle && play_ != Play::Finished) feed_.ring().discardUnreleased();
    readAhead_.stop();
    settledGain_ = nullptr;
    play_ = Play::Idle;
}

// UI thread: the playback ends now, and ended is signalled once the lock is released.
void PlaybackStream::end() {
    endDue_ = true;
    endedGeneration_ = generation_;
    endedPlayed_ = written_ > 0;
    close();
}

bool PlaybackStream::gainReady() {
    if (!settledGain_) return true;
    std::optional<double> gain = settledGain_();
    if (!gain && std::chrono::steady_clock::now() < gainDeadline_) return false;
    settledGain_ = nullptr;
    if (!gain || *gain == soundGainDb_) return true;
    soundGainDb_ = *gain;
    // Nothing is with the server yet, so nothing holds the volume down.
    stage_.setClipLevel(1.0f);
    inFlightClip_ = 0.0f;
    holding_ = false;
    applyVolumeLocked();
    inFlightClip_ = stage_.clipLevel();
    return true;
}

void PlaybackStream::fill(std::size_t bytes) {
    if (play_ != Play::Streaming) return;
    // The tap tick asks again while the gain is being measured.
    if (written_ == 0 && !gainReady()) return;
    const auto frameBytes = static_cast<std::size_t>(stage_.outChannels()) * sizeof(float);
    auto want = static_cast<std::int64_t>(bytes / frameBytes);
    while (want > 0) {
        const std::int64_t ask = std::min(want, stage_.chunkFrames());
        const std::int64_t got = readAhead_.take(stage_.fileChunk(), ask);
        if (got <= 0) break;
        const auto frames = static_cast<std::size_t>(got);
        stage_.run(frames);
        inFlightClip_ = std::max(inFlightClip_, stage_.clipLevel());
        clipSinceHold_ = std::max(clipSinceHold_, stage_.clipLevel());
        feed_.ring().write(stage_.tap(), frames);
        if (pa_stream_write(stream_, stage_.sink(), frames * frameBytes, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            error_ = pa_context_errno(server_.context());
            finish(Play::Failed);
            return;
        }
        written_ += got;
        want -= got;
    }
    // Nothing read yet: the disk is slow, and the tap tick tries again.
    const audio::ReadAhead::End sourceEnd = readAhead_.end();
    if (sourceEnd == audio::ReadAhead::End::None) return;
    readerDone_ = true;
    cutShort_ = sourceEnd == audio::ReadAhead::End::Failed;
    play_ = Play::Draining;
    // Draining also starts a stream whose whole file is shorter than the start threshold.
    if (pa_operation* op = pa_stream_drain(stream_, &PlaybackStream::onDrained, this))
        pa_operation_unref(op);
    // Should the server never confirm the drain, the end still comes.
    arm(endTimer_, (written_ - heard_) * 1'000'000 / std::max(rate_, 1) +
                       (kBufferMs + 1000) * std::int64_t{1000});
}

// What the server asked for and a slow disk left unwritten is written once it has been read.
void PlaybackStream::fillWritable() {
    if (play_ != Play::Streaming || !stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY)
        return;
    const std::size_t bytes = pa_stream_writable_size(stream_);
    fill(bytes == static_cast<std::size_t>(-1) ? 0 : bytes);
}

void PlaybackStream::followPlayPosition() {
    if (!stream_) return;
    pa_usec_t time = 0;
    if (pa_stream_get_time(stream_, &time) != 0) return;
    const auto frames = static_cast<std::int64_t>((time + kDisplayLeadUs) *
                                                  static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
    releaseHeard(std::min(frames, written_));
    if (holding_ && static_cast<std::int64_t>(time * static_cast<pa_usec_t>(rate_) /
                                              PA_USEC_PER_SEC) >= holdUntil_) {
        // What was held back for has been heard: the samples since are clipped for the volume
        // asked for then or later.
        holding_ = false;
        inFlightClip_ = clipSinceHold_;
        applyVolumeLocked();
    }
}

void PlaybackStream::releaseHeard(std::int64_t heard) {
    if (heard <= heard_) return;
    // The displays show the sound as heard: at the volume in force as it sounds.
    const auto gain = static_cast<float>(serverVolume_);
    feed_.ring().releaseWith(tapBase_ + static_cast<std::uint64_t>(heard),
                             [gain](float* samples, std::size_t count) {
                                 audio::applyGainAndClip(samples, count, gain);
                             });
    connector_.addSamples(static_cast<std::uint64_t>(heard - heard_));
    heard_ = heard;
}

void PlaybackStream::finish(Play how) {
    server_.api()->time_restart(tapTimer_, nullptr);
    server_.api()->time_restart(endTimer_, nullptr);
    if (how == Play::Finished) releaseHeard(written_);  // played out: all of it was heard
    play_ = how;
    server_.wake();
}

void PlaybackStream::arm(pa_time_event* event, std::int64_t usec) {
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(std::max<std::int64_t>(usec, 0)));
    server_.api()->time_restart(event, &when);
}

// ---- Callbacks: the mainloop thread with the lock held, or a UI-thread call that caused them

void PlaybackStream::onState(pa_stream* stream, void* self) {
    auto* p = static_cast<PlaybackStream*>(self);
    if (stream != p->stream_) return;
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            if (p->volume_.level() != p->streamLevel_ || p->soundGainDb_ != p->streamGainDb_)
                p->applyVolumeLocked();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            if (p->onStation_ && p->written_ == 0 && p->play_ == Play::Streaming) {
                // The station's output went away before its event reached us: the sound goes
                // to the default instead, once the UI thread has dropped this stream.
                p->devices_.sinkRefused();
                p->play_ = Play::Waiting;
                p->server_.wake();
            } else if (p->play_ == Play::Streaming || p->play_ == Play::Draining) {
                p->error_ = pa_context_errno(pa_stream_get_context(stream));
                p->finish(Play::Failed);
            }
            break;
        default:
            break;
    }
}

void PlaybackStream::onWrite(pa_stream* stream, std::size_t bytes, void* self) {
    auto* p = static_cast<PlaybackStream*>(self);
    if (stream == p->stream_) p->fill(bytes);
}

void PlaybackStream::onDrained(pa_stream* stream, int success, void* self) {
    auto* p = static_cast<PlaybackStream*>(self);
    if (stream != p->stream_ || p->play_ != Play::Draining) return;
    // The server has taken the last sample; it is heard once the sink's latency has passed.
    pa_usec_t latency = 0;
    int negative = 0;
    if (!success || pa_stream_get_latency(stream, &latency, &negative) != 0 || negative)
        latency = 0;
    p->arm(p->endTimer_, static_cast<std::int64_t>(std::min<pa_usec_t>(latency, PA_USEC_PER_SEC)));
}

void PlaybackStream::onTapTick(pa_mainloop_api*, pa_time_event* event, const struct timeval*,
                               void* self) {
    auto* p = static_cast<PlaybackStream*>(self);
    if (p->play_ != Play::Streaming && p->play_ != Play::Draining) return;
    p->fillWritable();
    p->followPlayPosition();
    p->arm(event, kTapTickUs);
}

void PlaybackStream::onEndTime(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                               void* self) {
    auto* p = static_cast<PlaybackStream*>(self);
    if (p->play_ == Play::Draining) p->finish(Play::Finished);
}
