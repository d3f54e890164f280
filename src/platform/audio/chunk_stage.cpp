/*
 * Sizes and runs the path a chunk of a file takes to the sink and the tap. prepare fixes the mix
 * and the chunk length for one file. Each run then mixes, clips and downmixes into buffers
 * allocated once in the constructor.
 */
#include "chunk_stage.h"

#include <algorithm>

namespace audio {

std::int64_t chunkFramesFor(int channels) {
    // With 16384 samples a chunk, 2 channels give 8192 frames, clamped to 4096; 6 channels give
    // 2730.
    return std::clamp<std::int64_t>(kChunkSamples / std::max(channels, 1), 1, kChunkFrames);
}

ChunkStage::ChunkStage()
    : file_(static_cast<std::size_t>(kChunkSamples)),
      sink_(static_cast<std::size_t>(kChunkFrames) * 2),
      tap_(static_cast<std::size_t>(kChunkFrames)) {}

bool ChunkStage::prepare(int channels) {
    mix_.emplace(channels, sinkChannelsFor(channels));
    chunkFrames_ = chunkFramesFor(channels);
    return channels <= kChunkSamples;
}

void ChunkStage::run(std::size_t frames) {
    mix_->apply(file_.data(), sink_.data(), frames);
    applyGainAndClip(sink_.data(), frames * static_cast<std::size_t>(mix_->outChannels()), 1.0f,
                     clipLevel_);
    mixToMono(sink_.data(), mix_->outChannels(), frames, tap_.data());
}

std::size_t ChunkStage::bufferBytes() const {
    return sizeof(float) * (file_.capacity() + sink_.capacity() + tap_.capacity());
}

}  // namespace audio
