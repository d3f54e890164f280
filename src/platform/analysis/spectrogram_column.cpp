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
    // Whether the rows take the bins in order from the first to the last, none left out,
    // and whether no bin is shared by two rows.
    bool ordered = rowFirst_.front() == 0 && rowEnd_.back() == bins;
    bool eachBinOnce = true;
    for (int r = 1; r < rows_; ++r) {
        const int previousFirst = rowFirst_[static_cast<std::size_t>(r - 1)];
        const int previousEnd = rowEnd_[static_cast<std::size_t>(r - 1)];
        const int f = rowFirst_[static_cast<std::size_t>(r)];
        ordered = ordered && (f == previousEnd || (f == previousFirst && binsPerRow_ == 1));
        eachBinOnce = eachBinOnce && f == previousEnd;
    }
    binFirstRow_.clear();
    rowBounds_.clear();
    layout_ = Layout::ByRow;
    if (ordered && binsPerRow_ == 1) {
        // Bin b shows rows [binFirstRow_[b], binFirstRow_[b + 1]).
        binFirstRow_.assign(static_cast<std::size_t>(bins) + 1, rows_);
        int most = 0;
        for (int r = rows_ - 1; r >= 0; --r) {
            const auto b = static_cast<std::size_t>(rowFirst_[static_cast<std::size_t>(r)]);
            binFirstRow_[b] = r;
            most = std::max(most, binFirstRow_[b + 1] - r);
        }
        if (most <= 2) layout_ = Layout::BinsOfOneOrTwoRows;
    } else if (ordered && eachBinOnce && binsPerRow_ == 2) {
        rowBounds_.assign(rowFirst_.begin(), rowFirst_.end());
        rowBounds_.push_back(bins);
        layout_ = Layout::RowsOfOneOrTwoBins;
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

template <bool kPixels>
void SpectrogramColumn::writeRows(std::uint8_t* levels, const ColumnPixels& pixels) const {
    // Locals, not members: a byte store may alias anything, so the compiler would reload
    // every member after each level written.
    const float* p = powers_.data();
    const std::uint8_t* table = levelByKey_.data();
    const auto level = [table](float power) {
        return table[std::bit_cast<std::uint32_t>(power) >> kTableShift];
    };
    std::uint32_t* px = pixels.bottom;
    const std::ptrdiff_t step = pixels.step;
    const std::uint32_t* colours = kPixels ? pixels.palette->data() : nullptr;
    const int rows = rows_;
    // Rows cost their loads and stores: each layout below reads no more per row than it must.
    if (layout_ == Layout::BinsOfOneOrTwoRows) {
        // Bin by bin, each level and colour looked up once for its one or two rows.
        const int* start = binFirstRow_.data();
        const int last = static_cast<int>(binFirstRow_.size()) - 2;
        std::uint32_t* above = px + step;
        for (int b = 0; b < last; ++b) {
            const std::uint8_t l = level(p[b]);
            const int r = start[b];
            // Two rows are written whether the bin has one or two: a branch on it would be
            // missed as often as not, and the next bin writes over the spare row.
            levels[r] = l;
            levels[r + 1] = l;
            if constexpr (kPixels) {
                const std::uint32_t colour = colours[l];
                const std::ptrdiff_t at = r * step;
                px[at] = colour;
                above[at] = colour;
            }
        }
        // The last bin writes exactly its rows: there is no row beyond to spare.
        const std::uint8_t l = level(p[last]);
        for (int r = start[last]; r < start[last + 1]; ++r) {
            levels[r] = l;
            if constexpr (kPixels) px[r * step] = colours[l];
        }
        return;
    }
    if (layout_ == Layout::RowsOfOneOrTwoBins) {
        // Row r holds bins [bound[r], bound[r + 1]): its first and last bin, without a loop
        // (rows of one and two bins alternate, and a loop's branch would be missed).
        const int* bound = rowBounds_.data();
        int first = bound[0];
        for (int r = 0; r < rows; ++r) {
            const int end = bound[r + 1];
            const std::uint8_t l = level(std::max(p[first], p[end - 1]));
            levels[r] = l;
            if constexpr (kPixels) {
                *px = colours[l];
                px += step;
            }
            first = end;
        }
        return;
    }
    const int* first = rowFirst_.data();
    const int* end = rowEnd_.data();
    const auto put = [&](int r, std::uint8_t l) {
        levels[r] = l;
        if constexpr (kPixels) {
            *px = colours[l];
            px += step;
        }
    };
    if (binsPerRow_ == 1) {
        for (int r = 0; r < rows; ++r) put(r, level(p[first[r]]));
        return;
    }
    if (binsPerRow_ == 2) {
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
    writeRows<false>(levels, {});
}

void SpectrogramColumn::compute(const float* samples, std::uint8_t* levels,
                                const ColumnPixels& pixels) {
    fft_->powers(samples, powers_.data(), windowed_);
    writeRows<true>(levels, pixels);
}

}  // namespace analysis
