// libFuzzer target: the input bytes are a sound file, opened by WaveReader and read through the
// playback's chunk stage (channel mix, clipping, mono tap) in chunks of varying size, then
// sought into and read again; the tap is released at several volume levels as the displays get
// it. Beyond the sanitizers, it traps when a stage breaks its contract: a read that returns
// more than asked or loses its position, a sample for the sink or the displays outside [-1, 1].
//
// The bytes reach the reader through a memfd named by its /proc/self/fd path, so the reader
// opens them by path exactly as it opens a file on disk, with no temporary file to clean up
// and no entry point added for the fuzzer alone.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/audio/chunk_stage.h"
#include "platform/audio/sample_math.h"
#include "platform/audio/wave_reader.h"

namespace {

constexpr std::array<int, 4> kLevels = {audio::kUnityLevel, 0, audio::kMaxLevel, 5000};

// Frames asked of the reader at step `step` of a file whose chunks hold `chunk` frames: a full
// chunk, single frames, odd sizes. Decoders with blocks (ADPCM) get reads that start and end
// inside a block, as they do when the sink has little room.
std::int64_t askAt(std::size_t step, std::int64_t chunk) {
    const std::array<std::int64_t, 5> schedule = {chunk, 1, 333, chunk - 1, 64};
    return std::clamp<std::int64_t>(schedule[step % schedule.size()], 1, chunk);
}

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "contract broken: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what) {
    if (!holds) broken(what);
}

bool sound(const float* samples, std::size_t count) {
    return std::all_of(samples, samples + count, [](float s) { return s >= -1.0f && s <= 1.0f; });
}

// One chunk read into the stage, run as the playback runs it, and its tap released at `level`.
void run(audio::ChunkStage& stage, std::int64_t got, int level, std::vector<float>& released) {
    const auto frames = static_cast<std::size_t>(got);
    stage.run(frames);
    check(sound(stage.sink(), frames * static_cast<std::size_t>(stage.outChannels())),
          "sink sample in [-1, 1]");
    check(sound(stage.tap(), frames), "tap sample in [-1, 1]");
    std::copy(stage.tap(), stage.tap() + frames, released.begin());
    audio::applyGainAndClip(released.data(), frames, audio::gainForLevel(level));
    check(sound(released.data(), frames), "released tap sample in [-1, 1]");
}

std::int64_t readChecked(WaveReader& reader, float* out, std::int64_t want) {
    const std::int64_t before = reader.position();
    const std::int64_t got = reader.read(out, want);
    check(got >= 0 && got <= want, "read returns at most what was asked");
    check(reader.position() == before + got, "position advances by the frames read");
    return got;
}

int memfd() {
    static const int fd = [] {
        const int created = memfd_create("wave", MFD_CLOEXEC);
        if (created < 0) {
            std::perror("memfd_create");
            std::exit(2);
        }
        return created;
    }();
    return fd;
}

bool load(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd();
    if (ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!load(data, size)) {
        std::perror("writing the input to the memfd");
        std::abort();
    }
    const auto reader = WaveReader::open(QStringLiteral("/proc/self/fd/%1").arg(memfd()));
    if (!reader) return 0;
    check(reader->sampleRate() > 0 && reader->channels() > 0 && reader->frames() >= 0,
          "an opened file has a rate, channels and a length");
    check(reader->position() == 0, "an opened file starts at its first frame");

    // One stage for every input, as the playback keeps one for every file.
    static audio::ChunkStage stage;
    static std::vector<float> released(static_cast<std::size_t>(audio::kChunkFrames));
    const int channels = reader->channels();
    if (!stage.prepare(channels)) return 0;  // the playback refuses it too
    const int outChannels = stage.outChannels();
    check(outChannels == 1 || outChannels == 2, "the sink gets mono or stereo");
    check(stage.mix().inChannels() == channels && stage.mix().outChannels() == outChannels,
          "the mix maps the file's channels to the sink's");
    const std::int64_t chunk = stage.chunkFrames();
    check(chunk >= 1 && chunk * channels <= audio::kChunkSamples, "a chunk fits the stage");

    // As the playback does: read until a read comes back short.
    for (std::size_t step = 0;; ++step) {
        const std::int64_t want = askAt(step, chunk);
        const std::int64_t got = readChecked(*reader, stage.fileChunk(), want);
        if (got <= 0) break;
        run(stage, got, kLevels[step % kLevels.size()], released);
        if (got < want) break;
    }

    // Playback starts at the file's set position, which need not be its first frame.
    const std::int64_t frames = reader->frames();
    check(!reader->seek(-1), "no seek before the first frame");
    if (frames < INT64_MAX) check(!reader->seek(frames + 1), "no seek past the last frame");
    const std::int64_t middle = frames / 2;
    if (reader->seek(middle)) {
        check(reader->position() == middle, "a seek moves the position");
        const std::int64_t got = readChecked(*reader, stage.fileChunk(), chunk);
        if (got > 0) run(stage, got, audio::kUnityLevel, released);
    }
    return 0;
}
