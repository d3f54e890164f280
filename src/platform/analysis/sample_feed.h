#pragma once

#include <cstddef>

// A stream of mono samples in [-1, 1] that a display pump drains on the UI thread.
// pull() never blocks: it hands over what has arrived since the last call, up to max.
class SampleFeed {
public:
    virtual ~SampleFeed() = default;
    virtual std::size_t pull(float* dst, std::size_t max) = 0;
    // Rate of the samples pull() hands over now; 0 while nothing has passed yet.
    virtual int sampleRate() const = 0;
};
