#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sample arithmetic of the audio path: gain law, channel mapping, mono tap, capture conversion.
// All of it works on caller-provided buffers and never allocates, except building a mix matrix.
namespace audio {

// Volume stage level of unity gain; the stage starts there.
inline constexpr int kUnityLevel = 16384;
inline constexpr int kMaxLevel = 32768;

// Linear gain law: level / 16384, so 0 is silence, 16384 unity and 32768 double (+6 dB).
// Levels outside 0..32768 are clamped for the gain (the stage still reports them as given).
float gainForLevel(int level);

// Multiplies by gain and clips to [-clipLevel, clipLevel] (full scale unless told): gain above
// unity saturates, never wraps around. NaN, which a float file may hold or an infinity times zero
// gain makes, becomes silence.
void applyGainAndClip(float* samples, std::size_t count, float gain, float clipLevel = 1.0f);

// How many channels the sink gets for a file: mono stays mono, everything else is stereo.
int sinkChannelsFor(int fileChannels);

// Coefficients mapping fileChannels to outChannels (1 or 2): out[o] = sum in[i] * m[i*out+o].
// Layouts follow the usual WAV channel order (L R C LFE, then rear/side pairs); the low-frequency
// channel is left out; each output row is scaled so a full-scale input on all channels cannot
// exceed full scale.
class ChannelMix {
public:
    ChannelMix(int fileChannels, int outChannels);
    int inChannels() const { return in_; }
    int outChannels() const { return out_; }
    float coefficient(int inChannel, int outChannel) const {
        return matrix_[static_cast<std::size_t>(inChannel * out_ + outChannel)];
    }
    // Maps `frames` interleaved frames of `in` into `out` (frames * outChannels samples).
    void apply(const float* in, float* out, std::size_t frames) const;

private:
    int in_;
    int out_;
    std::vector<float> matrix_;
    bool identity_ = false;
};

// Mono average of interleaved frames.
void mixToMono(const float* in, int channels, std::size_t frames, float* out);

// 16-bit capture to [-1, 1); -32768 maps to exactly -1.
void int16ToFloat(const std::int16_t* in, std::size_t count, float* out);

}  // namespace audio
