#include "platform/analysis/palette.h"

#include <algorithm>
#include <cmath>

#include "platform/analysis/limits.h"

namespace analysis {

namespace {

int toByte(double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

Palette fromFunction(auto colourAt) {
    Palette p{};
    for (int k = 0; k < 256; ++k) {
        const auto [r, g, b] = colourAt(k);
        p[static_cast<std::size_t>(k)] = rgb(toByte(r), toByte(g), toByte(b));
    }
    return p;
}

struct Rgb {
    double r, g, b;
};

// Hue around the circle from red back to just short of red, full saturation and value.
Rgb hsv(int k) {
    const double h = k / 256.0 * 6.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    switch (sector) {
        case 0:
            return {1, f, 0};
        case 1:
            return {1 - f, 1, 0};
        case 2:
            return {0, 1, f};
        case 3:
            return {0, 1 - f, 1};
        case 4:
            return {f, 0, 1};
        default:
            return {1, 0, 1 - f};
    }
}

// Black to white through red and yellow: red rises over the first 3/8, green over the
// next 3/8, blue over the rest.
Rgb hot(int k) {
    constexpr int n = 96;  // 3/8 of 256
    const double r = k < n ? (k + 1.0) / n : 1.0;
    const double g = k < n ? 0.0 : (k < 2 * n ? (k - n + 1.0) / n : 1.0);
    const double b = k < 2 * n ? 0.0 : (k - 2 * n + 1.0) / (256 - 2 * n);
    return {r, g, b};
}

// Grey tinted blue in the shadows and warm in the highlights: seven parts grey, one part
// the hot map with its channels reversed.
Rgb bone(int k) {
    const double grey = k / 255.0;
    const Rgb h = hot(k);
    return {(7 * grey + h.b) / 8, (7 * grey + h.g) / 8, (7 * grey + h.r) / 8};
}

Rgb copper(int k) {
    const double x = k / 255.0;
    return {std::min(1.0, 1.25 * x), 0.7812 * x, 0.4975 * x};
}

Rgb cool(int k) {
    const double x = k / 255.0;
    return {x, 1 - x, 1};
}

Rgb greyRamp(int k) {
    const double x = k / 255.0;
    return {x, x, x};
}

// Levels below the threshold are black so that the noise floor vanishes; above it the
// map is the grey ramp.
constexpr int kThreshold = 32;
Rgb threshold(int k) {
    return k < kThreshold ? Rgb{0, 0, 0} : greyRamp(k);
}

Rgb whiteBlack(int k) {
    return greyRamp(255 - k);
}

const std::array<Palette, kPaletteCount>& table() {
    static const std::array<Palette, kPaletteCount> palettes = {
        fromFunction(hsv),        fromFunction(threshold), fromFunction(greyRamp),
        fromFunction(whiteBlack), fromFunction(bone),      fromFunction(copper),
        fromFunction(cool),       fromFunction(hot)};
    return palettes;
}

}  // namespace

const Palette& builtinPalette(int index) {
    return table()[static_cast<std::size_t>(clampInt(index, 0, kPaletteCount - 1))];
}

std::optional<Palette> paletteFromLogicalBlock(std::span<const std::uint8_t> block) {
    if (block.size() < 4) return std::nullopt;
    const std::size_t declared =
        static_cast<std::size_t>(block[2]) | (static_cast<std::size_t>(block[3]) << 8);
    const std::size_t count = std::min(declared, (block.size() - 4) / 4);
    if (count == 0) return std::nullopt;
    Palette p{};
    for (std::size_t level = 0; level < 256; ++level) {
        const std::size_t entry = level * count / 256;
        const std::size_t at = 4 + 4 * entry;
        p[level] = rgb(block[at], block[at + 1], block[at + 2]);
    }
    return p;
}

namespace {

void putLe16(LogicalPaletteBlock& block, std::size_t offset, std::uint16_t value) {
    block[offset] = static_cast<std::uint8_t>(value & 0xff);
    block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

LogicalPaletteBlock userPaletteBlock() {
    LogicalPaletteBlock block{};
    putLe16(block, 0, 768);
    putLe16(block, 2, 256);
    for (int k = 10; k <= 245; ++k) {
        const std::int32_t a = ((k - 10) * 256) / 236;
        std::uint8_t red, greenBlue;
        if (a < 128) {
            red = greenBlue = static_cast<std::uint8_t>(2 * a);
        } else {
            red = 255;
            greenBlue = static_cast<std::uint8_t>(255 - 2 * (a - 128));
        }
        const auto entry = static_cast<std::size_t>(4 + 4 * k);
        block[entry] = red;
        block[entry + 1] = greenBlue;
        block[entry + 2] = greenBlue;
    }
    return block;
}

}  // namespace analysis
