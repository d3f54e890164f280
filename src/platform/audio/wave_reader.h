#pragma once

#include <QString>
#include <cstdint>
#include <memory>

struct sf_private_tag;

// A sound file opened with libsndfile: opening reads the header only, samples are read on
// demand as interleaved floats in [-1, 1] (integer formats) whatever the stored format.
class WaveReader {
public:
    // Null when the path names nothing libsndfile can read as audio.
    static std::unique_ptr<WaveReader> open(const QString& path);
    ~WaveReader();
    WaveReader(const WaveReader&) = delete;
    WaveReader& operator=(const WaveReader&) = delete;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::int64_t frames() const { return frames_; }
    // Moves the read position; false when the frame lies outside the file.
    bool seek(std::int64_t frame);
    std::int64_t position() const { return position_; }
    // Reads up to `frames` frames into `out` (frames * channels floats); returns frames read,
    // fewer only at the end of the data.
    std::int64_t read(float* out, std::int64_t frames);

private:
    WaveReader(sf_private_tag* file, int rate, int channels, std::int64_t frames);
    sf_private_tag* file_;
    int sampleRate_;
    int channels_;
    std::int64_t frames_;
    std::int64_t position_ = 0;
};
