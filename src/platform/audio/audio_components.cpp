#include "audio_components.h"

#include "audio_worker.h"

void EngineWaveFile::setFileName(const QString& path) {
    position_ = 0;
    auto reader = WaveReader::open(path);
    if (!reader) {
        if (!path.isEmpty())
            notes_->say(QStringLiteral("unreadable ") + path,
                        QStringLiteral("not a readable sound file: ") + path);
        name_.clear();
        channels_ = 0;
        frames_ = 0;
        return;
    }
    name_ = path;
    rate_ = reader->sampleRate();
    channels_ = reader->channels();
    frames_ = reader->frames();
    if (frames_ == 0)
        notes_->say(QStringLiteral("empty ") + path, QStringLiteral("no sound to play in ") + path);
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
    connect(&worker_, &AudioWorker::ended, this,
            [this](quint64 generation, bool played) { deliverEnd(generation, played); });
}

void EngineWaveOutput::start() {
    const std::uint64_t generation = generations_.begin();
    std::unique_ptr<WaveReader> reader = file_.openForPlayback();
    if (!reader) {
        worker_.stopPlayback(generation);
        postEnd(generation, false);
        return;
    }
    connector_.setWatching(true);
    worker_.play(generation, std::move(reader));
}

void EngineWaveOutput::stop() {
    if (!generations_.isLive()) return;
    const std::uint64_t generation = generations_.current();
    postEnd(generation, worker_.stopPlayback(generation));
}

void EngineWaveOutput::postEnd(std::uint64_t generation, bool played) {
    QMetaObject::invokeMethod(
        this, [this, generation, played] { deliverEnd(generation, played); }, Qt::QueuedConnection);
}

void EngineWaveOutput::deliverEnd(std::uint64_t generation, bool played) {
    if (!generations_.acceptEnd(generation)) return;
    lastPlayed_ = played;
    connector_.setWatching(false);
    emit playbackEnded();
}

EngineWaveInput::EngineWaveInput(AudioWorker& worker, EngineConnector& connector, QObject* parent)
    : WaveInput(parent), worker_(worker), connector_(connector) {}

void EngineWaveInput::start() {
    connector_.setWatching(true);
    worker_.startCapture(rate_);
}

void EngineWaveInput::stop() {
    connector_.setWatching(false);
    worker_.stopCapture();
}
