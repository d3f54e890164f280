#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/analysis/palette.h"
#include "platform/analysis/real_fft.h"

namespace analysis {

// How a column's magnitudes become palette levels 0..255.
struct LevelMapping {
    // Linear: magnitude times the scale reaches the top level at 1/scale of full scale.
    // Logarithmic: the scale is a gain of 20*log10(scale/30) dB, so 30 leaves levels alone.
    int amplitudeScale = 30;
    // Nothing below this many dB is drawn; on the log scale it is the bottom level.
    int sensitivity = -90;
    bool logAmplitude = false;
};

// Where a column's colours go: row 0 (the lowest frequency) at `bottom`, each row above it
// `step` pixels further on (negative when the rows run up an image).
struct ColumnPixels {
    std::uint32_t* bottom = nullptr;
    std::ptrdiff_t step = 0;
    const Palette* palette = nullptr;
};

// One spectrogram column: window, transform, power per pixel row (the loudest bin in the
// row, so a narrow peak never falls between rows), and the level of each row.
class SpectrogramColumn {
public:
    SpectrogramColumn();

    // Length must be a power of two; rows is the plot height in pixels.
    void configure(int fftLength, int rows);
    void setMapping(const LevelMapping& mapping);
    // Off gives a rectangular window: cheaper, with more leakage around peaks.
    void setWindowed(bool on) { windowed_ = on; }

    int fftLength() const { return fft_ ? fft_->length() : 0; }
    int rows() const { return rows_; }

    // Levels of fftLength() samples, one per row from the lowest frequency up.
    void compute(const float* samples, std::uint8_t* levels);
    // The same levels, and the palette colour of each written to `pixels` in the same pass:
    // a row's level is still in a register when its colour is looked up.
    void compute(const float* samples, std::uint8_t* levels, const ColumnPixels& pixels);
    // The level a given power maps to (the same rule compute() applies per row). Powers past
    // the finite range (infinity, NaN) read as the loudest level.
    std::uint8_t levelOf(float power) const {
        return levelTable_[static_cast<std::size_t>(tableIndex(power))];
    }

private:
    // Levels of powers_ into `levels`, and with kPixels their colours into `pixels`.
    template <bool kPixels>
    void writeRows(std::uint8_t* levels, const ColumnPixels& pixels) const;

    FftBank bank_;
    RealFft* fft_ = nullptr;
    int rows_ = 0;
    bool windowed_ = true;
    LevelMapping mapping_;
    // Powers are bucketed by their top 16 bits (sign, exponent, 7 mantissa bits: 0.034 dB, a
    // tenth of a level). The table keeps only the buckets between the last one that reads 0
    // and the first that reads 255, a few kilobytes that stay in the L1 cache; a key below
    // or above that span is clamped to its ends, where the level no longer changes.
    static constexpr int kTableShift = 16;
    int tableIndex(float power) const {
        const int key = std::bit_cast<std::int32_t>(power) >> kTableShift;  // < 0 when negative
        return std::clamp(key - tableBase_, 0, tableLast_);
    }
    std::vector<std::uint8_t> levelTable_;
    int tableBase_ = 0;
    int tableLast_ = 0;
    // The same levels for every key there is (64 KiB, of which a column touches a few
    // lines), so that the per-row look-up needs no subtraction and clamping: that took as
    // long as the rest of a row.
    std::vector<std::uint8_t> levelByKey_;
    // The most bins any row holds. Where that is one or two, a row is read without a search
    // loop (its first and last bin): rows of one and two bins alternate at 512, and the
    // loop's missed branch predictions cost more than the rest of the row.
    int binsPerRow_ = 1;
    std::vector<float> powers_;
    // Bins [rowFirst_[r], rowEnd_[r]) fall in row r.
    std::vector<int> rowFirst_;
    std::vector<int> rowEnd_;
    // How the rows take the bins, for the pass that costs the fewest loads per row.
    enum class Layout {
        ByRow,               // any: each row from rowFirst_ and rowEnd_
        BinsOfOneOrTwoRows,  // every row one bin, the bins in order: binFirstRow_
        RowsOfOneOrTwoBins,  // every bin in one row, in order: row r holds rowBounds_[r..r+1)
    };
    Layout layout_ = Layout::ByRow;
    std::vector<int> binFirstRow_;
    std::vector<int> rowBounds_;
};

}  // namespace analysis
