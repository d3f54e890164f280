#include "platform/analysis/real_fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace analysis {

RealFft::RealFft(int length)
    : length_(length < 2 ? 2 : length),
      in_(static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(length_)))),
      out_(static_cast<fftwf_complex*>(
          fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(bins())))),
      window_(static_cast<std::size_t>(length_)) {
    double sum = 0.0;
    for (int i = 0; i < length_; ++i) {
        // Periodic Hann: its bins fall exactly on the transform's, so a centred sine
        // leaks into its two neighbours only.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / length_);
        window_[static_cast<std::size_t>(i)] = static_cast<float>(w);
        sum += w;
    }
    windowedScale_ = static_cast<float>(4.0 / (sum * sum));
    flatScale_ = static_cast<float>(4.0 / (static_cast<double>(length_) * length_));
    std::memset(in_.get(), 0, sizeof(float) * static_cast<std::size_t>(length_));
    plan_ = fftwf_plan_dft_r2c_1d(length_, in_.get(), out_.get(), FFTW_ESTIMATE);
}

RealFft::~RealFft() {
    if (plan_) fftwf_destroy_plan(plan_);
}

namespace {

// Blocks of eight over restrict parameters: each block becomes a few vector instructions
// even at -O2, whose cost model leaves alone loops that need a scalar tail or alias checks.
// Each function is built twice, for the baseline and for AVX2 (a block in one instruction),
// and the loader picks the one the processor runs. Neither has FMA, which would round the
// norms differently from one machine to the next.
#define SOUNDBOARD_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

SOUNDBOARD_VECTOR_CLONES
void multiply(float* __restrict out, const float* __restrict a, const float* __restrict b,
              int n) {
    const int blocked = n - n % 8;
    for (int i = 0; i < blocked; i += 8)
        for (int j = 0; j < 8; ++j) out[i + j] = a[i + j] * b[i + j];
    for (int i = blocked; i < n; ++i) out[i] = a[i] * b[i];
}

// |c|^2 * scale of `count` interleaved complex values.
SOUNDBOARD_VECTOR_CLONES
void scaledNorms(float* __restrict out, const float* __restrict c, int count, float scale) {
    const int blocked = count - count % 8;
    for (int k = 0; k < blocked; k += 8)
        for (int j = 0; j < 8; ++j) {
            const float re = c[2 * (k + j)];
            const float im = c[2 * (k + j) + 1];
            out[k + j] = (re * re + im * im) * scale;
        }
    for (int k = blocked; k < count; ++k)
        out[k] = (c[2 * k] * c[2 * k] + c[2 * k + 1] * c[2 * k + 1]) * scale;
}

// powerKey() of |c|^2 * scale, the same power scaledNorms() gives, rounded the same way.
SOUNDBOARD_VECTOR_CLONES
void scaledNormKeys(std::uint16_t* __restrict out, const float* __restrict c, int count,
                    float scale) {
    const int blocked = count - count % 16;
    for (int k = 0; k < blocked; k += 16)
        for (int j = 0; j < 16; ++j) {
            const float re = c[2 * (k + j)];
            const float im = c[2 * (k + j) + 1];
            out[k + j] = powerKey((re * re + im * im) * scale);
        }
    for (int k = blocked; k < count; ++k)
        out[k] = powerKey((c[2 * k] * c[2 * k] + c[2 * k + 1] * c[2 * k + 1]) * scale);
}

// DC and the Nyquist bin have no mirror image, so they carry the whole amplitude: their
// power is a quarter of the norm's.
float edgePower(const fftwf_complex& c, float scale) {
    return (c[0] * c[0] + c[1] * c[1]) * scale * 0.25f;
}

}  // namespace

void RealFft::transform(const float* samples, bool windowed) {
    if (windowed) {
        multiply(in_.get(), samples, window_.data(), length_);
    } else {
        std::memcpy(in_.get(), samples, sizeof(float) * static_cast<std::size_t>(length_));
    }
    fftwf_execute(plan_);
}

void RealFft::powers(const float* samples, float* powers, bool windowed) {
    transform(samples, windowed);
    const int b = bins();
    scaledNorms(powers, out_[0], b, scale(windowed));
    powers[0] = edgePower(out_[0], scale(windowed));
    powers[b - 1] = edgePower(out_[b - 1], scale(windowed));
}

void RealFft::powerKeys(const float* samples, std::uint16_t* keys, bool windowed) {
    transform(samples, windowed);
    const int b = bins();
    scaledNormKeys(keys, out_[0], b, scale(windowed));
    keys[0] = powerKey(edgePower(out_[0], scale(windowed)));
    keys[b - 1] = powerKey(edgePower(out_[b - 1], scale(windowed)));
}

RealFft& FftBank::get(int length) {
    auto& slot = byLength_[length];
    if (!slot) slot = std::make_unique<RealFft>(length);
    return *slot;
}

void powersToDb(std::span<const float> powers, std::span<float> dB) {
    const std::size_t n = std::min(powers.size(), dB.size());
    for (std::size_t i = 0; i < n; ++i) dB[i] = powerToDb(powers[i]);
}

}  // namespace analysis
