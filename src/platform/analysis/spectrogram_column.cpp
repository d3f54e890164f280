#include "platform/analysis/spectrogram_column.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/analysis/limits.h"

namespace analysis {

SpectrogramColumn::SpectrogramColumn() {
    configure(512, 1);
    setMapping(LevelMapping{});
}

void SpectrogramColumn::configure(int fftLength, int rows) {
    keepLastLevels();
    fft_ = &bank_.get(clampFftLength(fftLength));
    rows_ = std::max(1, rows);
    const int bins = fft_->bins();
    const int half = bins - 1;
    keys_.assign(static_cast<std::size_t>(bins), 0);
    leftKeys_.assign(static_cast<std::size_t>(bins), 0);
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
        layout_ = Layout::RowsOfOneOrTwoBins;
    }
}

void SpectrogramColumn::setMapping(const LevelMapping& mapping) {
    keepLastLevels();
    const int scale = clampInt(mapping.amplitudeScale, kMinAmplitudeScale, kMaxAmplitudeScale);
    const int sens = clampInt(mapping.sensitivity, kMinSensitivity, kMaxSensitivity);
    const double gate = std::pow(10.0, sens / 10.0);
    // level = (dB + gain - sens) * 255 / -sens on the log scale.
    const double slope = 255.0 / -sens;
    const double gainDb = scale > 0 ? 20.0 * std::log10(scale / 30.0) : 0.0;
    // The level of a key's bucket is the level at its middle power.
    const auto bucketLevel = [&](std::uint32_t key) {
        const std::uint32_t low = key << 16;
        const std::uint32_t high = low | 0xffffu;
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
    // falls as the key rises, so only the keys between the last that reads 0 and the first
    // that reads the top level need working out. Every key above the finite ones (infinity,
    // NaN) reads the top level too.
    constexpr std::uint32_t kLastFinite = 0x7f7fu;
    std::uint32_t first = 0;
    while (first < kLastFinite && bucketLevel(first) == 0) ++first;
    std::uint32_t last = first;
    while (last < kLastFinite && bucketLevel(last) < 255) ++last;
    const std::uint8_t top = bucketLevel(last);
    levelByKey_.resize(std::size_t{1} << 16);
    for (std::uint32_t key = 0; key < (1u << 16); ++key)
        levelByKey_[key] = key < first ? 0 : key < last ? bucketLevel(key) : top;
    buildColours();
}

void SpectrogramColumn::setPalette(const Palette& palette) {
    palette_ = palette;
    buildColours();
}

void SpectrogramColumn::buildColours() {
    colourByKey_.resize(levelByKey_.size());
    for (std::size_t key = 0; key < levelByKey_.size(); ++key)
        colourByKey_[key] = palette_[levelByKey_[key]];
}

namespace {

// A row's cell from one column's keys: byKey of the loudest key among the row's bins.
template <typename Cell>
struct OneColumn {
    using Out = Cell;
    const Cell* byKey;
    const std::uint16_t* key;
    Cell of(int b) const { return byKey[key[b]]; }
    Cell ofTwo(int a, int b) const { return byKey[std::max(key[a], key[b])]; }
    Cell ofRange(int first, int end) const {
        std::uint16_t loudest = key[first];
        for (int b = first + 1; b < end; ++b) loudest = std::max(loudest, key[b]);
        return byKey[loudest];
    }
    static void put(Cell* at, Cell cell) { *at = cell; }
};

// Two neighbouring columns' colours in one eight-byte cell, the left one at the lower
// address (which need not be aligned to eight: a misaligned store costs extra only where it
// crosses a cache line).
struct TwoColumns {
    using Out = std::uint32_t;
    OneColumn<std::uint32_t> left;
    OneColumn<std::uint32_t> right;
    static std::uint64_t pair(std::uint32_t l, std::uint32_t r) {
        return l | (static_cast<std::uint64_t>(r) << 32);
    }
    std::uint64_t of(int b) const { return pair(left.of(b), right.of(b)); }
    std::uint64_t ofTwo(int a, int b) const { return pair(left.ofTwo(a, b), right.ofTwo(a, b)); }
    std::uint64_t ofRange(int first, int end) const {
        return pair(left.ofRange(first, end), right.ofRange(first, end));
    }
    static void put(std::uint32_t* at, std::uint64_t cells) {
        std::memcpy(at, &cells, sizeof cells);
    }
};

}  // namespace

template <typename Source>
void SpectrogramColumn::writeRows(const Source& source, typename Source::Out* bottom,
                                  std::ptrdiff_t step) const {
    using Out = typename Source::Out;
    // Locals, not members (the sources hold their own): a byte store may alias anything, so
    // the compiler would reload every member after each level written.
    const int rows = rows_;
    // Rows cost their loads and stores: each layout below reads no more per row than it must.
    if (layout_ == Layout::BinsOfOneOrTwoRows) {
        // Bin by bin, each looked up once for its one or two rows.
        const int* start = binFirstRow_.data();
        const int last = static_cast<int>(binFirstRow_.size()) - 2;
        Out* above = bottom + step;
        for (int b = 0; b < last; ++b) {
            const auto cell = source.of(b);
            const std::ptrdiff_t at = start[b] * step;
            // Two rows are written whether the bin has one or two: a branch on it would be
            // missed as often as not, and the next bin writes over the spare row.
            Source::put(bottom + at, cell);
            Source::put(above + at, cell);
        }
        // The last bin writes exactly its rows: there is no row beyond to spare.
        const auto cell = source.of(last);
        for (int r = start[last]; r < start[last + 1]; ++r) Source::put(bottom + r * step, cell);
        return;
    }
    Out* out = bottom;
    const int* first = rowFirst_.data();
    const int* end = rowEnd_.data();
    if (layout_ == Layout::RowsOfOneOrTwoBins) {
        // Its first and last bin, without a loop (rows of one and two bins alternate, and a
        // loop's branch would be missed); a row starts where the one before ended, so only
        // the ends are read.
        int start = first[0];
        for (int r = 0; r < rows; ++r, out += step) {
            const int e = end[r];  // read once: the cell stored may alias it
            Source::put(out, source.ofTwo(start, e - 1));
            start = e;
        }
        return;
    }
    if (binsPerRow_ == 1) {
        for (int r = 0; r < rows; ++r, out += step) Source::put(out, source.of(first[r]));
        return;
    }
    if (binsPerRow_ == 2) {
        for (int r = 0; r < rows; ++r, out += step)
            Source::put(out, source.ofTwo(first[r], end[r] - 1));
        return;
    }
    for (int r = 0; r < rows; ++r, out += step) Source::put(out, source.ofRange(first[r], end[r]));
}

void SpectrogramColumn::compute(const float* samples, std::uint8_t* levels) {
    computeKeys(samples);
    writeRows(OneColumn<std::uint8_t>{levelByKey_.data(), keys_.data()}, levels, 1);
}

void SpectrogramColumn::compute(const float* samples, const ColumnPixels& pixels) {
    computeKeys(samples);
    writeLast(pixels);
}

void SpectrogramColumn::computeKeys(const float* samples) {
    fft_->powerKeys(samples, keys_.data(), windowed_);
    last_ = Last::Keys;
}

void SpectrogramColumn::writeLast(const ColumnPixels& pixels) const {
    writeRows(OneColumn<std::uint32_t>{colourByKey_.data(), keys_.data()}, pixels.bottom,
              pixels.step);
}

void SpectrogramColumn::computeRightOf(const float* samples, const ColumnPixels& left) {
    keys_.swap(leftKeys_);
    computeKeys(samples);
    const std::uint32_t* colours = colourByKey_.data();
    writeRows(TwoColumns{{colours, leftKeys_.data()}, {colours, keys_.data()}}, left.bottom,
              left.step);
}

void SpectrogramColumn::keepLastLevels() {
    if (last_ != Last::Keys) return;
    lastLevels_.resize(static_cast<std::size_t>(rows_));
    writeRows(OneColumn<std::uint8_t>{levelByKey_.data(), keys_.data()}, lastLevels_.data(), 1);
    last_ = Last::Levels;
}

void SpectrogramColumn::lastLevels(std::uint8_t* levels, int rows) const {
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    if (last_ == Last::Keys && rows == rows_) {
        writeRows(OneColumn<std::uint8_t>{levelByKey_.data(), keys_.data()}, levels, 1);
    } else if (last_ == Last::Levels && lastLevels_.size() == count) {
        std::copy(lastLevels_.begin(), lastLevels_.end(), levels);
    } else {
        std::fill_n(levels, count, std::uint8_t{0});
    }
}

}  // namespace analysis
