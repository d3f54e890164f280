/*
 * strongestTone() takes the loudest bin of a power spectrum above bin 1, rejects it when it is
 * under an absolute floor or not far enough above the median bin, and refines its frequency from
 * its two neighbours. ToneFinder collects samples into blocks of about a tenth of a second, as
 * clampFftLength() sets it, and judges each full block with strongestTone(), keeping the newest
 * result in last_. A change of rate resizes the block and drops any part of one.
 */
#include "platform/analysis/strongest_tone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/analysis/limits.h"

namespace analysis {

std::optional<Tone> strongestTone(std::span<const float> powers, int fftLength, int rate) {
    // DC and the bin beside it carry offsets and hum, never a tone worth naming.
    if (powers.size() < 4 || fftLength <= 0 || rate <= 0) return std::nullopt;
    const std::size_t first = 2;
    const std::size_t last = powers.size() - 1;
    std::size_t peak = first;
    for (std::size_t b = first; b < last; ++b)
        if (powers[b] > powers[peak]) peak = b;
    const double peakDb = powerToDb(powers[peak]);
    if (peakDb < kToneFloorDb) return std::nullopt;
    // The median is over every bin from 2 up, the last one included.
    std::vector<float> sorted(powers.begin() + static_cast<std::ptrdiff_t>(first), powers.end());
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const double prominence = peakDb - powerToDb(*middle);
    if (prominence < kToneProminenceDb) return std::nullopt;
    const double a = powerToDb(powers[peak - 1]);
    const double c = powerToDb(powers[peak + 1]);
    // A parabola through the three dB values; its vertex gives the offset. With a = -10, peak 0
    // and c = -20, curve is -30 and offset is 0.5 * 10 / -30 ≈ -0.17 bin. A flat or upturned curve
    // leaves the offset at 0.
    const double curve = a - 2.0 * peakDb + c;
    const double offset = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    // At 48000 Hz with 4096 points a bin is about 11.72 Hz.
    const double binHz = static_cast<double>(rate) / fftLength;
    return Tone{(static_cast<double>(peak) + offset) * binHz, prominence};
}

int ToneFinder::blockLength(int rate) {
    // Rates below 1 count as 1.
    return clampFftLength(std::max(1, rate) / 10);
}

void ToneFinder::reset() {
    filled_ = 0;
    last_.reset();
}

bool ToneFinder::feed(std::span<const float> samples, int rate) {
    if (rate <= 0) return false;
    if (rate != rate_) {
        rate_ = rate;
        const int n = blockLength(rate);
        block_.assign(static_cast<std::size_t>(n), 0.0f);
        powers_.assign(static_cast<std::size_t>(n / 2 + 1), 0.0f);
        filled_ = 0;
    }
    const int n = static_cast<int>(block_.size());
    // Only the last whole block of a long feed can still be seen.
    if (samples.size() > block_.size()) {
        samples = samples.last(block_.size());
        filled_ = 0;
    }
    bool judged = false;
    while (!samples.empty()) {
        const std::size_t take = std::min(samples.size(), static_cast<std::size_t>(n - filled_));
        std::memcpy(block_.data() + filled_, samples.data(), take * sizeof(float));
        filled_ += static_cast<int>(take);
        samples = samples.subspan(take);
        if (filled_ == n) {
            // The bank plans each length once, so a rate switching back and forth does not plan
            // again.
            bank_.get(n).powers(block_.data(), powers_.data(), true);
            last_ = strongestTone(powers_, n, rate);
            filled_ = 0;
            judged = true;
        }
    }
    // True when at least one block was judged; last_ then holds the newest block's result, which
    // may be empty.
    return judged;
}

}  // namespace analysis
