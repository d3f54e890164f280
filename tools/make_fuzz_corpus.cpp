// Writes the seed corpus of the wave fuzz target: short files in every sample encoding the
// playback reads (8/16/24/32-bit PCM, float, µ-law, A-law, IMA and MS ADPCM), with 1, 2, 3 and
// 6 channels, each also cut short after its header and halfway through its data. The signal
// comes from a fixed-seed generator, so every run writes the same bytes.

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Enough frames for a full ADPCM block and a partial one behind it.
constexpr int kFrames = 1200;
// The cut after the header keeps this many bytes of the data.
constexpr std::uintmax_t kHeaderCutExtra = 16;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    double noise() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return 2.0 * static_cast<double>(z >> 11) * 0x1.0p-53 - 1.0;
    }

private:
    std::uint64_t state_;
};

struct Encoding {
    const char* name;
    int format;
    int rate;
};

constexpr std::array<Encoding, 10> kEncodings = {{
    {"pcm8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000},
    {"pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
    {"pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000},
    {"pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000},
    {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050},
    {"ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000},
    {"alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000},
    {"ima-adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050},
    {"ms-adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 11025},
    {"wavex-pcm16", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 32000},
}};
constexpr std::array<int, 4> kChannelCounts = {1, 2, 3, 6};

// Each channel its own tone over a little noise, with a few full-scale samples; float files
// also carry samples beyond full scale, which the gain stage must clip.
std::vector<float> signal(int channels, int rate, bool beyondFullScale, Rng& rng) {
    std::vector<float> x(static_cast<std::size_t>(kFrames * channels));
    for (int f = 0; f < kFrames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const double tone = std::sin(2.0 * kPi * (220.0 * (c + 1)) * f / rate);
            x[static_cast<std::size_t>(f * channels + c)] =
                static_cast<float>(0.5 * tone + 0.05 * rng.noise());
        }
    }
    for (int f = 100; f < kFrames; f += 257) {
        x[static_cast<std::size_t>(f * channels)] = 1.0f;
        x[static_cast<std::size_t>((f + 1) * channels - 1)] = -1.0f;
    }
    if (beyondFullScale) {
        x[static_cast<std::size_t>(50 * channels)] = 1.5f;
        x[static_cast<std::size_t>(51 * channels)] = -4.0f;
    }
    return x;
}

// False when libsndfile cannot write this encoding with this many channels.
bool write(const fs::path& path, const Encoding& encoding, int channels, Rng& rng) {
    SF_INFO info{};
    info.samplerate = encoding.rate;
    info.channels = channels;
    info.format = encoding.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // Float files are written as they are, the others clipped at full scale.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const bool isFloat = (encoding.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    const std::vector<float> x = signal(channels, encoding.rate, isFloat, rng);
    const sf_count_t written = sf_writef_float(file, x.data(), kFrames);
    sf_close(file);
    return written == kFrames;
}

std::vector<char> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<char>& bytes, std::size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(count));
}

// Where the data chunk's samples start, from the file's own chunk list.
std::size_t dataOffset(const std::vector<char>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t data = text.find("data");
    return std::min(bytes.size(), data == std::string::npos ? 44 : data + 8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const fs::path dir(argv[1]);
    std::error_code error;
    fs::remove_all(dir, error);
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    Rng rng(0x5eedc0de);
    int files = 0;
    for (const Encoding& encoding : kEncodings) {
        for (int channels : kChannelCounts) {
            const std::string stem = std::string(encoding.name) + "-" + std::to_string(channels) +
                                     "ch-" + std::to_string(encoding.rate);
            const fs::path whole = dir / (stem + ".wav");
            if (!write(whole, encoding, channels, rng)) {
                fs::remove(whole, error);
                continue;
            }
            const std::vector<char> bytes = bytesOf(whole);
            const std::size_t header = dataOffset(bytes);
            writeBytes(dir / (stem + "-cut-header.wav"), bytes,
                       std::min(bytes.size(), header + kHeaderCutExtra));
            writeBytes(dir / (stem + "-cut-half.wav"), bytes, header + (bytes.size() - header) / 2);
            files += 3;
        }
    }
    std::printf("%d seed files in %s\n", files, dir.c_str());
    return files > 0 ? 0 : 1;
}
