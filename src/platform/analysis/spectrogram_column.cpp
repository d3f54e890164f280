#include "platform/analysis/spectrogram_column.h"

#include <algorithm>
#include <bit>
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
    const double gate = std::pow(10.0, sens / 10.0);
    // level = (dB + gain - sens) * 255 / -sens on the log scale.
    const double slope = 255.0 / -sens;
    const double gainDb = scale > 0 ? 20.0 * std::log10(scale / 30.0) : 0.0;
    // One level per float bucket of the same sign, exponent and top 7 mantissa bits (0.034 dB
    // wide, a tenth of a level): a column then costs one lookup per row instead of a log.
    levelTable_.resize(kTableSize);
    for (std::uint32_t i = 0; i < kTableSize; ++i) {
        const std::uint32_t low = i << kTableShift;
        const std::uint32_t high = low | ((1u << kTableShift) - 1);
        const float lowPower = std::bit_cast<float>(low);
        const double power = (static_cast<double>(lowPower) + std::bit_cast<float>(high)) / 2.0;
        double level = 0.0;
        if (std::isfinite(power) && lowPower >= 0.0f && power >= gate && scale > 0) {
            level = mapping.logAmplitude ? (10.0 * std::log10(power) + gainDb - sens) * slope
                                         : std::sqrt(power) * scale * 255.0;
        }
        levelTable_[i] = static_cast<std::uint8_t>(std::clamp(level + 0.5, 0.0, 255.0));
    }
}

std::uint8_t SpectrogramColumn::levelOf(float power) const {
    return levelTable_[std::bit_cast<std::uint32_t>(power) >> kTableShift];
}

void SpectrogramColumn::compute(const float* samples, std::uint8_t* levels) {
    fft_->powers(samples, powers_.data(), windowed_);
    const float* p = powers_.data();
    const std::uint8_t* table = levelTable_.data();
    for (int r = 0; r < rows_; ++r) {
        const int end = rowEnd_[static_cast<std::size_t>(r)];
        float m = p[rowFirst_[static_cast<std::size_t>(r)]];
        for (int b = rowFirst_[static_cast<std::size_t>(r)] + 1; b < end; ++b)
            m = std::max(m, p[b]);
        levels[r] = table[std::bit_cast<std::uint32_t>(m) >> kTableShift];
    }
}

}  // namespace analysis
