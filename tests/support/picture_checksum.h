#pragma once

#include <QImage>
#include <cstdint>

// FNV-1a over the colour of every pixel, row by row; alpha is left out, so the format an
// image is kept in does not matter, only what it shows.
inline std::uint64_t checksum(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) {
            h ^= (v >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<std::uint32_t>(rgb.width()));
    mix(static_cast<std::uint32_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) mix(line[x] & 0x00ffffffu);
    }
    return h;
}
