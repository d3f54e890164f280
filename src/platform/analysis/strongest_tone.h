#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/analysis/real_fft.h"

namespace analysis {

// A tone that stands out of a spectrum: its frequency, between bins, and how far its peak
// rises above the spectrum's median power.
struct Tone {
    double hz = 0.0;
    double prominenceDb = 0.0;
};

// The rule that names a tone: the loudest bin above DC must rise this far above the median
// power of all bins, and be loud enough to be heard at all. Noise, whose loudest bin stands
// some 8 to 12 dB above its median, names nothing.
constexpr double kToneProminenceDb = 20.0;
constexpr double kToneFloorDb = -80.0;

// The strongest tone in powers of bins 0..fftLength/2 (a windowed transform at `rate`), its
// frequency refined by a parabola through the log powers of the peak bin and its neighbours.
std::optional<Tone> strongestTone(std::span<const float> powers, int fftLength, int rate);

// Runs the rule over a signal as it arrives: blocks of about a tenth of a second (the
// length follows the rate, so the bins stay about 10 Hz wide), each a new answer.
class ToneFinder {
public:
    // Feeds samples at `rate`; returns whether at least one block was judged.
    bool feed(std::span<const float> samples, int rate);
    // The answer of the last block judged.
    const std::optional<Tone>& last() const { return last_; }
    void reset();

    static int blockLength(int rate);

private:
    FftBank bank_;
    int rate_ = 0;
    std::vector<float> block_;
    int filled_ = 0;
    std::vector<float> powers_;
    std::optional<Tone> last_;
};

}  // namespace analysis
