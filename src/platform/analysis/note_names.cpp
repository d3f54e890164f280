/*
 * Names the equal-tempered note nearest a frequency by converting it to a fractional MIDI number,
 * rounding it, and returning the name with the cents offset.
 */
#include "platform/analysis/note_names.h"

#include <array>
#include <cmath>

namespace analysis {

std::optional<NoteName> noteOf(double hz) {
    // The negated comparison also rejects NaN.
    if (!(hz > 0.0) || !std::isfinite(hz)) return std::nullopt;
    const double midi = 69.0 + 12.0 * std::log2(hz / 440.0);
    // A tie between two notes goes to the lower one, so the cents stay within -49..+50.
    const double nearest = std::ceil(midi - 0.5);
    if (nearest < kLowestNamedNote || nearest > kHighestNamedNote) return std::nullopt;
    const int note = static_cast<int>(nearest);
    static constexpr std::array<const char*, 12> kNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                           "F#", "G",  "G#", "A",  "A#", "B"};
    NoteName n;
    n.name =
        std::string(kNames[static_cast<std::size_t>(note % 12)]) + std::to_string(note / 12 - 1);
    // 445 Hz gives a midi value of about 69.196, so A4 at +20 cents.
    n.cents = static_cast<int>(std::lround((midi - nearest) * 100.0));
    return n;
}

}  // namespace analysis
