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

void powersToDb(std::span<const float> powers, std::span<float> dB) {
    const std::size_t n = std::min(powers.size(), dB.size());
    for (std::size_t i = 0; i < n; ++i) dB[i] = powerToDb(powers[i]);
}

}  // namespace analysis
