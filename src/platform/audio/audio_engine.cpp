#include "audio_engine.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include "audio_components.h"
#include "audio_worker.h"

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
      file_(std::make_unique<EngineWaveFile>()) {
    // The media backend is brought up here, on the UI thread that outlives the audio thread,
    // so the first start does not pay for connecting to the sound server.
    (void)QMediaDevices::defaultAudioOutput();
    worker_ = std::make_unique<AudioWorker>(*volume_, *fileFeed_, *fileConnector_, *liveFeed_,
                                            *liveConnector_);
    thread_.setObjectName(QStringLiteral("audio"));
    worker_->moveToThread(&thread_);
    output_ = std::make_unique<EngineWaveOutput>(*file_, *worker_, *fileConnector_);
    input_ = std::make_unique<EngineWaveInput>(*worker_, *liveConnector_);
    thread_.start(QThread::TimeCriticalPriority);
    // Qt's priority levels do not reach real-time scheduling on Linux; the worker asks itself.
    QMetaObject::invokeMethod(
        worker_.get(), [w = worker_.get()] { w->raiseThreadPriority(); }, Qt::QueuedConnection);
}

AudioEngine::~AudioEngine() {
    QMetaObject::invokeMethod(
        worker_.get(), [w = worker_.get()] { w->shutdown(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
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
