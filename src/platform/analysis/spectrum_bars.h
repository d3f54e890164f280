#pragma once

#include <span>
#include <vector>

#include "platform/analysis/real_fft.h"

namespace analysis {

// Bar heights of a running spectrum. Each block of fftLength() samples gives one spectrum;
// a bar steps up at once to a louder level and falls back at a rate set by the decay.
class SpectrumBars {
public:
    SpectrumBars();

    void setFftLength(int length);
    int fftLength() const { return fft_->length(); }
    void setGainDb(int dB) { gainDb_ = dB; }
    // Decay d: a bar falls the whole height in d/20 s of signal; 0 drops it at once.
    void setDecay(int decay) { decay_ = decay; }
    // dB per division; the bars span kDivisions of them below 0 dB (plus the gain).
    void setVerticalScale(int dBPerDivision) { dBPerDivision_ = dBPerDivision; }
    static constexpr int kDivisions = 4;

    // One bar per bin above DC, lowest first, each 0 (floor) to 1 (top).
    std::span<const float> levels() const { return levels_; }
    void process(std::span<const float> samples, int rate);
    void reset();

private:
    float levelOfPower(float power) const;

    FftBank bank_;
    RealFft* fft_ = nullptr;
    int gainDb_ = 3;
    int decay_ = 8;
    int dBPerDivision_ = 20;
    std::vector<float> block_;
    int blockFill_ = 0;
    std::vector<float> powers_;
    std::vector<float> fresh_;
    std::vector<float> levels_;
};

}  // namespace analysis
