#include "audio_engine.h"

#include "audio_components.h"
#include "capture_stream.h"
#include "console_notes.h"
#include "playback_stream.h"
#include "server_connection.h"
#include "stream_taps.h"

namespace {
// About three seconds at 44100: enough for a display pump that misses a few ticks.
constexpr std::size_t kFeedCapacity = 1 << 17;
}  // namespace

AudioEngine::AudioEngine()
    : fileFeed_(std::make_unique<RingSampleFeed>(kFeedCapacity)),
      liveFeed_(std::make_unique<RingSampleFeed>(kFeedCapacity)),
      fileConnector_(std::make_unique<EngineConnector>(kFrameSize)),
      liveConnector_(std::make_unique<EngineConnector>(kFrameSize)),
      volume_(std::make_unique<EngineVolumeStage>()),
      notes_(std::make_unique<ConsoleNotes>()),
      file_(std::make_unique<EngineWaveFile>(notes_.get())) {
    // Connecting starts here, so the first start does not wait for it.
    server_ = std::make_unique<ServerConnection>(*notes_);
    playback_ =
        std::make_unique<PlaybackStream>(*server_, *volume_, *fileFeed_, *fileConnector_, *notes_);
    capture_ = std::make_unique<CaptureStream>(*server_, *liveFeed_, *liveConnector_, *notes_);
    output_ = std::make_unique<EngineWaveOutput>(*file_, *playback_, *fileConnector_);
    input_ = std::make_unique<EngineWaveInput>(*capture_, *liveConnector_);
    volume_->onChange([p = playback_.get()] { p->applyVolume(); });
}

AudioEngine::~AudioEngine() {
    volume_->onChange(nullptr);
    // Queued notifications still addressed to the UI-side objects die with them.
    input_.reset();
    output_.reset();
    // The streams leave the server before its thread stops.
    capture_.reset();
    playback_.reset();
    server_.reset();
}

WaveFile& AudioEngine::wavFile() {
    return *file_;
}
VolumeStage& AudioEngine::volumeStage() {
    return *volume_;
}
WaveOutput& AudioEngine::wavOut() {
    return *output_;
}
WaveInput& AudioEngine::waveIn() {
    return *input_;
}
FrameConnector& AudioEngine::connector() {
    return *liveConnector_;
}
FrameConnector& AudioEngine::fileConnector() {
    return *fileConnector_;
}
SampleFeed& AudioEngine::fileFeed() {
    return *fileFeed_;
}
SampleFeed& AudioEngine::liveFeed() {
    return *liveFeed_;
}
bool AudioEngine::isConnected() const {
    return server_->isConnected();
}
std::uint64_t AudioEngine::threadTicks() const {
    return server_->ticks();
}
std::size_t AudioEngine::bufferBytes() const {
    return playback_->bufferBytes() + capture_->bufferBytes();
}
