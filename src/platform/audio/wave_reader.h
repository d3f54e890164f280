#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "frame_source.h"

struct sf_private_tag;

// A sound file opened with libsndfile: opening reads the header only, samples are read on
// demand as interleaved floats in [-1, 1] (integer formats) whatever the stored format.
class WaveReader : public FrameSource {
public:
    // Null when the path names nothing libsndfile can read as audio.
    static std::unique_ptr<WaveReader> open(const QString& path);
    ~WaveReader() override;
    WaveReader(const WaveReader&) = delete;
    WaveReader& operator=(const WaveReader&) = delete;

    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }
    std::int64_t frames() const override { return frames_; }
    // Moves the read position; false when the frame lies outside the file.
    bool seek(std::int64_t frame);
    std::int64_t position() const override { return position_; }
    // Reads up to `frames` frames into `out` (frames * channels floats); returns frames read,
    // fewer only at the end of the data or when the file can no longer be read.
    std::int64_t read(float* out, std::int64_t frames) override;

private:
    WaveReader(sf_private_tag* file, int rate, int channels, std::int64_t frames);
    sf_private_tag* file_;
    int sampleRate_;
    int channels_;
    std::int64_t frames_;
    std::int64_t position_ = 0;
};
