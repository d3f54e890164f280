#pragma once

#include <cstdint>

// Where a playback's samples come from: a sound file as it is read from disk, or anything that
// stands in for one (a disk that stalls, fails or is cut short). Called on one thread at a time,
// the reader thread once playback has started.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Frames the source says it holds; a read that stops short of them has failed.
    virtual std::int64_t frames() const = 0;
    virtual std::int64_t position() const = 0;
    // Reads up to `frames` frames into `out` (frames * channels floats); returns frames read,
    // fewer at the end of the data or when the read fails (a cut-short file, a drive gone).
    virtual std::int64_t read(float* out, std::int64_t frames) = 0;
};
