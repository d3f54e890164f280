#pragma once

// The one shared uniform generator of the sound board, behind an interface so that tests can
// pin every draw.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value r with 0 <= r < 1.
    virtual double next() = 0;
    virtual void reseedFromClock() = 0;
};
