#pragma once

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio_devices.h"
#include "playback_generations.h"
#include "sample_feed.h"
#include "spsc_ring.h"
#include "wave_reader.h"

Q_DECLARE_LOGGING_CATEGORY(lcAudio)

class AudioWorker;

// Samples handed from the audio thread to a display pump on the UI thread.
class RingSampleFeed : public SampleFeed {
public:
    explicit RingSampleFeed(std::size_t capacity) : ring_(capacity) {}
    std::size_t pull(float* dst, std::size_t max) override { return ring_.read(dst, max); }
    int sampleRate() const override { return rate_.load(std::memory_order_acquire); }

    // Producer side (audio thread).
    SpscRing<float>& ring() { return ring_; }
    void setSampleRate(int rate) { rate_.store(rate, std::memory_order_release); }

private:
    SpscRing<float> ring_;
    std::atomic<int> rate_{0};
};

// Counts the frames (blocks of frameSize() samples) that pass, and tells the UI thread about
// them. The audio thread only adds to atomics; a UI-side timer turns new frames into one frame()
// notification per poll, so the notification is coalesced and never outpaces the frames.
class EngineConnector : public FrameConnector {
    Q_OBJECT
public:
    static constexpr int kPollMs = 10;

    explicit EngineConnector(int frameSize, QObject* parent = nullptr);
    std::int32_t frameCount() const override { return count_.load(std::memory_order_relaxed); }
    void resetFrameCount() override { count_.store(0, std::memory_order_relaxed); }
    int frameSize() const { return frameSize_; }
    std::uint64_t totalFrames() const { return total_.load(std::memory_order_relaxed); }

    // Audio thread: `samples` more samples passed.
    void addSamples(std::uint64_t samples);
    // Audio thread: a new stream begins; a partial frame of the previous one is dropped.
    void restartBlock() { pendingSamples_ = 0; }

    // UI thread: poll for frames while a device runs.
    void setWatching(bool on);
    bool isWatching() const { return timer_.isActive(); }

private:
    void poll();

    int frameSize_;
    std::uint64_t pendingSamples_ = 0;  // audio thread only
    std::atomic<std::int32_t> count_{0};
    std::atomic<std::uint64_t> total_{0};
    std::uint64_t lastSeen_ = 0;  // UI thread only
    QTimer timer_;
};

class EngineWaveFile : public WaveFile {
public:
    static constexpr int kDefaultRate = 22050;

    void setFileName(const QString& path) override;
    QString fileName() const override { return name_; }
    int sampleRate() const override { return rate_; }
    void setPosition(std::int64_t frame) override { position_ = frame < 0 ? 0 : frame; }
    std::int64_t position() const { return position_; }
    std::int64_t frames() const { return frames_; }
    int channels() const { return channels_; }
    // A fresh reader of the loaded file at the current position, or null when nothing playable
    // is loaded (no file, no frames left, the file vanished or went bad since it was loaded).
    std::unique_ptr<WaveReader> openForPlayback() const;

private:
    QString name_;
    int rate_ = kDefaultRate;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
};

class EngineVolumeStage : public VolumeStage {
public:
    void setLevel(int level) override { level_.store(level, std::memory_order_relaxed); }
    int level() const override { return level_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> level_{16384};
};

class EngineWaveOutput : public WaveOutput {
    Q_OBJECT
public:
    EngineWaveOutput(EngineWaveFile& file, AudioWorker& worker, EngineConnector& connector,
                     QObject* parent = nullptr);
    void open() override;
    void start() override;
    void stop() override;
    std::uint64_t generation() const { return generations_.current(); }
    bool isPlaying() const { return generations_.isLive(); }

    // The audio thread reports that playback `generation` has been heard to its end (or could
    // not start); delivered on the UI thread.
    void endFromDevice(std::uint64_t generation) { deliverEnd(generation); }

private:
    void postEnd(std::uint64_t generation);
    void deliverEnd(std::uint64_t generation);

    EngineWaveFile& file_;
    AudioWorker& worker_;
    EngineConnector& connector_;
    PlaybackGenerations generations_;
};

class EngineWaveInput : public WaveInput {
    Q_OBJECT
public:
    EngineWaveInput(AudioWorker& worker, EngineConnector& connector, QObject* parent = nullptr);
    void setSampleRate(int rate) override { rate_ = rate; }
    int sampleRate() const { return rate_; }
    void start() override;
    void stop() override;
    void close() override;

private:
    AudioWorker& worker_;
    EngineConnector& connector_;
    int rate_ = 22050;
};
