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

// A colour map as published: colours at evenly spaced points from 0 to 1, between which
// the map runs straight through RGB. The points are close enough that the straight runs keep
// the lightness rising.
template <std::size_t N>
Palette fromAnchors(const std::array<Rgb, N>& anchors) {
    return fromFunction([&anchors](int k) {
        const double x = k / 255.0 * static_cast<double>(N - 1);
        const auto i = std::min(static_cast<std::size_t>(x), N - 2);
        const double f = x - static_cast<double>(i);
        const Rgb& a = anchors[i];
        const Rgb& b = anchors[i + 1];
        return Rgb{a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)};
    });
}

// The maps' published colours at eight evenly spaced points, 0, 1/7, ... 1.

// Dark violet through blue and green to yellow.
constexpr std::array<Rgb, 8> kViridis = {{
    {0.267004, 0.004874, 0.329415},
    {0.275191, 0.194905, 0.496005},
    {0.212395, 0.359683, 0.551710},
    {0.153364, 0.497000, 0.557724},
    {0.122312, 0.633153, 0.530398},
    {0.288921, 0.758394, 0.428426},
    {0.626579, 0.854645, 0.223353},
    {0.993248, 0.906157, 0.143936},
}};

// Dark blue through grey to yellow: the same to the common colour-vision deficiencies as to
// everyone else.
constexpr std::array<Rgb, 8> kCividis = {{
    {0.000000, 0.135112, 0.304751},
    {0.130669, 0.231458, 0.432840},
    {0.298421, 0.332247, 0.423973},
    {0.425120, 0.431334, 0.447692},
    {0.555393, 0.537807, 0.471147},
    {0.695985, 0.648334, 0.440072},
    {0.849223, 0.771947, 0.359729},
    {0.995737, 0.909344, 0.217772},
}};

// Black through purple and coral to pale yellow.
constexpr std::array<Rgb, 8> kMagma = {{
    {0.001462, 0.000466, 0.013866},
    {0.135053, 0.068391, 0.315000},
    {0.372116, 0.092816, 0.499053},
    {0.594508, 0.175701, 0.501241},
    {0.828886, 0.262229, 0.430644},
    {0.973381, 0.461520, 0.361965},
    {0.997341, 0.733545, 0.505167},
    {0.987053, 0.991438, 0.749504},
}};

}  // namespace

const Palette& colourMap(int index) {
    static const std::array<Palette, kColourMapCount> maps = {
        fromAnchors(kViridis), fromAnchors(kCividis), fromAnchors(kMagma)};
    return maps[static_cast<std::size_t>(clampInt(index, 0, kColourMapCount - 1))];
}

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
