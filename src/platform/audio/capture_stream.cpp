/*
 * Runs the live chain's record stream on a shared server connection. UI-thread calls start and
 * stop it under the connection's lock, and the mainloop callbacks convert each captured fragment
 * from 16-bit to float and push it into the live feed and its connector. Callbacks only set
 * failed_ or reopen_ and wake the connection; takeEvents, on the UI thread, then reopens, gives up
 * or queues a note, and deliverEvents says the queued notes. connectionLost keeps wanted_, so
 * takeEvents reopens capture once the server is reachable again.
 */
#include "capture_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "sample_math.h"

namespace {
Q_LOGGING_CATEGORY(lcCapture, "soundboard.audio.capture")
}  // namespace

CaptureStream::CaptureStream(ServerConnection& server, StationDevices& devices,
                             RingSampleFeed& feed, EngineConnector& connector, ConsoleNotes& notes)
    : server_(server),
      devices_(devices),
      feed_(feed),
      connector_(connector),
      notes_(notes),
      samples_(kConvertSamples),
      floats_(kConvertSamples) {
    server_.attach(*this);
}

CaptureStream::~CaptureStream() {
    server_.detach(*this);
    // close() is one of the lock-held helpers, so it runs under the connection's lock.
    ServerConnection::Lock lock(server_);
    close();
}

// ---- UI thread

void CaptureStream::start(int rate) {
    {
        ServerConnection::Lock lock(server_);
        // Any earlier stream is closed first, so each start opens a fresh stream at the new rate.
        close();
        wanted_ = rate > 0;
        if (wanted_) {
            rate_ = rate;
            // Otherwise the stream is left to takeEvents, which opens it once connected and the
            // source has settled.
            if (server_.ready() && devices_.sourceSettled())
                open();
            else
                server_.request();
            return;
        }
    }
    // Only a rate of zero or below reaches here; the scope has ended, so the note is said without
    // the lock.
    notes_.say(lcCapture(), QStringLiteral("capture rate %1").arg(rate),
               QStringLiteral("unusable capture rate %1").arg(rate));
}

void CaptureStream::stop() {
    ServerConnection::Lock lock(server_);
    wanted_ = false;
    close();
}

std::size_t CaptureStream::bufferBytes() const {
    // Capacity, not size, so the figure is the memory actually allocated.
    return sizeof(float) * floats_.capacity() + sizeof(std::int16_t) * samples_.capacity();
}

void CaptureStream::connectionLost() {
    close();
    // Pending flags describe a stream that no longer exists, so they are cleared.
    failed_ = reopen_ = false;
}

void CaptureStream::takeEvents(bool connected) {
    // Closing first lets the next line open a new stream on wherever input comes from now.
    if (std::exchange(reopen_, false)) close();
    if (connected && wanted_ && !stream_ && devices_.sourceSettled()) open();
    // A failure seen while disconnected is dropped and capture stays wanted, so it is retried
    // after reconnecting; while connected, capture is given up and a note queued.
    if (std::exchange(failed_, false) && connected) {
        pending_.add(QStringLiteral("capture refused %1 %2").arg(rate_).arg(error_),
                     QStringLiteral("the sound server cannot capture at %1 Hz: %2")
                         .arg(rate_)
                         .arg(QString::fromUtf8(pa_strerror(error_))));
        wanted_ = false;
        close();
    }
}

void CaptureStream::deliverEvents() {
    pending_.sayOn(notes_, lcCapture());
}

// ---- Lock held (UI thread, or a callback on the mainloop thread)

void CaptureStream::open() {
    pa_context* context = server_.context();
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<std::uint32_t>(rate_);
    sampleFormat.channels = 1;
    if (!pa_sample_spec_valid(&sampleFormat)) {
        fail(PA_ERR_NOTSUPPORTED);
        return;
    }
    const char* device = devices_.sourceTarget();
    // A null target means the server's default source.
    onStation_ = device != nullptr;
    wasReady_ = false;
    stream_ = pa_stream_new(context, "capture", &sampleFormat, nullptr);
    if (!stream_) {
        fail(pa_context_errno(context));
        return;
    }
    pa_stream_set_state_callback(stream_, &CaptureStream::onState, this);
    pa_stream_set_read_callback(stream_, &CaptureStream::onRead, this);
    pa_buffer_attr attr{};
    // UINT32_MAX leaves these fields to the server; only fragsize is chosen, e.g. 10 ms at 48000
    // Hz mono 16-bit is 480 frames, 960 bytes.
    attr.maxlength = UINT32_MAX;
    attr.tlength = UINT32_MAX;
    attr.prebuf = UINT32_MAX;
    attr.minreq = UINT32_MAX;
    attr.fragsize =
        static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentMs * PA_USEC_PER_MSEC, &sampleFormat));
    // The feed's rate and the connector's block are reset before any sample of this stream can
    // arrive.
    feed_.setSampleRate(rate_);
    connector_.restartBlock();
    if (pa_stream_connect_record(stream_, device, &attr, PA_STREAM_ADJUST_LATENCY) < 0)
        fail(pa_context_errno(context));
}

void CaptureStream::close() {
    pa_stream* stream = std::exchange(stream_, nullptr);
    if (!stream) return;
    // Clearing callbacks first keeps the disconnect's state changes from reaching this object.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // Failed or terminated streams are only unreferenced.
    if (state == PA_STREAM_CREATING || state == PA_STREAM_READY) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void CaptureStream::fail(int error) {
    error_ = error;
    failed_ = true;
    server_.wake();
}

void CaptureStream::read() {
    while (stream_) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0) return;
        // A hole (no data) is dropped: the live displays show what was captured.
        const auto* src = static_cast<const char*>(data);
        // A hole leaves left at zero, so it is skipped yet still reaches pa_stream_drop below.
        std::size_t left = data ? bytes / sizeof(std::int16_t) : 0;
        while (left > 0) {
            const std::size_t n = std::min(left, samples_.size());
            std::memcpy(samples_.data(), src, n * sizeof(std::int16_t));
            audio::int16ToFloat(samples_.data(), n, floats_.data());
            feed_.ring().write(floats_.data(), n);
            feed_.ring().releaseAll();
            connector_.addSamples(n);
            src += n * sizeof(std::int16_t);
            left -= n;
        }
        pa_stream_drop(stream_);
    }
}

// ---- Callbacks: the mainloop thread with the lock held, or a UI-thread call that caused them

void CaptureStream::onRead(pa_stream* stream, std::size_t, void* self) {
    auto* c = static_cast<CaptureStream*>(self);
    // A callback from a stream already replaced or closed is ignored.
    if (stream == c->stream_) c->read();
}

void CaptureStream::onState(pa_stream* stream, void* self) {
    auto* c = static_cast<CaptureStream*>(self);
    if (stream != c->stream_) return;
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        c->wasReady_ = true;
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // A stream that never reached ready on the default source is a real refusal and fails.
        if (c->wasReady_ || c->onStation_) {
            // The input went away under the stream, or before its event reached us: capture
            // goes on from where input comes from now.
            if (!c->wasReady_) c->devices_.sourceRefused();
            c->reopen_ = true;
            c->server_.wake();
        } else {
            c->fail(pa_context_errno(pa_stream_get_context(stream)));
        }
    }
}
