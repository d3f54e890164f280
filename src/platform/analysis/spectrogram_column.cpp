#include "platform/analysis/spectrogram_column.h"

#include <algorithm>
#include <cmath>

#include "platform/analysis/limits.h"

namespace analysis {

SpectrogramColumn::SpectrogramColumn() {
    configure(512, 1);
    setMapping(LevelMapping{});
}

void SpectrogramColumn::configure(int fftLength, int rows) {
    fft_ = &bank_.get(clampFftLength(fftLength));
    rows_ = std::max(1, rows);
    const int bins = fft_->bins();
    const int half = bins - 1;
    powers_.assign(static_cast<std::size_t>(bins), 0.0f);
    rowPowers_.assign(static_cast<std::size_t>(rows_), 0.0f);
    rowFirst_.assign(static_cast<std::size_t>(rows_), 0);
    rowEnd_.assign(static_cast<std::size_t>(rows_), 1);
    for (int r = 0; r < rows_; ++r) {
        // Row r spans frequencies [r, r+1) * nyquist / rows; bin b sits at b * nyquist / half.
        const double lo = static_cast<double>(r) * half / rows_;
        const double hi = static_cast<double>(r + 1) * half / rows_;
        int first = static_cast<int>(std::ceil(lo - 1e-9));
        int end = (r == rows_ - 1) ? bins : static_cast<int>(std::ceil(hi - 1e-9));
        if (end <= first) {
            // More rows than bins: the row shows the nearest bin.
            first = std::clamp(static_cast<int>(std::lround((lo + hi) / 2)), 0, half);
            end = first + 1;
        }
        rowFirst_[static_cast<std::size_t>(r)] = std::clamp(first, 0, half);
        rowEnd_[static_cast<std::size_t>(r)] = std::clamp(end, first + 1, bins);
    }
}

void SpectrogramColumn::setMapping(const LevelMapping& mapping) {
    mapping_ = mapping;
    const int scale = clampInt(mapping.amplitudeScale, kMinAmplitudeScale, kMaxAmplitudeScale);
    const int sens = clampInt(mapping.sensitivity, kMinSensitivity, kMaxSensitivity);
    gatePower_ = std::pow(10.0f, static_cast<float>(sens) / 10.0f);
    linearGain_ = static_cast<float>(scale) * 255.0f;
    // level = (dB + gain - sens) * 255 / -sens
    logSlope_ = 255.0f / static_cast<float>(-sens);
    const float gainDb = scale > 0 ? 20.0f * std::log10(static_cast<float>(scale) / 30.0f) : 0.0f;
    logOffset_ = scale > 0 ? (gainDb - static_cast<float>(sens)) * logSlope_ : -1.0e9f;
}

std::uint8_t SpectrogramColumn::levelOf(float power) const {
    if (!(power >= gatePower_)) return 0;
    float level;
    if (mapping_.logAmplitude) {
        level = powerToDb(power) * logSlope_ + logOffset_;
    } else {
        level = std::sqrt(power) * linearGain_;
    }
    if (!(level > 0.0f)) return 0;
    return level >= 255.0f ? 255 : static_cast<std::uint8_t>(level);
}

void SpectrogramColumn::compute(const float* samples, std::uint8_t* levels) {
    fft_->powers(samples, powers_.data(), windowed_);
    const float* p = powers_.data();
    for (int r = 0; r < rows_; ++r) {
        const int end = rowEnd_[static_cast<std::size_t>(r)];
        float m = p[rowFirst_[static_cast<std::size_t>(r)]];
        for (int b = rowFirst_[static_cast<std::size_t>(r)] + 1; b < end; ++b)
            m = std::max(m, p[b]);
        levels[r] = levelOf(m);
    }
}

}  // namespace analysis
