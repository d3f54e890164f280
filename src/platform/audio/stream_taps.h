#pragma once

#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>

#include "audio_devices.h"
#include "platform/analysis/sample_feed.h"
#include "sample_math.h"
#include "spsc_ring.h"

// The objects the sound server's thread writes into, and the UI thread reads from.

// Samples handed from the sound server's thread to a display pump on the UI thread.
class RingSampleFeed : public SampleFeed {
public:
    explicit RingSampleFeed(std::size_t capacity) : ring_(capacity) {}
    std::size_t pull(float* dst, std::size_t max) override { return ring_.read(dst, max); }
    int sampleRate() const override { return rate_.load(std::memory_order_acquire); }

    // Producer side.
    SpscRing<float>& ring() { return ring_; }
    void setSampleRate(int rate) { rate_.store(rate, std::memory_order_release); }

private:
    SpscRing<float> ring_;
    std::atomic<int> rate_{0};
};

// Counts the frames (blocks of frameSize() samples) that pass, and tells the UI thread about
// them. The producer only adds to atomics; the UI thread turns new frames into one frame()
// notification per poll, so the notification is coalesced and never outpaces the frames.
// It polls whenever its event loop is about to wait anyway (the displays wake it sixty times
// a second), and on a slow timer of its own for when nothing else does: the frames cost the
// UI thread no wake-ups of their own. Polling runs only while a device runs that something
// listened to when it started.
class EngineConnector : public FrameConnector {
    Q_OBJECT
public:
    // The longest a frame waits to be told when nothing else wakes the UI thread.
    static constexpr int kFallbackPollMs = 100;

    explicit EngineConnector(int frameSize, QObject* parent = nullptr);
    std::int32_t frameCount() const override { return count_.load(std::memory_order_relaxed); }
    void resetFrameCount() override { count_.store(0, std::memory_order_relaxed); }
    std::uint64_t totalFrames() const { return total_.load(std::memory_order_relaxed); }

    // Producer: `samples` more samples passed.
    void addSamples(std::uint64_t samples);
    // Producer: a new stream begins; a partial frame of the previous one is dropped.
    void restartBlock() { pendingSamples_ = 0; }

    // UI thread: poll for frames while a device runs.
    void setWatching(bool on);
    // Whether polling runs.
    bool polling() const { return timer_.isActive(); }

private:
    void poll();
    void startPolling();
    void stopPolling();

    int frameSize_;
    std::uint64_t pendingSamples_ = 0;  // producer only
    std::atomic<std::int32_t> count_{0};
    std::atomic<std::uint64_t> total_{0};
    std::uint64_t lastSeen_ = 0;  // UI thread only
    QTimer timer_;
    QMetaObject::Connection beforeWait_;
};

// The level is read by the sound server's thread; a change is also passed on at once to
// whoever applies it (the playing stream's server-side volume).
class EngineVolumeStage : public VolumeStage {
public:
    void setLevel(int level) override {
        level_.store(level, std::memory_order_relaxed);
        if (changed_) changed_();
    }
    int level() const override { return level_.load(std::memory_order_relaxed); }
    // UI thread: called after every setLevel.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    std::atomic<int> level_{audio::kUnityLevel};
    std::function<void()> changed_;
};
