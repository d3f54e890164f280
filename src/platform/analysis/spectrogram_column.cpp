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
    binsPerRow_ = 1;
    for (int r = 0; r < rows_; ++r)
        binsPerRow_ = std::max(binsPerRow_, rowEnd_[static_cast<std::size_t>(r)] -
                                                rowFirst_[static_cast<std::size_t>(r)]);
}

void SpectrogramColumn::setMapping(const LevelMapping& mapping) {
    mapping_ = mapping;
    const int scale = clampInt(mapping.amplitudeScale, kMinAmplitudeScale, kMaxAmplitudeScale);
    const int sens = clampInt(mapping.sensitivity, kMinSensitivity, kMaxSensitivity);
    const double gate = std::pow(10.0, sens / 10.0);
    // level = (dB + gain - sens) * 255 / -sens on the log scale.
    const double slope = 255.0 / -sens;
    const double gainDb = scale > 0 ? 20.0 * std::log10(scale / 30.0) : 0.0;
    // The level of a bucket is the level at its middle power.
    const auto bucketLevel = [&](std::uint32_t key) {
        const std::uint32_t low = key << kTableShift;
        const std::uint32_t high = low | ((1u << kTableShift) - 1);
        const double power =
            (static_cast<double>(std::bit_cast<float>(low)) + std::bit_cast<float>(high)) / 2.0;
        double level = 0.0;
        if (std::isfinite(power) && power >= gate && scale > 0) {
            level = mapping.logAmplitude ? (10.0 * std::log10(power) + gainDb - sens) * slope
                                         : std::sqrt(power) * scale * 255.0;
        }
        return static_cast<std::uint8_t>(std::clamp(level + 0.5, 0.0, 255.0));
    };
    // Keys of the positive finite floats, in increasing order of power; the level never
    // falls as the key rises.
    constexpr std::uint32_t kLastFinite = 0x7f7fu;
    std::uint32_t first = 0;
    while (first < kLastFinite && bucketLevel(first) == 0) ++first;
    std::uint32_t last = first;
    while (last < kLastFinite && bucketLevel(last) < 255) ++last;
    // Start one bucket early so that the clamped-to bucket reads 0 (unless 0 itself is loud).
    tableBase_ = static_cast<int>(first > 0 ? first - 1 : 0);
    tableLast_ = static_cast<int>(last) - tableBase_;
    levelTable_.resize(static_cast<std::size_t>(tableLast_) + 1);
    for (int i = 0; i <= tableLast_; ++i)
        levelTable_[static_cast<std::size_t>(i)] =
            bucketLevel(static_cast<std::uint32_t>(tableBase_ + i));
    levelByKey_.resize(std::size_t{1} << 16);
    for (std::uint32_t top = 0; top < (1u << 16); ++top)
        levelByKey_[top] = levelOf(std::bit_cast<float>(top << kTableShift));
}

template <typename Put>
void SpectrogramColumn::forEachRow(Put put) const {
    // Locals, not members: a byte store may alias anything, so the compiler would reload
    // every member after each level written.
    const float* p = powers_.data();
    const int* first = rowFirst_.data();
    const int* end = rowEnd_.data();
    const std::uint8_t* table = levelByKey_.data();
    const int rows = rows_;
    const auto level = [=](float power) {
        return table[std::bit_cast<std::uint32_t>(power) >> kTableShift];
    };
    const int span = binsPerRow_;
    if (span == 1) {
        for (int r = 0; r < rows; ++r) put(r, level(p[first[r]]));
        return;
    }
    if (span == 2) {
        for (int r = 0; r < rows; ++r) put(r, level(std::max(p[first[r]], p[end[r] - 1])));
        return;
    }
    for (int r = 0; r < rows; ++r) {
        const int e = end[r];
        float m = p[first[r]];
        for (int b = first[r] + 1; b < e; ++b) m = std::max(m, p[b]);
        put(r, level(m));
    }
}

void SpectrogramColumn::compute(const float* samples, std::uint8_t* levels) {
    fft_->powers(samples, powers_.data(), windowed_);
    forEachRow([levels](int r, std::uint8_t level) { levels[r] = level; });
}

void SpectrogramColumn::compute(const float* samples, std::uint8_t* levels,
                                const ColumnPixels& pixels) {
    fft_->powers(samples, powers_.data(), windowed_);
    std::uint32_t* px = pixels.bottom;
    const std::ptrdiff_t step = pixels.step;
    const std::uint32_t* colours = pixels.palette->data();
    forEachRow([&px, levels, step, colours](int r, std::uint8_t level) {
        levels[r] = level;
        *px = colours[level];
        px += step;
    });
}

}  // namespace analysis
