#pragma once

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <numbers>
#include <span>
#include <vector>

// A rising exponential chirp from f0 to f1 over sweepSeconds (and on beyond), with its third
// harmonic, a faint noise floor and a click every half second; `seconds` long. Deterministic to
// the bit, so pictures drawn from it can be compared by checksum.
inline std::vector<float> chirpWithClicks(int rate, double seconds, double f0, double f1,
                                          double sweepSeconds) {
    std::vector<float> s(static_cast<std::size_t>(rate * seconds), 0.0f);
    double phase = 0.0;
    unsigned noise = 12345;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = f0 * std::pow(f1 / f0, t / sweepSeconds);
        phase += 2.0 * std::numbers::pi * f / rate;
        noise = noise * 1664525u + 1013904223u;
        const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.002;
        const bool click = (i % static_cast<std::size_t>(rate / 2)) < 3;
        s[i] = static_cast<float>(0.5 * std::sin(phase) + 0.1 * std::sin(3 * phase) + n +
                                  (click ? 0.6 : 0.0));
    }
    return s;
}

// Feeds `s` to a display in the pieces a display pump hands over at sixty ticks a second.
template <typename Display>
void pump(Display& d, const std::vector<float>& s, int rate) {
    const std::size_t tick = static_cast<std::size_t>(rate) / 60;
    for (std::size_t i = 0; i < s.size(); i += tick)
        d.feed(std::span<const float>(s).subspan(i, std::min(tick, s.size() - i)), rate);
}
