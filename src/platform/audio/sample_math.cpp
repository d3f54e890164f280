/*
 * Gain, clipping, channel mapping and sample conversion over buffers the caller owns. ChannelMix
 * is the only part with state: its constructor gives each input channel a speaker role by its
 * position, turns roles into left and right weights, scales down any output column whose weights
 * add up past one, and then records whether the result is a plain copy. apply() then either copies
 * the frames or runs the matrix over each one.
 */
#include "sample_math.h"

#include <algorithm>
#include <cmath>

namespace audio {

float gainForLevel(int level) {
    // Clamping happens before the division. For example, 8192 gives 0.5, 40000 is clamped to 32768
    // and gives 2.0, and -5 gives 0.
    return static_cast<float>(std::clamp(level, 0, kMaxLevel)) / static_cast<float>(kUnityLevel);
}

void applyGainAndClip(float* samples, std::size_t count, float gain, float clipLevel) {
    for (std::size_t i = 0; i < count; ++i) {
        const float v = samples[i] * gain;
        // std::clamp passes NaN straight through because every comparison with it is false, so NaN
        // has to be caught first. An infinity is clamped to ±clipLevel.
        samples[i] = std::isnan(v) ? 0.0f : std::clamp(v, -clipLevel, clipLevel);
    }
}

int sinkChannelsFor(int fileChannels) {
    // Zero and negative counts also give mono.
    return fileChannels <= 1 ? 1 : 2;
}

namespace {

enum class Role { Left, Right, Centre, Lfe };

// Roles come only from the channel count and index. With 4 channels there is no centre, so
// channels 2 and 3 are a rear Left and Right. With 5, channel 2 is Centre and 3 and 4 are Left and
// Right. With 7, channel 3 is LFE, 4 and 5 are Left and Right, and the odd channel 6 is Centre.
Role roleOf(int channel, int channels) {
    if (channels == 1) return Role::Centre;
    if (channel < 2) return channel == 0 ? Role::Left : Role::Right;
    const bool hasCentre = channels == 3 || channels >= 5;
    if (hasCentre && channel == 2) return Role::Centre;
    if (channels >= 6 && channel == 3) return Role::Lfe;
    // Rear and side pairs alternate left, right; an odd one out (back centre) sits in the middle.
    const int first = channels >= 6 ? 4 : (hasCentre ? 3 : 2);
    if ((channels - first) % 2 == 1 && channel == channels - 1) return Role::Centre;
    return (channel - first) % 2 == 0 ? Role::Left : Role::Right;
}

}  // namespace

ChannelMix::ChannelMix(int fileChannels, int outChannels)
    : in_(std::max(fileChannels, 1)),
      out_(std::clamp(outChannels, 1, 2)),
      matrix_(static_cast<std::size_t>(in_ * out_), 0.0f) {
    constexpr float kHalfPower = 0.70710678f;
    for (int i = 0; i < in_; ++i) {
        const Role role = roleOf(i, in_);
        float left = 0.0f;
        float right = 0.0f;
        switch (role) {
            case Role::Left:
                left = 1.0f;
                break;
            case Role::Right:
                right = 1.0f;
                break;
            case Role::Centre:
                // A mono file's only channel goes to both sides at full level. Any other centre
                // goes to each side at half power.
                left = right = in_ == 1 ? 1.0f : kHalfPower;
                break;
            case Role::Lfe:
                break;
        }
        if (out_ == 1) {
            // With a mono output, every channel except LFE starts at weight 1; the pass below
            // scales them down. For stereo in, each ends at 0.5.
            matrix_[static_cast<std::size_t>(i)] = role == Role::Lfe ? 0.0f : 1.0f;
        } else {
            matrix_[static_cast<std::size_t>(i * 2)] = left;
            matrix_[static_cast<std::size_t>(i * 2 + 1)] = right;
        }
    }
    for (int o = 0; o < out_; ++o) {
        float sum = 0.0f;
        for (int i = 0; i < in_; ++i) sum += coefficient(i, o);
        // A column is only scaled when its sum passes 1. For 5.1 to stereo, the left column is 1 +
        // 0.707 + 1 = 2.707, so L and the left surround become about 0.369 and C becomes about
        // 0.261. Stereo to stereo sums to 1 and is left alone.
        if (sum > 1.0f) {
            for (int i = 0; i < in_; ++i) matrix_[static_cast<std::size_t>(i * out_ + o)] /= sum;
        }
    }
    // This is true only for mono to mono and stereo to stereo, where the weights stay exactly 1 on
    // the diagonal and 0 elsewhere. apply() can then copy the frames unchanged.
    identity_ = in_ == out_;
    for (int i = 0; i < in_ && identity_; ++i) {
        for (int o = 0; o < out_; ++o)
            identity_ = identity_ && coefficient(i, o) == (i == o ? 1.0f : 0.0f);
    }
}

void ChannelMix::apply(const float* in, float* out, std::size_t frames) const {
    if (identity_) {
        std::copy(in, in + frames * static_cast<std::size_t>(in_), out);
        return;
    }
    const auto inCh = static_cast<std::size_t>(in_);
    const auto outCh = static_cast<std::size_t>(out_);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* src = in + f * inCh;
        float* dst = out + f * outCh;
        for (std::size_t o = 0; o < outCh; ++o) {
            float acc = 0.0f;
            for (std::size_t i = 0; i < inCh; ++i) acc += src[i] * matrix_[i * outCh + o];
            dst[o] = acc;
        }
    }
}

void mixToMono(const float* in, int channels, std::size_t frames, float* out) {
    if (channels <= 1) {
        std::copy(in, in + frames, out);
        return;
    }
    const auto ch = static_cast<std::size_t>(channels);
    // The average is a plain one with equal weights; the LFE channel counts like any other.
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float acc = 0.0f;
        for (std::size_t c = 0; c < ch; ++c) acc += in[f * ch + c];
        out[f] = acc * scale;
    }
}

void int16ToFloat(const std::int16_t* in, std::size_t count, float* out) {
    // Dividing by 32768 sends -32768 to exactly -1, while 32767 stays just below 1.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]) / 32768.0f;
}

}  // namespace audio
