#pragma once

#include <cstdint>
#include <random>

#include "random_source.h"

// Starts from the same fixed state at every run, so the same clicks give the same sounds after
// a restart, until something reseeds it from the clock.
class UniformRandom : public RandomSource {
public:
    static constexpr std::uint64_t kFixedSeed = 0x50e1a6011ULL;

    UniformRandom();
    double next() override;
    void reseedFromClock() override;

private:
    std::mt19937_64 engine_;
};
