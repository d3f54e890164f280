#pragma once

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

// One spectrogram column: window, transform, power per pixel row (the loudest bin in the
// row, so a narrow peak never falls between rows), and the level of each row or its colour.
//
// Powers are kept as their keys (powerKey()), and a key's level and colour are each one
// table look-up, so a column of colours is written without levels ever being formed.
class SpectrogramColumn {
public:
    SpectrogramColumn();

    // Length must be a power of two; rows is the plot height in pixels.
    void configure(int fftLength, int rows);
    void setMapping(const LevelMapping& mapping);
    // The colours compute() writes: palette[level]. All zero until the first call.
    void setPalette(const Palette& palette);
    // Off gives a rectangular window: cheaper, with more leakage around peaks.
    void setWindowed(bool on) { windowed_ = on; }

    int fftLength() const { return fft_ ? fft_->length() : 0; }
    int rows() const { return rows_; }

    // Levels of fftLength() samples, one per row from the lowest frequency up.
    void compute(const float* samples, std::uint8_t* levels);
    // The colour of each row's level, written to `pixels`; no levels are stored.
    void compute(const float* samples, const ColumnPixels& pixels);
    // A column in two steps, for when its right-hand neighbour is next. computeKeys()
    // transforms the samples and keeps the result, as the last column computed. Then either
    // writeLast() writes it alone, in the colours in force at the time, or computeRightOf()
    // computes the neighbour and writes the two together: the kept column at `left`, the
    // new one in the pixels just right of it.
    //
    // Each row of a column is a store to a cache line of its own, and stores to different
    // lines commit at about one a cycle: that is most of what writing a column costs. Two
    // neighbours take one eight-byte store a row, the cost of one.
    void computeKeys(const float* samples);
    void writeLast(const ColumnPixels& pixels) const;
    void computeRightOf(const float* samples, const ColumnPixels& left);
    // The levels of the last column computed, as compute() would have given them, one per
    // row. They stay what they were when a later setMapping() or configure() changes how
    // keys become levels; with no column yet, or `rows` other than that column's, all zero.
    void lastLevels(std::uint8_t* levels, int rows) const;
    // The level a given power maps to (the same rule compute() applies per row). Powers past
    // the finite range (infinity, NaN) read as the loudest level.
    std::uint8_t levelOf(float power) const { return levelByKey_[powerKey(power)]; }

private:
    // Each row's cell from `source` into `bottom`, a row every `step` cells.
    template <typename Source>
    void writeRows(const Source& source, typename Source::Out* bottom, std::ptrdiff_t step) const;
    // Turns the last column's keys into levels under the mapping and layout about to be
    // replaced, so that lastLevels() still gives what that column showed.
    void keepLastLevels();
    void buildColours();

    FftBank bank_;
    RealFft* fft_ = nullptr;
    int rows_ = 0;
    bool windowed_ = true;
    // A level for every key there is (64 KiB, of which a column touches a few lines), so
    // that the per-row look-up needs no subtraction and clamping: that took as long as the
    // rest of a row.
    std::vector<std::uint8_t> levelByKey_;
    // palette_[levelByKey_[key]] for every key (256 KiB, again only a few lines touched):
    // a plain column goes from key to pixel in one look-up.
    Palette palette_{};
    std::vector<std::uint32_t> colourByKey_;
    // The most bins any row holds. Where that is one or two, a row is read without a search
    // loop (its first and last bin): rows of one and two bins alternate at 512, and the
    // loop's missed branch predictions cost more than the rest of the row.
    int binsPerRow_ = 1;
    std::vector<std::uint16_t> keys_;
    // The column before the last, while computeRightOf() writes the two.
    std::vector<std::uint16_t> leftKeys_;
    // What lastLevels() reads: nothing, keys_ under the present mapping and layout, or
    // lastLevels_ kept from before they changed.
    enum class Last { None, Keys, Levels };
    Last last_ = Last::None;
    std::vector<std::uint8_t> lastLevels_;
    // Bins [rowFirst_[r], rowEnd_[r]) fall in row r.
    std::vector<int> rowFirst_;
    std::vector<int> rowEnd_;
    // How the rows take the bins, for the pass that costs the fewest loads per row.
    enum class Layout {
        ByRow,               // any: each row from rowFirst_ and rowEnd_
        BinsOfOneOrTwoRows,  // every row one bin, the bins in order: binFirstRow_
        RowsOfOneOrTwoBins,  // every bin in one row, in order: each row starts where the
                             // row before it ends
    };
    Layout layout_ = Layout::ByRow;
    std::vector<int> binFirstRow_;
};

}  // namespace analysis
