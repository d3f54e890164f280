#pragma once

#include <optional>
#include <string>

namespace analysis {

// The equal-tempered note nearest a frequency, tuned to A4 = 440 Hz, and how far the
// frequency lies from it in cents (-50 to +50; exactly between two notes reads as the
// lower one, +50).
struct NoteName {
    std::string name;  // "A4", "C#3"
    int cents = 0;
};

// The lowest and highest notes named: C0 (about 16.35 Hz) to B8 (about 7902 Hz), the range
// in which music is written. Outside it, and for no frequency at all, there is no name.
constexpr int kLowestNamedNote = 12;    // MIDI number of C0
constexpr int kHighestNamedNote = 119;  // MIDI number of B8

std::optional<NoteName> noteOf(double hz);

}  // namespace analysis
