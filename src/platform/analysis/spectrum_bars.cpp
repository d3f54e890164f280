/*
 * Turns a stream of samples into spectrum bar heights. process() gathers samples into block_
 * across calls, with blockFill_ carrying a part-filled block over, transforms each full block, and
 * keeps in fresh_ the loudest level each bin above DC reached in this call; levels_ then fall by
 * the decay and are lifted to fresh_. setFftLength() resizes every buffer to the new length and
 * drops any part block; reset() clears the bars and the part block but keeps the length.
 */
#include "platform/analysis/spectrum_bars.h"

#include <algorithm>
#include <cstring>

#include "platform/analysis/limits.h"

namespace analysis {

SpectrumBars::SpectrumBars() {
    setFftLength(256);
}

void SpectrumBars::setFftLength(int length) {
    fft_ = &bank_.get(clampFftLength(length));
    const auto n = static_cast<std::size_t>(fft_->length());
    block_.assign(n, 0.0f);
    powers_.assign(n / 2 + 1, 0.0f);
    fresh_.assign(n / 2, 0.0f);
    levels_.assign(n / 2, 0.0f);
    blockFill_ = 0;
}

void SpectrumBars::reset() {
    std::fill(levels_.begin(), levels_.end(), 0.0f);
    blockFill_ = 0;
}

float SpectrumBars::levelOfPower(float power) const {
    // dB maps linearly onto 0..1 over range: with 20 dB per division range is 80, so a power at
    // -40 dB with gain 3 reads (-37 + 80) / 80 ≈ 0.54. A scale below 1 counts as 1.
    const float range = static_cast<float>(std::max(1, dBPerDivision_) * kDivisions);
    const float dB = powerToDb(power) + static_cast<float>(gainDb_);
    return std::clamp((dB + range) / range, 0.0f, 1.0f);
}

void SpectrumBars::process(std::span<const float> samples, int rate) {
    if (samples.empty()) return;
    const int n = fft_->length();
    // Only the blocks that end within the last few are worth transforming; the bars show
    // the loudest of them anyway.
    const std::size_t keep = static_cast<std::size_t>(n) * 8;
    std::span<const float> rest = samples;
    if (rest.size() > keep) {
        // Trimmed samples no longer follow on from the part block of the last call, so that block
        // is dropped.
        rest = rest.last(keep);
        blockFill_ = 0;
    }
    std::fill(fresh_.begin(), fresh_.end(), 0.0f);
    bool any = false;
    while (!rest.empty()) {
        const std::size_t take = std::min(rest.size(), static_cast<std::size_t>(n - blockFill_));
        std::memcpy(block_.data() + blockFill_, rest.data(), take * sizeof(float));
        blockFill_ += static_cast<int>(take);
        rest = rest.subspan(take);
        if (blockFill_ == n) {
            fft_->powers(block_.data(), powers_.data(), true);
            // powers_[0] is DC, so bar b reads bin b + 1, the last bar being the bin at n / 2.
            for (std::size_t b = 0; b < fresh_.size(); ++b)
                fresh_[b] = std::max(fresh_[b], levelOfPower(powers_[b + 1]));
            blockFill_ = 0;
            any = true;
        }
    }
    // The fall comes from how long this call's samples last, at 22050 Hz when the rate is unknown:
    // 2205 samples at 22050 Hz are 0.1 s, and with decay 8 the fall is 0.1 * 20 / 8 = 0.25 of the
    // height. Decay is capped at 100000.
    const double seconds = static_cast<double>(samples.size()) / (rate > 0 ? rate : 22050);
    const float fall =
        decay_ <= 0 ? 1.0f : static_cast<float>(seconds * 20.0 / std::min(decay_, 100000));
    for (std::size_t b = 0; b < levels_.size(); ++b) {
        const float fallen = std::max(0.0f, levels_[b] - fall);
        // With no full block this call, bars only fall.
        levels_[b] = any ? std::max(fresh_[b], fallen) : fallen;
    }
}

}  // namespace analysis
