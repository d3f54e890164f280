#include "audio_worker.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>
#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sched.h>
#endif

#include "audio_components.h"

AudioWorker::AudioWorker(EngineVolumeStage& volume, RingSampleFeed& fileFeed,
                         EngineConnector& fileConnector, RingSampleFeed& liveFeed,
                         EngineConnector& liveConnector)
    : volume_(volume),
      fileFeed_(fileFeed),
      fileConnector_(fileConnector),
      liveFeed_(liveFeed),
      liveConnector_(liveConnector),
      pumpTimer_(new QTimer(this)) {
    pumpTimer_->setTimerType(Qt::PreciseTimer);
    pumpTimer_->setInterval(kPumpMs);
    connect(pumpTimer_, &QTimer::timeout, this, &AudioWorker::pump);
}

AudioWorker::~AudioWorker() = default;

void AudioWorker::raiseThreadPriority() {
#if defined(Q_OS_LINUX)
    // Just above the lowest real-time level: ahead of every ordinary thread, behind the
    // server's own (which uses 5).
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_min(SCHED_RR) + 2,
                                    sched_get_priority_max(SCHED_RR));
    const int error = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    if (error != 0)
        qCInfo(lcAudio) << "audio thread keeps ordinary scheduling:" << std::strerror(error);
#endif
}

void AudioWorker::play(std::uint64_t generation, std::shared_ptr<WaveReader> reader) {
    finishPlayback(false);
    generation_ = generation;
    const QAudioDevice device = shutDown_ ? QAudioDevice() : QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !reader) {
        qCInfo(lcAudio) << "no output device; playback ends at once";
        emit ended(generation);
        return;
    }
    const int channels = audio::sinkChannelsFor(reader->channels());
    QAudioFormat format;
    format.setSampleRate(reader->sampleRate());
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
    sinkFormat_ = format;
    mix_.emplace(reader->channels(), channels);

    // Buffers are sized here, once per playback, so the pump never allocates.
    const auto chunk = static_cast<std::size_t>(kChunkFrames);
    fileBuffer_.resize(chunk * static_cast<std::size_t>(reader->channels()));
    mixBuffer_.resize(chunk * static_cast<std::size_t>(channels));
    monoBuffer_.resize(chunk);
    sinkBytes_.resize(chunk * static_cast<std::size_t>(channels) * sizeof(float));
    pendingOffset_ = pendingEnd_ = 0;

    sink_ = new QAudioSink(device, format, this);
    sink_->setBufferSize(format.bytesForDuration(qint64{kSinkBufferMs} * 1000));
    sinkIo_ = sink_->start();
    if (!sinkIo_ || sink_->error() != QAudio::NoError) {
        qCInfo(lcAudio) << "output device did not start; playback ends at once" << sink_->error();
        teardownSink();
        emit ended(generation);
        return;
    }
    reader_ = std::move(reader);
    playing_ = true;
    readerDone_ = false;
    written_ = heard_ = padded_ = 0;
    lastPlayed_ = lastStep_ = 0;
    lineValid_ = false;
    playClock_.start();
    fileFeed_.ring().discardUnreleased();
    tapBase_ = fileFeed_.ring().written();
    fileFeed_.setSampleRate(reader_->sampleRate());
    fileConnector_.restartBlock();
    pump();
    if (playing_) pumpTimer_->start();
}

void AudioWorker::stopPlayback(std::uint64_t generation) {
    if (playing_ && generation_ <= generation) finishPlayback(false);
}

std::int64_t AudioWorker::bufferedFrames() const {
    const int frameBytes = sinkFormat_.bytesPerFrame();
    if (!sink_ || frameBytes <= 0) return 0;
    const qsizetype queued = sink_->bufferSize() - sink_->bytesFree();
    return std::max<std::int64_t>(0, queued / frameBytes) +
           static_cast<std::int64_t>((pendingEnd_ - pendingOffset_) /
                                     static_cast<std::size_t>(frameBytes));
}

void AudioWorker::pump() {
    if (!playing_ || !sink_) return;
    const int frameBytes = sinkFormat_.bytesPerFrame();
    const int outChannels = sinkFormat_.channelCount();

    // Bytes the sink did not take last time go first.
    if (pendingOffset_ < pendingEnd_) {
        const qint64 n = sinkIo_->write(sinkBytes_.data() + pendingOffset_,
                                        static_cast<qint64>(pendingEnd_ - pendingOffset_));
        if (n > 0) pendingOffset_ += static_cast<std::size_t>(n);
    }
    while (!readerDone_ && pendingOffset_ >= pendingEnd_) {
        const std::int64_t room = sink_->bytesFree() / frameBytes;
        if (room <= 0) break;
        const std::int64_t want = std::min(room, kChunkFrames);
        const std::int64_t got = reader_->read(fileBuffer_.data(), want);
        if (got < want) readerDone_ = true;
        if (got <= 0) break;
        const auto frames = static_cast<std::size_t>(got);
        const std::size_t samples = frames * static_cast<std::size_t>(outChannels);
        mix_->apply(fileBuffer_.data(), mixBuffer_.data(), frames);
        audio::applyGainAndClip(mixBuffer_.data(), samples, audio::gainForLevel(volume_.level()));
        audio::mixToMono(mixBuffer_.data(), outChannels, frames, monoBuffer_.data());
        fileFeed_.ring().write(monoBuffer_.data(), frames);
        const std::size_t bytes = audio::convertToSink(
            mixBuffer_.data(), samples, sinkFormat_.sampleFormat(), sinkBytes_.data());
        const qint64 n = sinkIo_->write(sinkBytes_.data(), static_cast<qint64>(bytes));
        pendingOffset_ = static_cast<std::size_t>(std::max<qint64>(n, 0));
        pendingEnd_ = bytes;
        written_ += got;
    }

    // Past the file's end the sink is kept full with silence. The server starts a stream only
    // once its start threshold is buffered, which a file shorter than the buffer never reaches,
    // and the silence behind the last samples keeps them from being cut off by an underrun.
    if (readerDone_ && pendingOffset_ >= pendingEnd_) {
        const std::int64_t room = sink_->bytesFree() / frameBytes;
        if (room > 0) {
            const std::size_t bytes = std::min(static_cast<std::size_t>(room * frameBytes),
                                               sinkBytes_.size() / static_cast<std::size_t>(frameBytes) *
                                                   static_cast<std::size_t>(frameBytes));
            std::memset(sinkBytes_.data(), 0, bytes);
            const qint64 n = sinkIo_->write(sinkBytes_.data(), static_cast<qint64>(bytes));
            if (n > 0) padded_ += n / frameBytes;
        }
    }

    // The file tap hands on only what has left the sink's buffer: the samples being heard.
    const std::int64_t played = written_ + padded_ - bufferedFrames();
    const std::int64_t heard = std::clamp(estimateHeard(played), heard_, written_);
    if (heard > heard_) {
        fileFeed_.ring().release(tapBase_ + static_cast<std::uint64_t>(heard));
        fileConnector_.addSamples(static_cast<std::uint64_t>(heard - heard_));
        heard_ = heard;
    }

    if (readerDone_ && pendingOffset_ >= pendingEnd_) {
        if (!drainClock_.isValid()) drainClock_.start();
        // Ends when the file's last sample has left the sink's buffer; the clock guards against
        // a sink that stops reporting progress, so that the end always comes.
        const qint64 bufferMs = sinkFormat_.durationForBytes(sink_->bufferSize()) / 1000;
        if (played >= written_ || drainClock_.elapsed() > bufferMs + 500) finishPlayback(true);
    }
}

std::int64_t AudioWorker::estimateHeard(std::int64_t played) {
    // The sink's free space grows only when the server asks for more, one block at a time
    // (about 20 ms), so `played` alone trails what is being heard by up to a block. Between
    // its steps the sound goes on at the sample rate: each step seen at time t says at least
    // played + (t' - t) * rate frames have been heard at t'. The highest such line is kept (the
    // step seen soonest after it happened), and the estimate never runs more than one step past
    // the last one seen, so a sink that stalls holds the tap back within a block.
    const std::int64_t now = playClock_.nsecsElapsed();
    const std::int64_t rate = sinkFormat_.sampleRate();
    if (played > lastPlayed_) {
        if (lastPlayed_ > 0) lastStep_ = played - lastPlayed_;
        lastPlayed_ = played;
        if (!lineValid_ || played > lineAt(now, rate)) {
            lineFrames_ = played;
            lineNs_ = now;
            lineValid_ = true;
        }
    }
    if (!lineValid_ || lastStep_ <= 0) return played;
    return std::clamp(lineAt(now, rate), played, played + lastStep_);
}

std::int64_t AudioWorker::lineAt(std::int64_t ns, std::int64_t rate) const {
    return lineFrames_ + (ns - lineNs_) * rate / 1'000'000'000;
}

void AudioWorker::finishPlayback(bool notify) {
    if (!playing_) return;
    playing_ = false;
    pumpTimer_->stop();
    drainClock_.invalidate();
    if (notify) {
        // Played out: whatever the tap still holds back has been heard.
        fileFeed_.ring().releaseAll();
        if (written_ > heard_)
            fileConnector_.addSamples(static_cast<std::uint64_t>(written_ - heard_));
        heard_ = written_;
    } else {
        fileFeed_.ring().discardUnreleased();
    }
    reader_.reset();
    teardownSink();
    if (notify) emit ended(generation_);
}

void AudioWorker::teardownSink() {
    QAudioSink* sink = std::exchange(sink_, nullptr);
    sinkIo_ = nullptr;
    pendingOffset_ = pendingEnd_ = 0;
    if (!sink) return;
    sink->stop();
    releaseDevice(sink);
}

void AudioWorker::releaseDevice(QObject* device) {
    // During shutdown nothing may start any more, so the destructor's event processing is
    // harmless, and the device must go before the thread does.
    if (shutDown_)
        delete device;
    else
        device->deleteLater();
}

void AudioWorker::startCapture(int rate) {
    stopCapture();
    if (shutDown_) return;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        qCInfo(lcAudio) << "no input device; capture does not start";
        return;
    }
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (rate <= 0) {
        qCInfo(lcAudio) << "unusable capture rate" << rate;
        return;
    }
    const auto chunk = static_cast<std::size_t>(kChunkFrames);
    captureSamples_.resize(chunk);
    captureFloats_.resize(chunk);
    auto* source = new QAudioSource(device, format, this);
    source->setBufferSize(format.bytesForDuration(qint64{kCaptureBufferMs} * 1000));
    QIODevice* io = source->start();
    if (!io || source->error() != QAudio::NoError) {
        qCInfo(lcAudio) << "input device did not start" << source->error();
        source->stop();
        releaseDevice(source);
        return;
    }
    source_ = source;
    sourceIo_ = io;
    liveFeed_.setSampleRate(rate);
    liveConnector_.restartBlock();
    connect(sourceIo_, &QIODevice::readyRead, this, &AudioWorker::readCapture);
}

void AudioWorker::readCapture() {
    if (!sourceIo_) return;
    for (;;) {
        const qint64 bytes = sourceIo_->read(reinterpret_cast<char*>(captureSamples_.data()),
                                             static_cast<qint64>(captureSamples_.size() * 2));
        if (bytes <= 0) break;
        const auto samples = static_cast<std::size_t>(bytes) / 2;
        audio::int16ToFloat(captureSamples_.data(), samples, captureFloats_.data());
        liveFeed_.ring().write(captureFloats_.data(), samples);
        liveFeed_.ring().releaseAll();
        liveConnector_.addSamples(samples);
    }
}

void AudioWorker::stopCapture() {
    QAudioSource* source = std::exchange(source_, nullptr);
    if (sourceIo_) disconnect(sourceIo_, nullptr, this, nullptr);
    sourceIo_ = nullptr;
    if (!source) return;
    source->stop();
    releaseDevice(source);
}

void AudioWorker::shutdown() {
    finishPlayback(false);
    stopCapture();
    shutDown_ = true;
    // Devices released earlier and not yet deleted go now, on their own thread. Guarded: one
    // device's destructor may let another's pending deletion run first.
    QList<QPointer<QObject>> devices;
    for (QObject* child : children())
        if (qobject_cast<QAudioSink*>(child) || qobject_cast<QAudioSource*>(child))
            devices.append(child);
    for (const QPointer<QObject>& device : devices) delete device.data();
}
