#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "frame_source.h"

namespace audio {

// Reads a playback's source ahead of the stream on a thread of its own, into a ring that the
// server's write callback drains: the callback takes samples from memory and never waits on
// the disk. A stalled disk empties the ring (heard as silence) and stalls only this thread;
// the stream carries on from the ring once the disk answers.
//
// The ring is allocated once and used again by the next playback, unless a source is still
// stuck in a read when its playback is dropped: that read is left to finish on its thread,
// which then frees what it holds, so dropping a playback never waits for a disk.
class ReadAhead {
public:
    // How far the reader keeps ahead of the stream, where the ring holds that much.
    static constexpr int kAheadMs = 1000;
    // Samples the ring holds: a second of 96 kHz stereo or 48 kHz 5.1; a file of more channels
    // or a higher rate is read less far ahead.
    static constexpr std::size_t kCapacitySamples = std::size_t{1} << 18;

    enum class End : std::uint8_t {
        None,      // more may come
        Finished,  // the source ran to its end and all of it has been taken
        Failed     // the source stopped short of its end, and all it gave has been taken
    };

    ReadAhead();
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Owner's thread: reads `source` from its position on, `chunkFrames` frames at a time;
    // drops any earlier source first. Never waits.
    void start(std::unique_ptr<FrameSource> source, std::int64_t chunkFrames);
    // Owner's thread: stops reading and drops what was read. Never waits.
    void stop();

    // Consumer (any one thread at a time): takes up to `frames` frames into `out` (frames *
    // channels floats); returns frames taken, 0 when nothing has been read yet. Never waits,
    // locks or allocates.
    std::int64_t take(float* out, std::int64_t frames);
    // Consumer: None while more may come.
    End end() const;
    // Frames read ahead and not yet taken.
    std::int64_t buffered() const;
    // Frames the reader keeps ahead of the stream for the current source.
    std::int64_t aheadFrames() const;

    std::size_t bufferBytes() const { return sizeof(float) * kCapacitySamples; }

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);
    void retire();

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace audio
