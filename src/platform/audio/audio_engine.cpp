/*
 * Builds and owns every part of the sound engine and hands the window the interface side of each.
 * The constructor wires them in dependency order: feeds, connectors, volume stage, notes, file and
 * loudness as members, then the server connection, the devices on it, the playback and capture
 * streams on those, and last the output and input that drive the streams. Volume changes and
 * settled gains reach the playback stream through hooks. The destructor removes the hooks and
 * tears the rest down in the reverse order.
 */
#include "audio_engine.h"

#include "audio_components.h"
#include "capture_stream.h"
#include "console_notes.h"
#include "playback_stream.h"
#include "server_connection.h"
#include "station_devices.h"
#include "stream_taps.h"

namespace {
// About three seconds at 44100: enough for a display pump that misses a few ticks.
constexpr std::size_t kFeedCapacity = 1 << 17;
}  // namespace

AudioEngine::AudioEngine(const AudioRoute& route, const audio::LoudnessSettings& loudness,
                         QObject* parent)
    : QObject(parent),
      fileFeed_(std::make_unique<RingSampleFeed>(kFeedCapacity)),
      liveFeed_(std::make_unique<RingSampleFeed>(kFeedCapacity)),
      fileConnector_(std::make_unique<EngineConnector>(kFrameSize)),
      liveConnector_(std::make_unique<EngineConnector>(kFrameSize)),
      volume_(std::make_unique<EngineVolumeStage>()),
      notes_(std::make_unique<ConsoleNotes>()),
      file_(std::make_unique<EngineWaveFile>(notes_.get())),
      loudness_(std::make_unique<EngineLoudness>(loudness)) {
    // Connecting starts here, so the first start does not wait for it.
    server_ = std::make_unique<ServerConnection>(*notes_);
    devices_ = std::make_unique<StationDevices>(*server_, route.sink, route.source, *notes_);
    connect(devices_.get(), &StationDevices::routeChanged, this, &AudioEngine::routeChanged);
    playback_ = std::make_unique<PlaybackStream>(*server_, *devices_, *volume_, *fileFeed_,
                                                 *fileConnector_, *notes_, loudness.ceilingDbfs);
    capture_ =
        std::make_unique<CaptureStream>(*server_, *devices_, *liveFeed_, *liveConnector_, *notes_);
    output_ = std::make_unique<EngineWaveOutput>(*file_, *playback_, *fileConnector_, *loudness_);
    input_ = std::make_unique<EngineWaveInput>(*capture_, *liveConnector_);
    // Both hooks hold a raw pointer to the playback stream, which is why the destructor clears
    // them before that stream goes.
    volume_->onChange([p = playback_.get()] { p->applyVolume(); });
    loudness_->onTriggeredSettled([p = playback_.get()] { p->gainSettled(); });
}

AudioEngine::~AudioEngine() {
    // With the hooks cleared first, neither a volume change nor the measuring thread can reach a
    // playback stream that is being destroyed.
    volume_->onChange(nullptr);
    loudness_->onTriggeredSettled(nullptr);
    // Queued notifications still addressed to the UI-side objects die with them.
    input_.reset();
    output_.reset();
    // The streams leave the server before its thread stops.
    capture_.reset();
    playback_.reset();
    devices_.reset();
    // The feeds, connectors, volume stage, notes, file and loudness are members destroyed after
    // this body, so they outlive every stream and the server that used them.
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
LibrarySounds* AudioEngine::librarySounds() {
    return loudness_->queue() ? loudness_.get() : nullptr;
}
EngineLoudness& AudioEngine::loudness() {
    return *loudness_;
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
QString AudioEngine::routeText() const {
    return devices_->routeText();
}
void AudioEngine::setFrameSourceFilter(FrameSourceFilter filter) {
    output_->setFrameSourceFilter(std::move(filter));
}
