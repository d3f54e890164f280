#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/frame_source.h"

// A door a source's read waits at until the test opens it: a disk that hangs until told.
class ReadGate {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void waitOpen() {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        opened_.wait(lock, [this] { return open_; });
    }
    bool arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool arrived_ = false;
};

// What a test can see of a source that the reader thread owns.
struct SourceProbe {
    std::atomic<std::int64_t> position{0};
    std::atomic<int> reads{0};
    std::atomic<bool> destroyed{false};
};

// A source of `frames` frames whose sample of frame i is (i % 1000) / 1000 on every channel, so a
// frame lost, repeated or reordered shows.
class RampSource : public FrameSource {
public:
    RampSource(int rate, int channels, std::int64_t frames)
        : rate_(rate), channels_(channels), frames_(frames) {}
    static float valueAt(std::int64_t frame) { return static_cast<float>(frame % 1000) / 1000.0f; }
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    std::int64_t frames() const override { return frames_; }
    std::int64_t position() const override { return position_; }
    std::int64_t read(float* out, std::int64_t frames) override {
        const std::int64_t n = std::clamp<std::int64_t>(frames_ - position_, 0, frames);
        for (std::int64_t i = 0; i < n; ++i)
            std::fill_n(out + i * channels_, channels_, valueAt(position_ + i));
        position_ += n;
        return n;
    }

private:
    int rate_;
    int channels_;
    std::int64_t frames_;
    std::int64_t position_ = 0;
};

// Puts a misbehaving disk in front of a source: at given frames a read stalls for a while, waits
// at a gate, or fails (the file cut short or the drive gone: that read and every later one stop
// short).
class FaultySource : public FrameSource {
public:
    struct Fault {
        enum class Kind { Stall, Gate, Fail };
        std::int64_t atFrame = 0;
        Kind kind = Kind::Stall;
        int stallMs = 0;
        std::shared_ptr<ReadGate> gate;
    };
    static Fault stall(std::int64_t at, int ms) { return {at, Fault::Kind::Stall, ms, {}}; }
    static Fault gated(std::int64_t at, std::shared_ptr<ReadGate> gate) {
        return {at, Fault::Kind::Gate, 0, std::move(gate)};
    }
    static Fault fail(std::int64_t at) { return {at, Fault::Kind::Fail, 0, {}}; }

    FaultySource(std::unique_ptr<FrameSource> inner, std::vector<Fault> faults,
                 std::shared_ptr<SourceProbe> probe = std::make_shared<SourceProbe>())
        : inner_(std::move(inner)), faults_(std::move(faults)), probe_(std::move(probe)) {
        std::sort(faults_.begin(), faults_.end(),
                  [](const Fault& a, const Fault& b) { return a.atFrame < b.atFrame; });
        probe_->position = inner_->position();
    }
    ~FaultySource() override { probe_->destroyed = true; }

    int sampleRate() const override { return inner_->sampleRate(); }
    int channels() const override { return inner_->channels(); }
    std::int64_t frames() const override { return inner_->frames(); }
    std::int64_t position() const override { return inner_->position(); }
    std::int64_t read(float* out, std::int64_t frames) override {
        ++probe_->reads;
        if (failed_) return 0;
        std::int64_t done = 0;
        while (done < frames) {
            const std::int64_t at = inner_->position();
            while (next_ < faults_.size() && faults_[next_].atFrame <= at) {
                const Fault& f = faults_[next_++];
                if (f.kind == Fault::Kind::Fail) {
                    failed_ = true;
                    return done;
                }
                if (f.kind == Fault::Kind::Stall)
                    std::this_thread::sleep_for(std::chrono::milliseconds(f.stallMs));
                else
                    f.gate->waitOpen();
            }
            std::int64_t ask = frames - done;
            if (next_ < faults_.size()) ask = std::min(ask, faults_[next_].atFrame - at);
            const std::int64_t got =
                inner_->read(out + done * inner_->channels(), std::max<std::int64_t>(ask, 1));
            if (got <= 0) break;
            done += got;
            probe_->position = inner_->position();
            if (got < ask) break;
        }
        return done;
    }

private:
    std::unique_ptr<FrameSource> inner_;
    std::vector<Fault> faults_;
    std::size_t next_ = 0;
    bool failed_ = false;
    std::shared_ptr<SourceProbe> probe_;
};
