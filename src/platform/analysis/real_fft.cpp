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

void RealFft::powers(const float* samples, float* powers, bool windowed) {
    float* in = in_.get();
    const float* w = window_.data();
    const int n = length_;
    if (windowed) {
        for (int i = 0; i < n; ++i) in[i] = samples[i] * w[i];
    } else {
        std::memcpy(in, samples, sizeof(float) * static_cast<std::size_t>(n));
    }
    fftwf_execute(plan_);
    const float scale = windowed ? windowedScale_ : flatScale_;
    const fftwf_complex* out = out_.get();
    const int b = bins();
    for (int k = 0; k < b; ++k) powers[k] = (out[k][0] * out[k][0] + out[k][1] * out[k][1]) * scale;
    // DC and the Nyquist bin have no mirror image, so they carry the whole amplitude.
    powers[0] *= 0.25f;
    powers[b - 1] *= 0.25f;
}

RealFft& FftBank::get(int length) {
    auto& slot = byLength_[length];
    if (!slot) slot = std::make_unique<RealFft>(length);
    return *slot;
}

namespace {

constexpr float kFloorPower = 1e-15f;  // 10 * log10 of it is kFloorDb

}  // namespace

float powerToDb(float power) {
    // NaN and anything below the floor read as silence.
    if (!(power > kFloorPower)) return kFloorDb;
    if (power > 3.0e38f) power = 3.0e38f;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(power);
    int exponent = static_cast<int>((bits >> 23) & 0xff) - 127;
    // Mantissa in [1, 2); fold it into [sqrt(1/2), sqrt(2)) so the series below converges fast.
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m = std::bit_cast<float>(bits);
    if (m > std::numbers::sqrt2_v<float>) {
        m *= 0.5f;
        exponent += 1;
    }
    // ln(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| < 0.172.
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float lnM = 2.0f * t * (1.0f + t2 * (1.0f / 3 + t2 * (1.0f / 5 + t2 * (1.0f / 7))));
    constexpr float kDbPerLn = 10.0f / std::numbers::ln10_v<float>;
    constexpr float kDbPerOctave = 10.0f * std::numbers::ln2_v<float> / std::numbers::ln10_v<float>;
    return static_cast<float>(exponent) * kDbPerOctave + lnM * kDbPerLn;
}

void powersToDb(std::span<const float> powers, std::span<float> dB) {
    const std::size_t n = std::min(powers.size(), dB.size());
    for (std::size_t i = 0; i < n; ++i) dB[i] = powerToDb(powers[i]);
}

}  // namespace analysis
