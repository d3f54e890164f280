#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// A preallocated single-producer/single-consumer ring of samples. The producer (audio thread)
// writes ahead and then releases what the consumer may see; a release can lag the writes, so
// the file tap can hold back samples still queued in the sink. Indices only grow, so they never
// wrap in practice (2^64 samples). Neither side locks, allocates or waits.
template <typename T>
class SpscRing {
public:
    // capacity is rounded up to a power of two.
    explicit SpscRing(std::size_t capacity)
        : buffer_(roundUp(capacity)), mask_(buffer_.size() - 1) {}

    std::size_t capacity() const { return buffer_.size(); }

    // Producer: appends up to n samples without releasing them; returns how many fitted.
    std::size_t write(const T* src, std::size_t n) {
        const std::uint64_t w = write_.load(std::memory_order_relaxed);
        const std::uint64_t r = read_.load(std::memory_order_acquire);
        const std::size_t space = buffer_.size() - static_cast<std::size_t>(w - r);
        n = std::min(n, space);
        for (std::size_t i = 0; i < n; ++i) buffer_[(w + i) & mask_] = src[i];
        write_.store(w + n, std::memory_order_relaxed);
        return n;
    }

    // Producer: lets the consumer see everything up to sample index `upTo` (clamped to written).
    void release(std::uint64_t upTo) {
        const std::uint64_t w = write_.load(std::memory_order_relaxed);
        const std::uint64_t v = visible_.load(std::memory_order_relaxed);
        upTo = std::clamp(upTo, v, w);
        visible_.store(upTo, std::memory_order_release);
    }
    void releaseAll() { release(write_.load(std::memory_order_relaxed)); }

    // Producer: as release, after `touch(T* first, std::size_t count)` has been called on the
    // samples about to become visible (in at most two contiguous runs). The consumer cannot see
    // them yet, so they may still be changed, e.g. by the gain in force when they are heard.
    template <typename Touch>
    void releaseWith(std::uint64_t upTo, Touch&& touch) {
        const std::uint64_t w = write_.load(std::memory_order_relaxed);
        const std::uint64_t v = visible_.load(std::memory_order_relaxed);
        upTo = std::clamp(upTo, v, w);
        for (std::uint64_t at = v; at < upTo;) {
            const std::size_t offset = static_cast<std::size_t>(at & mask_);
            const std::size_t run =
                std::min(static_cast<std::size_t>(upTo - at), buffer_.size() - offset);
            touch(buffer_.data() + offset, run);
            at += run;
        }
        visible_.store(upTo, std::memory_order_release);
    }

    // Producer: drops written samples that were never released (e.g. queued but never heard).
    void discardUnreleased() {
        write_.store(visible_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }

    std::uint64_t written() const { return write_.load(std::memory_order_relaxed); }
    std::uint64_t released() const { return visible_.load(std::memory_order_acquire); }

    // Consumer: takes up to max released samples, oldest first. A backlog larger than half the
    // ring is stale (nobody drained it); it is skipped so a late reader starts near now.
    std::size_t read(T* dst, std::size_t max) {
        const std::uint64_t v = visible_.load(std::memory_order_acquire);
        std::uint64_t r = read_.load(std::memory_order_relaxed);
        if (v - r > buffer_.size() / 2) r = v - std::min<std::uint64_t>(v - r, max);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(v - r, max));
        for (std::size_t i = 0; i < n; ++i) dst[i] = buffer_[(r + i) & mask_];
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    static std::size_t roundUp(std::size_t n) {
        std::size_t p = 1;
        while (p < n) p <<= 1;
        return p;
    }

    std::vector<T> buffer_;
    std::size_t mask_;
    alignas(64) std::atomic<std::uint64_t> write_{0};
    alignas(64) std::atomic<std::uint64_t> visible_{0};
    alignas(64) std::atomic<std::uint64_t> read_{0};
};
