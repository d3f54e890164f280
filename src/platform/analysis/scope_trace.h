#pragma once

#include <span>
#include <vector>

namespace analysis {

// The most recent samples of a signal, for drawing as a trace.
class ScopeTrace {
public:
    // Holds `capacity` samples: enough for the longest trace plus a trigger search.
    explicit ScopeTrace(int capacity = 65536);

    void push(std::span<const float> samples);
    void clear();
    // Samples pushed so far, counted up to the capacity.
    int available() const { return size_; }

    // The newest `out.size()` samples, oldest first; zeros where none arrived yet.
    void latest(std::span<float> out) const;
    // `out.size()` samples starting at the last rising zero crossing that still has that
    // many samples after it, so a periodic signal stands still. Falls back to latest() and
    // returns false when there is no such crossing.
    bool triggered(std::span<float> out) const;

private:
    float at(int back) const;  // back = 1 is the newest sample
    void copyFrom(int back, std::span<float> out) const;

    std::vector<float> ring_;
    int head_ = 0;
    int size_ = 0;
};

// Per pixel column, the lowest and highest sample that falls in it, so no peak is lost
// when many samples share a column. mins and maxs have one entry per column.
void columnEnvelope(std::span<const float> samples, std::span<float> mins, std::span<float> maxs);

}  // namespace analysis
