#include "audio_engine.h"

#include "audio_components.h"
#include "audio_worker.h"
#include "console_notes.h"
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
    worker_ = std::make_unique<AudioWorker>(*volume_, *fileFeed_, *fileConnector_, *liveFeed_,
                                            *liveConnector_, *notes_);
    output_ = std::make_unique<EngineWaveOutput>(*file_, *worker_, *fileConnector_);
    input_ = std::make_unique<EngineWaveInput>(*worker_, *liveConnector_);
    volume_->onChange([w = worker_.get()] { w->applyVolume(); });
}

AudioEngine::~AudioEngine() {
    volume_->onChange(nullptr);
    // Queued notifications still addressed to the UI-side objects die with them.
    input_.reset();
    output_.reset();
    worker_.reset();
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
    return worker_->isConnected();
}
std::size_t AudioEngine::bufferBytes() const {
    return worker_->bufferBytes();
}
