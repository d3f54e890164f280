#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace analysis {

// 256 colours as 0xAARRGGBB (alpha always 0xff), index 0 for the quietest level.
using Palette = std::array<std::uint32_t, 256>;

// Where a spectrogram column's colours go: row 0 (the lowest frequency) at `bottom`, each row
// above it `step` pixels further on (negative when the rows run up an image).
struct ColumnPixels {
    std::uint32_t* bottom = nullptr;
    std::ptrdiff_t step = 0;
};

// The built-in palettes in switch order.
constexpr std::array<std::string_view, 8> kPaletteNames = {
    "HSV", "Theshold", "Black-White", "White-Black", "Bone", "Cooper", "Cool", "Hot"};
// The palette switch's last position, after the built-in ones.
constexpr std::string_view kUserPaletteName = "User";

// Index outside 0..7 gives the nearest one.
const Palette& builtinPalette(int index);

// Colour maps whose lightness rises evenly from the quietest level to the loudest, so that
// equal steps of level look like equal steps, also to eyes that tell red from green poorly
// (cividis keeps to blue and yellow for them). Offered beside the built-in palettes, which
// stay the default.
constexpr std::array<std::string_view, 3> kColourMapNames = {"Viridis", "Cividis", "Magma"};
constexpr int kColourMapCount = static_cast<int>(kColourMapNames.size());
// Index outside 0..2 gives the nearest one.
const Palette& colourMap(int index);

// A logical palette block: 16-bit little-endian version and entry count, then red, green,
// blue and flags per entry. Entries are spread over the 256 levels (a 256-entry block maps
// one to one); a block too short for its header or with no entries gives nothing.
std::optional<Palette> paletteFromLogicalBlock(std::span<const std::uint8_t> block);

// A logical palette block of 256 entries.
using LogicalPaletteBlock = std::array<std::uint8_t, 4 + 256 * 4>;

// The user palette: black at the ends, a grey ramp up to white at entry 128, then a fade to
// red.
LogicalPaletteBlock userPaletteBlock();

constexpr std::uint32_t rgb(int r, int g, int b) {
    return 0xff000000u | (static_cast<std::uint32_t>(r & 0xff) << 16) |
           (static_cast<std::uint32_t>(g & 0xff) << 8) | static_cast<std::uint32_t>(b & 0xff);
}

}  // namespace analysis
