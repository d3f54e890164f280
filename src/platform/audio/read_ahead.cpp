#include "read_ahead.h"

#include <algorithm>
#include <utility>

namespace audio {

struct ReadAhead::Shared {
    Shared() : ring(kCapacitySamples) {}

    std::vector<float> ring;
    std::unique_ptr<FrameSource> source;
    int channels = 1;
    std::int64_t capacityFrames = 0;
    std::int64_t aheadFrames = 0;
    std::int64_t chunkFrames = 1;

    // Frame counts since the start of the source: the reader advances `written`, the consumer
    // `taken`. Each is stored by one side only.
    std::atomic<std::int64_t> written{0};
    std::atomic<std::int64_t> taken{0};
    // Bumped by the consumer and by stop, so a reader waiting for room wakes.
    std::atomic<std::uint32_t> wake{0};
    std::atomic<bool> stopping{false};
    // The reader is inside the source's read, or about to be.
    std::atomic<bool> reading{false};
    // Set by the reader after its last write.
    std::atomic<End> end{End::None};
    // The reader has left its loop and touches nothing of this any more.
    std::atomic<bool> done{false};
};

ReadAhead::ReadAhead() : shared_(std::make_shared<Shared>()) {}

ReadAhead::~ReadAhead() {
    retire();
}

void ReadAhead::start(std::unique_ptr<FrameSource> source, std::int64_t chunkFrames) {
    retire();
    if (!shared_) shared_ = std::make_shared<Shared>();
    Shared& s = *shared_;
    s.source = std::move(source);
    s.channels = std::max(s.source->channels(), 1);
    s.capacityFrames = static_cast<std::int64_t>(kCapacitySamples) / s.channels;
    const std::int64_t second = std::int64_t{s.source->sampleRate()} * kAheadMs / 1000;
    s.aheadFrames = std::clamp<std::int64_t>(second, 1, s.capacityFrames);
    // At least four reads to the read-ahead, so that what is kept ahead never falls far below
    // it, whatever the rate.
    s.chunkFrames =
        std::clamp<std::int64_t>(chunkFrames, 1, std::max<std::int64_t>(s.aheadFrames / 4, 1));
    s.written.store(0, std::memory_order_relaxed);
    s.taken.store(0, std::memory_order_relaxed);
    s.stopping.store(false, std::memory_order_relaxed);
    s.end.store(End::None, std::memory_order_relaxed);
    s.done.store(false, std::memory_order_relaxed);
    s.reading.store(false, std::memory_order_relaxed);
    thread_ = std::thread(&ReadAhead::run, shared_);
}

void ReadAhead::stop() {
    retire();
}

void ReadAhead::retire() {
    if (!thread_.joinable()) return;
    // Sequentially consistent with the reader's `reading` and `stopping`: either the reader
    // sees the stop before it reads, or this sees the read under way.
    shared_->stopping.store(true);
    shared_->wake.fetch_add(1, std::memory_order_release);
    shared_->wake.notify_one();
    if (!shared_->reading.load()) {
        // Waiting for room or finished: it leaves at once.
        thread_.join();
        shared_->source.reset();
        // A source left half read is dropped: nothing of it may reach the next playback.
        shared_->end.store(End::Failed, std::memory_order_relaxed);
        shared_->written.store(0, std::memory_order_relaxed);
        shared_->taken.store(0, std::memory_order_relaxed);
    } else {
        // The reader is inside a read, perhaps of a disk that no longer answers; it sees the
        // stop once the read returns and frees the source and ring with its last reference.
        thread_.detach();
        shared_.reset();
    }
}

std::int64_t ReadAhead::take(float* out, std::int64_t frames) {
    if (!shared_ || frames <= 0) return 0;
    Shared& s = *shared_;
    const std::int64_t w = s.written.load(std::memory_order_acquire);
    const std::int64_t t = s.taken.load(std::memory_order_relaxed);
    const std::int64_t n = std::min(frames, w - t);
    if (n <= 0) return 0;
    const auto channels = static_cast<std::size_t>(s.channels);
    std::int64_t at = t;
    float* to = out;
    while (at < t + n) {
        const std::int64_t offset = at % s.capacityFrames;
        const std::int64_t run = std::min(t + n - at, s.capacityFrames - offset);
        const float* from = s.ring.data() + static_cast<std::size_t>(offset) * channels;
        const std::size_t samples = static_cast<std::size_t>(run) * channels;
        std::copy(from, from + samples, to);
        to += samples;
        at += run;
    }
    s.taken.store(t + n, std::memory_order_release);
    s.wake.fetch_add(1, std::memory_order_release);
    s.wake.notify_one();
    return n;
}

ReadAhead::End ReadAhead::end() const {
    if (!shared_) return End::Failed;
    const End e = shared_->end.load(std::memory_order_acquire);
    if (e == End::None) return e;
    const bool drained = shared_->taken.load(std::memory_order_relaxed) ==
                         shared_->written.load(std::memory_order_acquire);
    return drained ? e : End::None;
}

std::int64_t ReadAhead::buffered() const {
    if (!shared_) return 0;
    return shared_->written.load(std::memory_order_acquire) -
           shared_->taken.load(std::memory_order_relaxed);
}

std::int64_t ReadAhead::aheadFrames() const {
    return shared_ ? shared_->aheadFrames : 0;
}

// The reader thread: keeps `aheadFrames` read, a chunk at a time, until the source ends or the
// playback is dropped.
void ReadAhead::run(std::shared_ptr<Shared> shared) {
    Shared& s = *shared;
    const auto channels = static_cast<std::size_t>(s.channels);
    End end = End::None;
    while (!s.stopping.load(std::memory_order_acquire)) {
        const std::uint32_t seen = s.wake.load(std::memory_order_acquire);
        const std::int64_t w = s.written.load(std::memory_order_relaxed);
        const std::int64_t t = s.taken.load(std::memory_order_acquire);
        const std::int64_t room = s.aheadFrames - (w - t);
        // Waits for a whole chunk of room, so the disk is asked in chunks and not a few frames
        // at a time.
        if (room < s.chunkFrames) {
            if (s.stopping.load(std::memory_order_acquire)) break;
            s.wake.wait(seen, std::memory_order_acquire);
            continue;
        }
        const std::int64_t offset = w % s.capacityFrames;
        const std::int64_t ask = std::min({room, s.chunkFrames, s.capacityFrames - offset});
        float* to = s.ring.data() + static_cast<std::size_t>(offset) * channels;
        s.reading.store(true);
        if (s.stopping.load()) break;
        const std::int64_t got = std::max<std::int64_t>(s.source->read(to, ask), 0);
        s.reading.store(false, std::memory_order_release);
        if (got > 0) s.written.store(w + got, std::memory_order_release);
        if (got < ask) {
            end = s.source->position() >= s.source->frames() ? End::Finished : End::Failed;
            break;
        }
    }
    if (end != End::None) s.end.store(end, std::memory_order_release);
    s.done.store(true, std::memory_order_release);
}

}  // namespace audio
