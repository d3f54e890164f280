#include "uniform_random.h"

#include <chrono>

UniformRandom::UniformRandom() : engine_(kFixedSeed) {}

double UniformRandom::next() {
    // The top 53 bits fill a double's mantissa exactly, so the result can never round up to 1
    // (std::generate_canonical can on some library versions).
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

void UniformRandom::reseedFromClock() {
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto w = static_cast<std::uint64_t>(wall);
    const auto s = static_cast<std::uint64_t>(steady);
    // seed_seq keeps 32 bits per value, so both clocks go in as two halves each.
    std::seed_seq seq{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(w >> 32),
                      static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s >> 32)};
    engine_.seed(seq);
}
