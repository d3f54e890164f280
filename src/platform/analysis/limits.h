#pragma once

// Bounds of the analysis settings. A value outside them is brought to the nearest one in
// force, so a display never runs with a length or scale it cannot draw.
namespace analysis {

// The rate a chain runs at before any sound has set one: the displays' axes, the live capture
// and the file reader all start from it.
constexpr int kDefaultSampleRate = 22050;

constexpr int kMinFftLength = 8;
constexpr int kMaxFftLength = 16384;
constexpr int kMinAmplitudeScale = 0;
constexpr int kMaxAmplitudeScale = 1000;
constexpr int kMinSensitivity = -90;
constexpr int kMaxSensitivity = -20;
constexpr int kPaletteCount = 8;

// The power of two in 8..16384 nearest to `length`; a tie goes to the larger one.
constexpr int clampFftLength(int length) {
    if (length <= kMinFftLength) return kMinFftLength;
    if (length >= kMaxFftLength) return kMaxFftLength;
    int lower = kMinFftLength;
    while (lower * 2 <= length) lower *= 2;
    const int upper = lower * 2;
    return (length - lower < upper - length) ? lower : upper;
}

constexpr int clampInt(int value, int lo, int hi) {
    return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace analysis
