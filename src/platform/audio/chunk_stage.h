#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sample_math.h"

namespace audio {

// Samples of a file read at a time; a file of many channels reads fewer frames at a time, so no
// buffer grows with the channel count.
inline constexpr std::int64_t kChunkSamples = 16384;
inline constexpr std::int64_t kChunkFrames = 4096;

// Frames a chunk of a file of `channels` holds: 1 to kChunkFrames.
std::int64_t chunkFramesFor(int channels);

// What a chunk of a file goes through on its way to the sink: mixed to the sink's channels,
// made sound (no NaN or infinity from a float file, nothing beyond the clip level: full scale,
// or lower where the server's volume would carry it past the station's ceiling; the server
// applies the volume), and averaged to mono for the file tap. The buffers are allocated once,
// for the largest chunk of any file, so running a chunk allocates nothing.
class ChunkStage {
public:
    ChunkStage();

    // Readies the stage for a file of `channels`; false when not even one frame of it fits a
    // chunk. Builds the channel mix, so it allocates: never on the mainloop thread.
    bool prepare(int channels);
    const ChannelMix& mix() const { return *mix_; }
    int outChannels() const { return mix_ ? mix_->outChannels() : 1; }
    std::int64_t chunkFrames() const { return chunkFrames_; }

    // Where a chunk is read to: chunkFrames() frames of the file's channels.
    float* fileChunk() { return file_.data(); }
    // The level (0 to 1] the sink's samples are clipped to from the next run on.
    void setClipLevel(float level) { clipLevel_ = level; }
    float clipLevel() const { return clipLevel_; }
    // Runs `frames` (at most chunkFrames()) frames read into fileChunk() through the stage.
    void run(std::size_t frames);
    // What the last run made: frames * outChannels() samples for the sink, frames for the tap.
    const float* sink() const { return sink_.data(); }
    const float* tap() const { return tap_.data(); }

    // Bytes held by the sample buffers; the same whatever the file.
    std::size_t bufferBytes() const;

private:
    std::optional<ChannelMix> mix_;
    std::int64_t chunkFrames_ = kChunkFrames;
    float clipLevel_ = 1.0f;
    std::vector<float> file_;
    std::vector<float> sink_;
    std::vector<float> tap_;
};

}  // namespace audio
