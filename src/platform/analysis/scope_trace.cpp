/*
 * Keeps a ring of the latest samples and reads them back by distance from the newest, for drawing
 * a scope trace. push() writes at head_ and advances it, capping size_ at the ring's size; at()
 * maps a distance back onto the ring and reads 0 beyond what has arrived, and copyFrom(), latest()
 * and triggered() all read through it. triggered() looks for a rising zero crossing in the
 * trace-length stretch just before the newest samples. columnEnvelope() separately reduces samples
 * to a lowest and highest value per pixel column.
 */
#include "platform/analysis/scope_trace.h"

#include <algorithm>
#include <cmath>

namespace analysis {

// The ring never holds fewer than 16 samples, whatever capacity is asked for.
ScopeTrace::ScopeTrace(int capacity) : ring_(static_cast<std::size_t>(std::max(16, capacity))) {}

void ScopeTrace::clear() {
    head_ = 0;
    size_ = 0;
}

void ScopeTrace::push(std::span<const float> samples) {
    const int cap = static_cast<int>(ring_.size());
    // Only the newest ring-size samples can survive the loop, so older ones are dropped before it
    // rather than written and then overwritten.
    if (samples.size() > ring_.size()) samples = samples.last(ring_.size());
    for (float s : samples) {
        // A NaN or infinity is stored as 0.
        ring_[static_cast<std::size_t>(head_)] = std::isfinite(s) ? s : 0.0f;
        head_ = (head_ + 1) % cap;
    }
    size_ = std::min(cap, size_ + static_cast<int>(samples.size()));
}

float ScopeTrace::at(int back) const {
    if (back < 1 || back > size_) return 0.0f;
    const int cap = static_cast<int>(ring_.size());
    // Adding cap keeps the index non-negative, since back never exceeds size_ and so never exceeds
    // cap: with cap 16, head_ 2 and back 3 it reads (2 - 3 + 16) % 16 = 15.
    return ring_[static_cast<std::size_t>((head_ - back + cap) % cap)];
}

void ScopeTrace::copyFrom(int back, std::span<float> out) const {
    // out[i] reads back - i, so out runs oldest to newest; where back - i falls below 1, at()
    // gives 0.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = at(back - static_cast<int>(i));
}

void ScopeTrace::latest(std::span<float> out) const {
    copyFrom(static_cast<int>(out.size()), out);
}

bool ScopeTrace::triggered(std::span<float> out) const {
    const int length = static_cast<int>(out.size());
    // Search the stretch that ends `length` samples before the newest, one trace long.
    const int newestStart = length;
    // Crossings are sought from back = 2 * length down to back = length, so a trace starting at
    // one has length samples after it; fewer arrived samples shrink the search, down to none when
    // size_ is below length.
    const int oldestStart = std::min(size_, 2 * length);
    // Hysteresis: the signal must dip below -arm before a rise through 0 counts, so noise
    // around zero does not make the trace jump.
    constexpr float arm = 0.01f;
    int found = 0;
    bool armed = false;
    // Scanning from oldest to newest, found ends as the newest armed crossing.
    for (int back = oldestStart; back >= newestStart; --back) {
        const float x = at(back);
        if (x < -arm) {
            armed = true;
        } else if (armed && x >= 0.0f) {
            found = back;
            armed = false;
        }
    }
    if (found == 0) {
        latest(out);
        return false;
    }
    copyFrom(found, out);
    return true;
}

void columnEnvelope(std::span<const float> samples, std::span<float> mins, std::span<float> maxs) {
    const std::size_t columns = std::min(mins.size(), maxs.size());
    const std::size_t n = samples.size();
    if (columns == 0) return;
    if (n == 0) {
        std::fill(mins.begin(), mins.begin() + static_cast<std::ptrdiff_t>(columns), 0.0f);
        std::fill(maxs.begin(), maxs.begin() + static_cast<std::ptrdiff_t>(columns), 0.0f);
        return;
    }
    for (std::size_t c = 0; c < columns; ++c) {
        // Column c takes samples [c * n / columns, (c + 1) * n / columns): 10 samples over 4
        // columns give [0,2), [2,5), [5,7), [7,10).
        std::size_t first = c * n / columns;
        std::size_t end = (c + 1) * n / columns;
        if (end <= first) end = first + 1;  // fewer samples than columns: repeat
        // With 2 samples over 4 columns, columns 0 and 1 both get [0,1) and columns 2 and 3 both
        // get [1,2).
        if (first >= n) first = n - 1;
        end = std::min(end, n);
        float lo = samples[first];
        float hi = lo;
        for (std::size_t i = first + 1; i < end; ++i) {
            lo = std::min(lo, samples[i]);
            hi = std::max(hi, samples[i]);
        }
        mins[c] = lo;
        maxs[c] = hi;
    }
}

}  // namespace analysis
