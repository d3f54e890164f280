// libFuzzer target: the input bytes are a sound file, opened by WaveReader and read through the
// playback's conversion (channel mix, gain, mono tap, every sink format) in chunks of varying
// size, then sought into and read again. Beyond the sanitizers, it traps when a stage breaks
// its contract: a read that returns more than asked or loses its position, a sample after the
// gain stage outside [-1, 1], a sink buffer of the wrong size.
//
// The bytes reach the reader through a memfd named by its /proc/self/fd path, so the reader
// opens them by path exactly as it opens a file on disk, with no temporary file to clean up
// and no entry point added for the fuzzer alone.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/audio/sample_math.h"
#include "platform/audio/wave_reader.h"

namespace {

// The playback worker's largest chunk.
constexpr std::int64_t kChunkFrames = 4096;

// A full chunk, single frames, odd sizes: decoders with blocks (ADPCM) get reads that start and
// end inside a block, as they do when the sink has little room.
constexpr std::array<std::int64_t, 5> kChunkSchedule = {kChunkFrames, 1, 333, kChunkFrames - 1, 64};
constexpr std::array<int, 4> kLevels = {audio::kUnityLevel, 0, audio::kMaxLevel, 5000};
constexpr std::array<audio::SampleFormat, 4> kSinkFormats = {
    audio::SampleFormat::Float, audio::SampleFormat::Int16, audio::SampleFormat::Int32, audio::SampleFormat::UInt8};

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "contract broken: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what) {
    if (!holds) broken(what);
}

struct Buffers {
    std::vector<float> file;
    std::vector<float> mix;
    std::vector<float> mono;
    std::vector<char> sink;
};

// One chunk through the stages the worker runs on it, in its order.
void convert(const float* in, std::int64_t got, const audio::ChannelMix& mix, int level,
             Buffers& b) {
    const auto frames = static_cast<std::size_t>(got);
    const auto outChannels = static_cast<std::size_t>(mix.outChannels());
    const std::size_t samples = frames * outChannels;
    mix.apply(in, b.mix.data(), frames);
    audio::applyGainAndClip(b.mix.data(), samples, audio::gainForLevel(level));
    for (std::size_t i = 0; i < samples; ++i)
        check(b.mix[i] >= -1.0f && b.mix[i] <= 1.0f, "sample after the gain stage in [-1, 1]");
    audio::mixToMono(b.mix.data(), mix.outChannels(), frames, b.mono.data());
    for (std::size_t i = 0; i < frames; ++i)
        check(b.mono[i] >= -1.0f && b.mono[i] <= 1.0f, "mono tap sample in [-1, 1]");
    for (audio::SampleFormat format : kSinkFormats) {
        const std::size_t bytes =
            audio::convertToSink(b.mix.data(), samples, format, b.sink.data());
        check(bytes == samples * static_cast<std::size_t>(audio::bytesPerSample(format)),
              "sink bytes match the samples");
    }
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

    const int channels = reader->channels();
    const int outChannels = audio::sinkChannelsFor(channels);
    check(outChannels == 1 || outChannels == 2, "the sink gets mono or stereo");
    const audio::ChannelMix mix(channels, outChannels);
    check(mix.inChannels() == channels && mix.outChannels() == outChannels,
          "the mix maps the file's channels to the sink's");

    const auto chunk = static_cast<std::size_t>(kChunkFrames);
    Buffers b;
    b.file.resize(chunk * static_cast<std::size_t>(channels));
    b.mix.resize(chunk * static_cast<std::size_t>(outChannels));
    b.mono.resize(chunk);
    b.sink.resize(chunk * static_cast<std::size_t>(outChannels) * sizeof(float));

    // As the worker does: read until a read comes back short.
    std::size_t step = 0;
    for (;; ++step) {
        const std::int64_t want = kChunkSchedule[step % kChunkSchedule.size()];
        const std::int64_t got = readChecked(*reader, b.file.data(), want);
        if (got <= 0) break;
        convert(b.file.data(), got, mix, kLevels[step % kLevels.size()], b);
        if (got < want) break;
    }

    // Playback starts at the file's set position, which need not be its first frame.
    const std::int64_t frames = reader->frames();
    check(!reader->seek(-1), "no seek before the first frame");
    if (frames < INT64_MAX) check(!reader->seek(frames + 1), "no seek past the last frame");
    const std::int64_t middle = frames / 2;
    if (reader->seek(middle)) {
        check(reader->position() == middle, "a seek moves the position");
        const std::int64_t got = readChecked(*reader, b.file.data(), kChunkFrames);
        if (got > 0) convert(b.file.data(), got, mix, audio::kUnityLevel, b);
    }
    return 0;
}
