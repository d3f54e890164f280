/*
 * Adapts the window's wave file, output and input calls to the engine's streams and loudness
 * queue. EngineWaveFile only records a header and a position, and each start reopens the file
 * through openForPlayback. EngineWaveOutput gives every start a new generation and hands the
 * reader, wrapped by the optional filter, to the playback stream with the sound's loudness gain.
 * Ends from the stream and ends posted by its own start and stop all reach deliverEnd, which
 * passes on only those the generations accept. EngineLoudness forwards to the measuring queue when
 * normalisation is on, and otherwise answers every gain as final at once.
 */
#include "audio_components.h"

#include "capture_stream.h"
#include "loudness_queue.h"
#include "playback_stream.h"

namespace {
Q_LOGGING_CATEGORY(lcFile, "soundboard.audio.file")
}  // namespace

// The position goes back to the start even when the new path fails to load.
void EngineWaveFile::setFileName(const QString& path) {
    position_ = 0;
    auto reader = WaveReader::open(path);
    if (!reader) {
        // An empty path clears the file quietly; only a named path that will not open is reported.
        if (!path.isEmpty())
            notes_->say(lcFile(), QStringLiteral("unreadable ") + path,
                        QStringLiteral("not a readable sound file: ") + path);
        // rate_ is left as it was, so sampleRate keeps the last loaded file's rate.
        name_.clear();
        channels_ = 0;
        frames_ = 0;
        return;
    }
    name_ = path;
    rate_ = reader->sampleRate();
    channels_ = reader->channels();
    frames_ = reader->frames();
    // A file with no frames stays loaded and named, but openForPlayback refuses it, since position
    // 0 is not below 0 frames.
    if (frames_ == 0)
        notes_->say(lcFile(), QStringLiteral("empty ") + path,
                    QStringLiteral("no sound to play in ") + path);
}

std::unique_ptr<WaveReader> EngineWaveFile::openForPlayback() const {
    if (name_.isEmpty() || position_ >= frames_) return nullptr;
    auto reader = WaveReader::open(name_);
    // Checking the position after the seek catches a file that shrank since its header was read.
    if (!reader || !reader->seek(position_) || reader->position() >= reader->frames())
        return nullptr;
    return reader;
}

EngineLoudness::EngineLoudness(const audio::LoudnessSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
    if (!settings_.targetLufs) return;
    queue_ = std::make_unique<audio::LoudnessQueue>(audio::MonoPlayback::BothSpeakers);
    connect(queue_.get(), &audio::LoudnessQueue::measured, this,
            [this](const QString& path, const audio::Loudness&) { emit measured(path); });
}

EngineLoudness::~EngineLoudness() = default;

void EngineLoudness::setLibrary(const QStringList& files) {
    if (queue_) queue_->setLibrary(files);
}

void EngineLoudness::measureFirst(const QString& path) {
    if (queue_) queue_->measureFirst(path);
}

double EngineLoudness::soundGainDb(const QString& path) const {
    std::optional<audio::Loudness> known;
    if (queue_) known = queue_->loudness(path);
    // Without a queue, or before the queue knows `path`, the gain comes from a default Loudness
    // under the same settings.
    return audio::soundGainDb(known.value_or(audio::Loudness{}), settings_);
}

void EngineLoudness::onTriggeredSettled(std::function<void()> hook) {
    if (queue_) queue_->onTriggeredSettled(std::move(hook));
}

std::optional<double> EngineLoudness::settledGainDb(const QString& path) const {
    // Without a queue every gain is final at once, so only normalisation ever makes the caller
    // wait.
    if (queue_ && !queue_->isSettled(path)) return std::nullopt;
    return soundGainDb(path);
}

EngineWaveOutput::EngineWaveOutput(EngineWaveFile& file, PlaybackStream& playback,
                                   EngineConnector& connector, EngineLoudness& loudness,
                                   QObject* parent)
    : WaveOutput(parent),
      file_(file),
      playback_(playback),
      connector_(connector),
      loudness_(loudness) {
    connect(&playback_, &PlaybackStream::ended, this,
            [this](quint64 generation, bool played) { deliverEnd(generation, played); });
    connect(&loudness_, &EngineLoudness::measured, this, &EngineWaveOutput::measured);
}

void EngineWaveOutput::start() {
    // The generation begins before the file is opened, so even a failed start has its own end.
    const std::uint64_t generation = generations_.begin();
    std::unique_ptr<WaveReader> reader = file_.openForPlayback();
    if (!reader) {
        // The end is queued, not delivered here, so playbackEnded reaches the window only after
        // start has returned.
        playback_.stop(generation);
        postEnd(generation, false);
        return;
    }
    std::unique_ptr<FrameSource> source = std::move(reader);
    if (filter_) source = filter_(std::move(source));
    connector_.setWatching(true);
    playing_ = file_.fileName();
    loudness_.measureFirst(playing_);
    // The stream asks again on the audio thread before its first write: a measure that lands
    // in the meantime sets the sound's very first sample.
    const std::optional<double> known = loudness_.settledGainDb(playing_);
    PlaybackStream::SettledGain settled;
    // Only a gain that is not final yet gets a callback; it holds its own copy of the path, so a
    // later start that changes playing_ does not redirect it.
    if (!known)
        settled = [&loudness = loudness_, path = playing_] { return loudness.settledGainDb(path); };
    playback_.play(generation, std::move(source), playing_,
                   known ? *known : loudness_.soundGainDb(playing_), std::move(settled));
}

// The sound playing now has been measured while it plays: its volume follows.
void EngineWaveOutput::measured(const QString& path) {
    // Measures of other files, or ones arriving after the sound ended, change nothing.
    if (path != playing_ || !generations_.isLive()) return;
    playback_.setSoundGain(generations_.current(), loudness_.soundGainDb(path));
}

void EngineWaveOutput::stop() {
    if (!generations_.isLive()) return;
    const std::uint64_t generation = generations_.current();
    postEnd(generation, playback_.stop(generation));
}

void EngineWaveOutput::postEnd(std::uint64_t generation, bool played) {
    QMetaObject::invokeMethod(
        this, [this, generation, played] { deliverEnd(generation, played); }, Qt::QueuedConnection);
}

void EngineWaveOutput::deliverEnd(std::uint64_t generation, bool played) {
    // An end that generations_ does not accept leaves lastPlayed_, the connector's watching and
    // the signal untouched.
    if (!generations_.acceptEnd(generation)) return;
    lastPlayed_ = played;
    connector_.setWatching(false);
    emit playbackEnded();
}

EngineWaveInput::EngineWaveInput(CaptureStream& capture, EngineConnector& connector,
                                 QObject* parent)
    : WaveInput(parent), capture_(capture), connector_(connector) {}

void EngineWaveInput::start() {
    // The connector is watched only between start and stop.
    connector_.setWatching(true);
    capture_.start(rate_);
}

void EngineWaveInput::stop() {
    connector_.setWatching(false);
    capture_.stop();
}
