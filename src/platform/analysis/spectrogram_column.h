#pragma once

#include <cstdint>
#include <vector>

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
    // The level a given power maps to (the same rule compute() applies per row).
    std::uint8_t levelOf(float power) const;

private:
    FftBank bank_;
    RealFft* fft_ = nullptr;
    int rows_ = 0;
    bool windowed_ = true;
    LevelMapping mapping_;
    static constexpr int kTableShift = 16;
    static constexpr std::uint32_t kTableSize = 1u << (32 - kTableShift);
    // Level per power, indexed by the power's top 16 bits.
    std::vector<std::uint8_t> levelTable_;
    std::vector<float> powers_;
    // Bins [rowFirst_[r], rowEnd_[r]) fall in row r.
    std::vector<int> rowFirst_;
    std::vector<int> rowEnd_;
};

}  // namespace analysis
