/*
 * Drives the sound server client for the engine: a threaded PulseAudio mainloop runs the playback
 * and capture streams, while the public calls come from the UI thread and take the mainloop lock.
 * Playback moves through Idle, Waiting (no server yet), Streaming, Draining, and Finished or
 * Failed. Each write request reads frames from the reader, hands them to the server and writes a
 * mono copy into the file feed's ring, which a timer releases to the displays as the stream's
 * clock reaches it. Capture turns 16-bit mono fragments straight into the live feed. Server
 * callbacks only record flags and errors and call wake(); service() later turns them, on the UI
 * thread, into notes, reconnect attempts and the ended signal, tagged with the generation of the
 * play that ended.
 */
#include "audio_worker.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Holds the mainloop lock for a scope; with no mainloop, because the client failed to start, it
// takes nothing, and every call then runs unlocked on the UI thread.
class MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) {
        if (mainloop_) pa_threaded_mainloop_lock(mainloop_);
    }
    ~MainloopLock() {
        if (mainloop_) pa_threaded_mainloop_unlock(mainloop_);
    }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* mainloop_;
};

// Turns a volume-stage level into a server volume: audio::gainForLevel gives the linear gain,
// which is set alike on every output channel.
pa_cvolume volumeFor(int level, int channels) {
    pa_cvolume volume;
    pa_cvolume_set(&volume, static_cast<unsigned>(channels),
                   pa_sw_volume_from_linear(static_cast<double>(audio::gainForLevel(level))));
    return volume;
}

// On close, only a stream still being created or ready is disconnected; a failed or terminated one
// is just released.
bool streamLive(pa_stream* stream) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_CREATING || state == PA_STREAM_READY;
}

QString serverError(int error) {
    return QString::fromUtf8(pa_strerror(error));
}

}  // namespace

AudioWorker::AudioWorker(EngineVolumeStage& volume, RingSampleFeed& fileFeed,
                         EngineConnector& fileConnector, RingSampleFeed& liveFeed,
                         EngineConnector& liveConnector, ConsoleNotes& notes, QObject* parent)
    : QObject(parent),
      volume_(volume),
      fileFeed_(fileFeed),
      fileConnector_(fileConnector),
      liveFeed_(liveFeed),
      liveConnector_(liveConnector),
      notes_(notes),
      fileBuffer_(static_cast<std::size_t>(kChunkSamples)),
      mixBuffer_(static_cast<std::size_t>(kChunkFrames) * 2),
      monoBuffer_(static_cast<std::size_t>(kChunkFrames)),
      captureSamples_(static_cast<std::size_t>(kChunkFrames)),
      captureFloats_(static_cast<std::size_t>(kChunkFrames)) {
    // One shot: service() starts it again after each lost connection, with a doubled delay.
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &AudioWorker::retry);
    // Non-blocking, so a write from the mainloop thread never waits, and several wakes before
    // service() runs add up to one read.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
        connect(wakeNotifier_.get(), &QSocketNotifier::activated, this, &AudioWorker::service);
    }
    mainloop_ = pa_threaded_mainloop_new();
    // The mainloop is started only when the eventfd exists, so wake() without a descriptor is
    // always called on the UI thread.
    if (mainloop_ && wakeFd_ >= 0) {
        pa_threaded_mainloop_set_name(mainloop_, "audio");
        api_ = pa_threaded_mainloop_get_api(mainloop_);
        if (pa_threaded_mainloop_start(mainloop_) == 0) {
            MainloopLock lock(mainloop_);
            // Both timers are created disarmed and set by arm() during playback; connecting now
            // spares the first play the wait.
            tapTimer_ = api_->time_new(api_, nullptr, &AudioWorker::onTapTick, this);
            endTimer_ = api_->time_new(api_, nullptr, &AudioWorker::onEndTime, this);
            connectContext();
            return;
        }
    }
    // Without a mainloop no call takes a lock, and every play fails at once with
    // PA_ERR_NOTSUPPORTED.
    if (mainloop_) pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
    api_ = nullptr;
    notes_.say(QStringLiteral("mainloop"),
               QStringLiteral("the sound server's client could not start; no sound"));
}

AudioWorker::~AudioWorker() {
    retryTimer_.stop();
    if (mainloop_) {
        {
            // Streams and context are closed and the timers freed under the lock, so no callback
            // can run into them; only then is the thread stopped and the loop freed.
            MainloopLock lock(mainloop_);
            closePlayStream();
            closeRecordStream();
            dropContext();
            api_->time_free(tapTimer_);
            api_->time_free(endTimer_);
        }
        pa_threaded_mainloop_stop(mainloop_);
        pa_threaded_mainloop_free(mainloop_);
    }
    // The notifier goes before its descriptor is closed.
    wakeNotifier_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// ---- UI thread

void AudioWorker::play(std::uint64_t generation, std::unique_ptr<WaveReader> reader) {
    MainloopLock lock(mainloop_);
    // Any earlier play is closed here without an ended signal; the caller's generation now stands
    // for this play.
    closePlayStream();
    generation_ = generation;
    reader_ = std::move(reader);
    written_ = heard_ = 0;
    readerDone_ = false;
    playError_ = 0;
    rate_ = reader_->sampleRate();
    outChannels_ = audio::sinkChannelsFor(reader_->channels());
    mix_.emplace(reader_->channels(), outChannels_);
    // A chunk must fit fileBuffer_, which holds kChunkSamples interleaved samples, and the mono
    // buffer, which holds kChunkFrames frames: a six-channel file reads kChunkSamples / 6 frames
    // at a time, capped at kChunkFrames.
    chunkFrames_ = std::clamp<std::int64_t>(kChunkSamples / reader_->channels(), 1, kChunkFrames);
    // Mono samples not yet released belong to the old play and are dropped; tapBase_ marks where
    // this play's frame 0 sits in the ring, so frame n is ring sample tapBase_ + n.
    fileFeed_.ring().discardUnreleased();
    tapBase_ = fileFeed_.ring().written();
    fileFeed_.setSampleRate(rate_);
    fileConnector_.restartBlock();
    play_ = Play::Waiting;
    // A file with more channels than a chunk holds, or no client at all, fails here; wake() lets
    // service() end it.
    if (!mainloop_ || reader_->channels() > kChunkSamples) {
        play_ = Play::Failed;
        playError_ = PA_ERR_NOTSUPPORTED;
        wake();
    } else if (contextReady()) {
        openPlayStream();
    } else if (!context_) {
        connectContext();
    } else if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
        wake();  // a failed connection not yet taken by service(), which ends this playback
    }
}

bool AudioWorker::stopPlayback(std::uint64_t generation) {
    MainloopLock lock(mainloop_);
    // A stop for a generation older than the one playing does nothing, so a late stop cannot cut a
    // newer sound; played tells whether any frame was handed to the server.
    if (play_ == Play::Idle || generation_ > generation) return false;
    const bool played = written_ > 0;
    closePlayStream();
    return played;
}

void AudioWorker::applyVolume() {
    MainloopLock lock(mainloop_);
    applyVolumeLocked();
}

void AudioWorker::applyVolumeLocked() {
    // Before the stream is ready the level is left for onPlayState to apply; streamLevel_ records
    // what the server was last given.
    if (!playStream_ || pa_stream_get_state(playStream_) != PA_STREAM_READY) return;
    streamLevel_ = volume_.level();
    const pa_cvolume volume = volumeFor(streamLevel_, outChannels_);
    if (pa_operation* op = pa_context_set_sink_input_volume(
            context_, pa_stream_get_index(playStream_), &volume, nullptr, nullptr))
        pa_operation_unref(op);
}

void AudioWorker::startCapture(int rate) {
    MainloopLock lock(mainloop_);
    closeRecordStream();
    // The old record stream is closed first, so calling this again restarts capture at the new
    // rate.
    if (rate <= 0) {
        captureWanted_ = false;
        notes_.say(QStringLiteral("capture rate %1").arg(rate),
                   QStringLiteral("unusable capture rate %1").arg(rate));
        return;
    }
    // captureWanted_ is kept so service() opens the stream once the server is reachable, and opens
    // it again after a reconnect.
    captureWanted_ = true;
    captureRate_ = rate;
    if (contextReady())
        openRecordStream();
    else if (mainloop_ && !context_)
        connectContext();
}

void AudioWorker::stopCapture() {
    MainloopLock lock(mainloop_);
    captureWanted_ = false;
    closeRecordStream();
}

bool AudioWorker::isConnected() const {
    MainloopLock lock(mainloop_);
    return contextReady();
}

std::size_t AudioWorker::bufferBytes() const {
    return sizeof(float) * (fileBuffer_.capacity() + mixBuffer_.capacity() +
                            monoBuffer_.capacity() + captureFloats_.capacity()) +
           sizeof(std::int16_t) * captureSamples_.capacity();
}

void AudioWorker::retry() {
    MainloopLock lock(mainloop_);
    // Only a dropped context is reconnected; a connection still in progress is left alone.
    if (mainloop_ && !context_) connectContext();
}

void AudioWorker::service() {
    if (wakeFd_ >= 0) {
        // Reading resets the eventfd counter; its value is not needed, and a failed read only
        // means nothing was pending.
        std::uint64_t count = 0;
        if (::read(wakeFd_, &count, sizeof count) < 0) count = 0;
    }
    struct Said {
        QString key, text;
    };
    // Notes and the ended signal are gathered under the lock and delivered after it is released,
    // so neither runs while the mainloop thread is locked out.
    std::vector<Said> say;
    bool ended = false;
    bool played = false;
    std::uint64_t endedGeneration = 0;
    bool retry = false;
    // Runs at most once per service(): closePlayStream sets play_ to Idle, which none of the later
    // checks matches.
    const auto end = [&](bool heard) {
        ended = true;
        played = heard;
        endedGeneration = generation_;
        closePlayStream();
    };
    {
        MainloopLock lock(mainloop_);
        // A scheduling failure from raisePriority is said once and then cleared.
        if (priorityError_ != 0) {
            say.push_back({QStringLiteral("priority"),
                           QStringLiteral("sound server thread keeps ordinary scheduling: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(priorityError_)))});
            priorityError_ = 0;
        }
        // The flag is taken even when the context has since recovered, been replaced or been
        // dropped, so such a failure is discarded.
        if (take(Flag::ContextFailed) && context_ &&
            !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            const QString why = serverError(contextError_);
            // contextWasReady_ tells a server that was lost from one that was never reached.
            if (contextWasReady_)
                say.push_back(
                    {QStringLiteral("server"),
                     QStringLiteral("lost the sound server (%1); reconnecting").arg(why)});
            else
                say.push_back({QStringLiteral("server"),
                               QStringLiteral("no sound server (%1); sound comes back once one "
                                              "is reachable")
                                   .arg(why)});
            serverDown_ = true;
            // Forgetting the recovery note lets the next recovery be said again.
            notes_.forget(QStringLiteral("server back"));
            // Capture goes with the context; its own failure flag is cleared, since the server
            // caused it, and captureWanted_ stays so capture reopens after reconnecting. A play in
            // Waiting, Streaming, Draining or Failed ends here.
            closeRecordStream();
            take(Flag::RecordFailed);
            if (play_ != Play::Idle && play_ != Play::Finished) end(written_ > 0);
            dropContext();
            // The retry timer is started after the lock is released.
            retry = true;
        }
        if (take(Flag::Connected) && contextReady()) {
            // A successful connection restarts the back-off at kFirstRetryMs.
            retryMs_ = kFirstRetryMs;
            if (serverDown_) {
                serverDown_ = false;
                notes_.forget(QStringLiteral("server"));
                say.push_back({QStringLiteral("server back"),
                               QStringLiteral("sound server reachable again")});
            }
        }
        if (contextReady()) {
            // A play left Waiting, or capture still wanted, is opened now that the server is
            // ready; openPlayStream may turn the play Failed, which the check below ends.
            if (play_ == Play::Waiting) openPlayStream();
            if (captureWanted_ && !recordStream_) openRecordStream();
        }
        if (play_ == Play::Finished) end(written_ > 0);
        if (play_ == Play::Failed) {
            // The refusal is said only when nothing was played and the server is reachable; a
            // failure after sound went out, or while there is no server, ends quietly.
            if (written_ == 0 && contextReady())
                say.push_back({QStringLiteral("refused %1 %2 %3")
                                   .arg(rate_)
                                   .arg(outChannels_)
                                   .arg(playError_),
                               QStringLiteral("the sound server cannot play %1 Hz with %2 "
                                              "channel(s): %3")
                                   .arg(rate_)
                                   .arg(outChannels_)
                                   .arg(serverError(playError_))});
            end(written_ > 0);
        }
        if (take(Flag::RecordFailed) && contextReady()) {
            say.push_back(
                {QStringLiteral("capture refused %1 %2").arg(captureRate_).arg(recordError_),
                 QStringLiteral("the sound server cannot capture at %1 Hz: %2")
                     .arg(captureRate_)
                     .arg(serverError(recordError_))});
            // Capture is given up after a refusal, so it is not reopened on every wake; without a
            // ready context the flag is just consumed.
            captureWanted_ = false;
            closeRecordStream();
        }
    }
    for (const Said& s : say) notes_.say(s.key, s.text);
    if (retry && !retryTimer_.isActive()) {
        // The delay doubles after each attempt up to kLastRetryMs: kFirstRetryMs, then twice that,
        // four times, and so on.
        retryTimer_.start(retryMs_);
        retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
    }
    if (ended) emit this->ended(endedGeneration, played);
}

// ---- Mainloop lock held (UI thread, or a callback on the mainloop thread)

void AudioWorker::connectContext() {
    // The client is named for the server's listings; PA_CONTEXT_NOAUTOSPAWN means no server is
    // started when none is running.
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "soundboard");
    context_ = pa_context_new_with_proplist(api_, "soundboard", props);
    pa_proplist_free(props);
    // Failures, immediate or later, reach service() through ContextFailed and wake().
    contextWasReady_ = false;
    if (!context_) {
        contextError_ = PA_ERR_INTERNAL;
        flag(Flag::ContextFailed);
        wake();
        return;
    }
    pa_context_set_state_callback(context_, &AudioWorker::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        contextError_ = pa_context_errno(context_);
        flag(Flag::ContextFailed);
        wake();
    }
}

void AudioWorker::dropContext() {
    if (!context_) return;
    // The callback is cleared first, so the disconnect's terminated state raises no failure flag.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    contextWasReady_ = false;
}

bool AudioWorker::contextReady() const {
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void AudioWorker::openPlayStream() {
    // Float samples at the file's rate, with the sink's channel count.
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32LE;
    sampleFormat.rate = static_cast<std::uint32_t>(rate_);
    sampleFormat.channels = static_cast<std::uint8_t>(outChannels_);
    // play_ stays Failed on every early return, and wake() lets service() say why and end the
    // play.
    play_ = Play::Failed;
    if (!pa_sample_spec_valid(&sampleFormat)) {
        playError_ = PA_ERR_NOTSUPPORTED;
        wake();
        return;
    }
    pa_channel_map map;
    pa_channel_map_init_auto(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    playStream_ = pa_stream_new(context_, "file", &sampleFormat, &map);
    if (!playStream_) {
        playError_ = pa_context_errno(context_);
        wake();
        return;
    }
    pa_stream_set_state_callback(playStream_, &AudioWorker::onPlayState, this);
    pa_stream_set_write_callback(playStream_, &AudioWorker::onWrite, this);
    // UINT32_MAX leaves a field to the server; tlength asks for kBufferMs of queued sound and
    // minreq sets the smallest refill. pa_usec_to_bytes rounds down to whole frames: one
    // millisecond of 44100 Hz stereo float is 44 frames, 352 bytes.
    pa_buffer_attr attr{};
    attr.maxlength = UINT32_MAX;
    attr.tlength =
        static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMs * PA_USEC_PER_MSEC, &sampleFormat));
    attr.prebuf = UINT32_MAX;
    attr.minreq =
        static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestMs * PA_USEC_PER_MSEC, &sampleFormat));
    attr.fragsize = UINT32_MAX;
    // The stream starts at the stage's current level; streamLevel_ lets onPlayState catch a change
    // made before the stream is ready.
    streamLevel_ = volume_.level();
    const pa_cvolume volume = volumeFor(streamLevel_, outChannels_);
    // Streaming is set before connecting, so the first write request gets filled.
    play_ = Play::Streaming;
    // Interpolated, self-updating timing lets pa_stream_get_time follow playback between server
    // updates, which the tap timer relies on.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(playStream_, nullptr, &attr, flags, &volume, nullptr) < 0) {
        playError_ = pa_context_errno(context_);
        play_ = Play::Failed;
        wake();
        return;
    }
    arm(tapTimer_, kTapTickUs);
}

void AudioWorker::closePlayStream() {
    if (api_) {
        // time_restart with no time disarms an event.
        api_->time_restart(tapTimer_, nullptr);
        api_->time_restart(endTimer_, nullptr);
    }
    // playStream_ is cleared first, so any callback still arriving for this stream is ignored.
    if (pa_stream* stream = std::exchange(playStream_, nullptr)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) == PA_STREAM_READY) {
            // Drops what the server holds, so the sound stops within the sink's own latency.
            if (pa_operation* op = pa_stream_flush(stream, nullptr, nullptr))
                pa_operation_unref(op);
        }
        if (streamLive(stream)) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    // An interrupted play drops its unreleased mono samples, so the displays never show sound that
    // was not heard; a finished play has already released all of them.
    if (play_ != Play::Idle && play_ != Play::Finished) fileFeed_.ring().discardUnreleased();
    reader_.reset();
    play_ = Play::Idle;
}

void AudioWorker::fill(std::size_t bytes) {
    if (play_ != Play::Streaming || !reader_) return;
    const auto frameBytes = static_cast<std::size_t>(outChannels_) * sizeof(float);
    // The request is in bytes of output frames: 4096 bytes of stereo float are 512 frames.
    auto want = static_cast<std::int64_t>(bytes / frameBytes);
    while (want > 0 && !readerDone_) {
        const std::int64_t ask = std::min(want, chunkFrames_);
        const std::int64_t got = reader_->read(fileBuffer_.data(), ask);
        // A short read marks the end of the file; the frames it did get are still written.
        if (got < ask) readerDone_ = true;
        if (got <= 0) break;
        const auto frames = static_cast<std::size_t>(got);
        mix_->apply(fileBuffer_.data(), mixBuffer_.data(), frames);
        // The server applies the volume; what it is handed must already be sound: no NaN or
        // infinity from a float file, nothing beyond full scale.
        audio::applyGainAndClip(mixBuffer_.data(), frames * static_cast<std::size_t>(outChannels_),
                                1.0f);
        // The mono copy goes into the ring unreleased; releaseHeard shows it once the stream's
        // clock reaches it.
        audio::mixToMono(mixBuffer_.data(), outChannels_, frames, monoBuffer_.data());
        fileFeed_.ring().write(monoBuffer_.data(), frames);
        if (pa_stream_write(playStream_, mixBuffer_.data(), frames * frameBytes, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            // A write the server refuses fails the play, and service() then ends it.
            playError_ = pa_context_errno(context_);
            finishPlayback(Play::Failed);
            return;
        }
        written_ += got;
        want -= got;
    }
    // With more file left, the next write request continues from here.
    if (!readerDone_) return;
    // The fallback end time is the unheard frames' duration plus kBufferMs and one more second:
    // 44100 unheard frames at 44100 Hz give 1 s, plus (kBufferMs + 1000) ms. std::max keeps a zero
    // rate from dividing by zero.
    play_ = Play::Draining;
    // Draining also starts a stream whose whole file is shorter than the start threshold.
    if (pa_operation* op = pa_stream_drain(playStream_, &AudioWorker::onDrained, this))
        pa_operation_unref(op);
    // Should the server never confirm the drain, the end still comes.
    arm(endTimer_, (written_ - heard_) * 1'000'000 / std::max(rate_, 1) +
                       (kBufferMs + 1000) * std::int64_t{1000});
}

void AudioWorker::followPlayPosition() {
    if (!playStream_) return;
    pa_usec_t time = 0;
    if (pa_stream_get_time(playStream_, &time) != 0) return;
    // The frames heard so far, led by kDisplayLeadUs: 500 ms of stream time at 44100 Hz, with no
    // lead, is 22050 frames. The result is capped at written_, since nothing beyond that is in the
    // ring.
    const auto frames = static_cast<std::int64_t>((time + kDisplayLeadUs) *
                                                  static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
    releaseHeard(std::min(frames, written_));
}

void AudioWorker::releaseHeard(std::int64_t heard) {
    // Release only moves forward. The ring holds samples not yet scaled by the volume stage; each
    // released stretch is scaled by the level in force when it is released.
    if (heard <= heard_) return;
    // The displays show the sound as heard: at the volume in force as it sounds.
    const float gain = audio::gainForLevel(volume_.level());
    fileFeed_.ring().releaseWith(tapBase_ + static_cast<std::uint64_t>(heard),
                                 [gain](float* samples, std::size_t count) {
                                     audio::applyGainAndClip(samples, count, gain);
                                 });
    // The connector counts only the newly heard samples.
    fileConnector_.addSamples(static_cast<std::uint64_t>(heard - heard_));
    heard_ = heard;
}

void AudioWorker::finishPlayback(Play how) {
    // Both timers are disarmed so neither the tick nor the fallback fires for a play that has
    // ended.
    api_->time_restart(tapTimer_, nullptr);
    api_->time_restart(endTimer_, nullptr);
    if (how == Play::Finished) releaseHeard(written_);  // played out: all of it was heard
    play_ = how;
    wake();
}

void AudioWorker::arm(pa_time_event* event, std::int64_t usec) {
    timeval when{};
    pa_gettimeofday(&when);
    // A negative delay fires at once.
    pa_timeval_add(&when, static_cast<pa_usec_t>(std::max<std::int64_t>(usec, 0)));
    api_->time_restart(event, &when);
}

void AudioWorker::openRecordStream() {
    pa_sample_spec sampleFormat{};
    // Capture is 16-bit mono at the asked rate.
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<std::uint32_t>(captureRate_);
    sampleFormat.channels = 1;
    if (!pa_sample_spec_valid(&sampleFormat)) {
        recordError_ = PA_ERR_NOTSUPPORTED;
        flag(Flag::RecordFailed);
        wake();
        return;
    }
    recordStream_ = pa_stream_new(context_, "capture", &sampleFormat, nullptr);
    if (!recordStream_) {
        recordError_ = pa_context_errno(context_);
        flag(Flag::RecordFailed);
        wake();
        return;
    }
    pa_stream_set_state_callback(recordStream_, &AudioWorker::onRecordState, this);
    pa_stream_set_read_callback(recordStream_, &AudioWorker::onRead, this);
    // Only fragsize is set for a record stream; PA_STREAM_ADJUST_LATENCY asks the server to fit
    // its latency to fragments of kCaptureFragmentMs.
    pa_buffer_attr attr{};
    attr.maxlength = UINT32_MAX;
    attr.tlength = UINT32_MAX;
    attr.prebuf = UINT32_MAX;
    attr.minreq = UINT32_MAX;
    attr.fragsize = static_cast<std::uint32_t>(
        pa_usec_to_bytes(kCaptureFragmentMs * PA_USEC_PER_MSEC, &sampleFormat));
    // The live feed and connector are reset before connecting, so the first fragment starts a
    // fresh block at the new rate.
    liveFeed_.setSampleRate(captureRate_);
    liveConnector_.restartBlock();
    if (pa_stream_connect_record(recordStream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        recordError_ = pa_context_errno(context_);
        flag(Flag::RecordFailed);
        wake();
    }
}

void AudioWorker::closeRecordStream() {
    pa_stream* stream = std::exchange(recordStream_, nullptr);
    if (!stream) return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (streamLive(stream)) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void AudioWorker::readCapture() {
    // Takes every fragment available, not just one per callback; each peek is followed by a drop,
    // holes included.
    while (recordStream_) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(recordStream_, &data, &bytes) < 0 || bytes == 0) return;
        // A hole (no data) is dropped: the live displays show what was captured.
        const auto* src = static_cast<const char*>(data);
        std::size_t left = data ? bytes / sizeof(std::int16_t) : 0;
        while (left > 0) {
            // A fragment larger than the conversion buffers is taken in pieces of
            // captureSamples_.size() samples; memcpy copies them without assuming the peeked bytes
            // are aligned.
            const std::size_t n = std::min(left, captureSamples_.size());
            std::memcpy(captureSamples_.data(), src, n * sizeof(std::int16_t));
            audio::int16ToFloat(captureSamples_.data(), n, captureFloats_.data());
            liveFeed_.ring().write(captureFloats_.data(), n);
            // Live samples are released at once, unlike the file's, which wait for the stream's
            // clock.
            liveFeed_.ring().releaseAll();
            liveConnector_.addSamples(n);
            src += n * sizeof(std::int16_t);
            left -= n;
        }
        pa_stream_drop(recordStream_);
    }
}

void AudioWorker::wake() {
    if (wakeFd_ < 0) {
        // No descriptor means no mainloop thread either: this is the UI thread.
        QMetaObject::invokeMethod(this, &AudioWorker::service, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is already non-zero: the UI thread is woken all the same.
    }
}

void AudioWorker::raisePriority() {
    // Asked once, from the first context callback on the mainloop thread, so it is that thread
    // whose scheduling changes; sched_get_priority_min(SCHED_RR) is 1 on Linux, which gives level
    // 3.
    priorityAsked_ = true;
    // Just above the lowest real-time level: ahead of every ordinary thread, behind the
    // server's own (which uses 5).
    sched_param param{};
    param.sched_priority =
        std::min(sched_get_priority_min(SCHED_RR) + 2, sched_get_priority_max(SCHED_RR));
    priorityError_ = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    // The failure is reported by service(), not here.
    if (priorityError_ != 0) wake();
}

// ---- Callbacks: the mainloop thread with the lock held, or a UI-thread call that caused them

void AudioWorker::onContextState(pa_context* context, void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    // The priority is tried only from the mainloop thread, since a UI-thread call can also cause
    // this callback.
    if (!w->priorityAsked_ && pa_threaded_mainloop_in_thread(w->mainloop_)) w->raisePriority();
    // Callbacks from a context that has been dropped or replaced are ignored.
    if (context != w->context_) return;
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            w->contextWasReady_ = true;
            w->flag(Flag::Connected);
            w->wake();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            w->contextError_ = pa_context_errno(context);
            w->flag(Flag::ContextFailed);
            w->wake();
            break;
        default:
            break;
    }
}

void AudioWorker::onPlayState(pa_stream* stream, void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    if (stream != w->playStream_) return;
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // A level changed while the stream was being created is applied now.
            if (w->volume_.level() != w->streamLevel_) w->applyVolumeLocked();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // Only a play still under way fails; a stream ending after Finished or Failed changes
            // nothing.
            if (w->play_ == Play::Streaming || w->play_ == Play::Draining) {
                w->playError_ = pa_context_errno(pa_stream_get_context(stream));
                w->finishPlayback(Play::Failed);
            }
            break;
        default:
            break;
    }
}

void AudioWorker::onWrite(pa_stream* stream, std::size_t bytes, void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    if (stream == w->playStream_) w->fill(bytes);
}

void AudioWorker::onDrained(pa_stream* stream, int success, void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    if (stream != w->playStream_ || w->play_ != Play::Draining) return;
    // The server has taken the last sample; it is heard once the sink's latency has passed.
    pa_usec_t latency = 0;
    int negative = 0;
    // Without a usable latency the end is armed to fire at once; otherwise it fires after the
    // sink's latency, capped at one second. Either way this replaces the fallback time set in
    // fill.
    if (!success || pa_stream_get_latency(stream, &latency, &negative) != 0 || negative)
        latency = 0;
    w->arm(w->endTimer_, static_cast<std::int64_t>(std::min<pa_usec_t>(latency, PA_USEC_PER_SEC)));
}

void AudioWorker::onRead(pa_stream* stream, std::size_t, void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    if (stream == w->recordStream_) w->readCapture();
}

void AudioWorker::onRecordState(pa_stream* stream, void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    if (stream != w->recordStream_) return;
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        w->recordError_ = pa_context_errno(pa_stream_get_context(stream));
        w->flag(Flag::RecordFailed);
        w->wake();
    }
}

void AudioWorker::onTapTick(pa_mainloop_api*, pa_time_event* event, const struct timeval*,
                            void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    // The tick re-arms itself only while streaming or draining, so it stops on its own once the
    // play ends.
    if (w->play_ != Play::Streaming && w->play_ != Play::Draining) return;
    w->followPlayPosition();
    w->arm(event, kTapTickUs);
}

void AudioWorker::onEndTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* w = static_cast<AudioWorker*>(self);
    // Both the fallback time and the post-drain time end here; only a play still draining is
    // finished, and finishing moves it out of Draining, so it is finished once.
    if (w->play_ == Play::Draining) w->finishPlayback(Play::Finished);
}
