#include "audio_components.h"

#include "audio_worker.h"

Q_LOGGING_CATEGORY(lcAudio, "soundboard.audio")

EngineConnector::EngineConnector(int frameSize, QObject* parent)
    : FrameConnector(parent), frameSize_(frameSize > 0 ? frameSize : 1) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &EngineConnector::poll);
}

void EngineConnector::addSamples(std::uint64_t samples) {
    pendingSamples_ += samples;
    const auto size = static_cast<std::uint64_t>(frameSize_);
    const std::uint64_t frames = pendingSamples_ / size;
    if (frames == 0) return;
    pendingSamples_ -= frames * size;
    count_.fetch_add(static_cast<std::int32_t>(frames), std::memory_order_relaxed);
    total_.fetch_add(frames, std::memory_order_relaxed);
}

void EngineConnector::setWatching(bool on) {
    if (on) {
        lastSeen_ = totalFrames();
        timer_.start();
    } else {
        poll();  // report frames that passed since the last tick
        timer_.stop();
    }
}

void EngineConnector::poll() {
    const std::uint64_t total = totalFrames();
    if (total == lastSeen_) return;
    lastSeen_ = total;
    emit frame();
}

void EngineWaveFile::setFileName(const QString& path) {
    position_ = 0;
    auto reader = WaveReader::open(path);
    if (!reader) {
        if (!path.isEmpty()) qCInfo(lcAudio) << "not a readable sound file:" << path;
        name_.clear();
        channels_ = 0;
        frames_ = 0;
        return;
    }
    name_ = path;
    rate_ = reader->sampleRate();
    channels_ = reader->channels();
    frames_ = reader->frames();
}

std::unique_ptr<WaveReader> EngineWaveFile::openForPlayback() const {
    if (name_.isEmpty() || position_ >= frames_) return nullptr;
    auto reader = WaveReader::open(name_);
    if (!reader || !reader->seek(position_) || reader->position() >= reader->frames())
        return nullptr;
    return reader;
}

EngineWaveOutput::EngineWaveOutput(EngineWaveFile& file, AudioWorker& worker,
                                   EngineConnector& connector, QObject* parent)
    : WaveOutput(parent), file_(file), worker_(worker), connector_(connector) {
    connect(
        &worker_, &AudioWorker::ended, this, [this](quint64 generation) { deliverEnd(generation); },
        Qt::QueuedConnection);
}

void EngineWaveOutput::open() {
    // The sink is opened by start with the format of the file it plays; nothing to ready here.
}

void EngineWaveOutput::start() {
    const std::uint64_t generation = generations_.begin();
    std::shared_ptr<WaveReader> reader = file_.openForPlayback();
    if (!reader) {
        QMetaObject::invokeMethod(
            &worker_, [w = &worker_, generation] { w->stopPlayback(generation); },
            Qt::QueuedConnection);
        postEnd(generation);
        return;
    }
    connector_.setWatching(true);
    QMetaObject::invokeMethod(
        &worker_, [w = &worker_, generation, reader] { w->play(generation, reader); },
        Qt::QueuedConnection);
}

void EngineWaveOutput::stop() {
    if (!generations_.isLive()) return;
    const std::uint64_t generation = generations_.current();
    QMetaObject::invokeMethod(
        &worker_, [w = &worker_, generation] { w->stopPlayback(generation); },
        Qt::QueuedConnection);
    postEnd(generation);
}

void EngineWaveOutput::postEnd(std::uint64_t generation) {
    QMetaObject::invokeMethod(
        this, [this, generation] { deliverEnd(generation); }, Qt::QueuedConnection);
}

void EngineWaveOutput::deliverEnd(std::uint64_t generation) {
    if (!generations_.acceptEnd(generation)) return;
    connector_.setWatching(false);
    emit playbackEnded();
}

EngineWaveInput::EngineWaveInput(AudioWorker& worker, EngineConnector& connector, QObject* parent)
    : WaveInput(parent), worker_(worker), connector_(connector) {}

void EngineWaveInput::start() {
    const int rate = rate_;
    connector_.setWatching(true);
    QMetaObject::invokeMethod(
        &worker_, [w = &worker_, rate] { w->startCapture(rate); }, Qt::QueuedConnection);
}

void EngineWaveInput::stop() {
    connector_.setWatching(false);
    QMetaObject::invokeMethod(
        &worker_, [w = &worker_] { w->stopCapture(); }, Qt::QueuedConnection);
}

void EngineWaveInput::close() {
    stop();
}
