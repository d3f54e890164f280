#include "platform/displays/trace_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace trace_render {

namespace {

int rowOf(float v, int height) {
    if (!std::isfinite(v)) v = 0.0f;
    v = std::clamp(v, -1.0f, 1.0f);
    const float half = static_cast<float>(height - 1) / 2.0f;
    return std::clamp(static_cast<int>(std::lround(half - v * half)), 0, height - 1);
}

std::uint32_t* line(QImage& image, int y) {
    return reinterpret_cast<std::uint32_t*>(image.scanLine(y));
}

}  // namespace

void fade(QImage& image, QRgb background) {
    const int br = qRed(background), bg = qGreen(background), bb = qBlue(background);
    for (int y = 0; y < image.height(); ++y) {
        std::uint32_t* px = line(image, y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = px[x];
            px[x] = qRgb((qRed(c) + br) / 2, (qGreen(c) + bg) / 2, (qBlue(c) + bb) / 2);
        }
    }
}

void envelopeColumn(QImage& image, int x, float lo, float hi, float joinWith, QRgb colour) {
    if (x < 0 || x >= image.width() || image.height() <= 0) return;
    const int h = image.height();
    int top = rowOf(hi, h);
    int bottom = rowOf(lo, h);
    const int join = rowOf(joinWith, h);
    // Meet the neighbour halfway, so a steep edge is drawn once, not twice.
    top = std::min(top, (top + join) / 2);
    bottom = std::max(bottom, (bottom + join + 1) / 2);
    for (int y = top; y <= bottom; ++y) line(image, y)[x] = colour;
}

void trace(QImage& image, std::span<const float> mins, std::span<const float> maxs, QRgb colour) {
    const int w =
        std::min({image.width(), static_cast<int>(mins.size()), static_cast<int>(maxs.size())});
    for (int x = 0; x < w; ++x) {
        const auto i = static_cast<std::size_t>(x);
        const auto j = static_cast<std::size_t>(x > 0 ? x - 1 : 0);
        const float previous = (mins[j] + maxs[j]) / 2.0f;
        envelopeColumn(image, x, mins[i], maxs[i], previous, colour);
    }
}

void bars(QImage& image, std::span<const float> levels, bool separated, QRgb colour, QRgb colour2,
          float point2) {
    const int w = image.width();
    const int h = image.height();
    const auto count = static_cast<int>(levels.size());
    if (w <= 0 || h <= 0 || count == 0) return;
    const int split = h - static_cast<int>(std::lround(std::clamp(point2, 0.0f, 1.0f) * h));
    const auto column = [&](int x, float level) {
        if (!std::isfinite(level)) return;
        const int height = static_cast<int>(std::lround(std::clamp(level, 0.0f, 1.0f) * h));
        for (int y = h - height; y < h; ++y) line(image, y)[x] = y < split ? colour2 : colour;
    };
    if (separated) {
        for (int b = 0; b < count; ++b) {
            const int left = b * w / count;
            const int right = (b + 1) * w / count;
            const int last = right - left > 1 ? right - 2 : left;  // leave a gap
            for (int x = left; x <= last && x < w; ++x)
                column(x, levels[static_cast<std::size_t>(b)]);
        }
        return;
    }
    for (int x = 0; x < w; ++x) {
        // Bar centres sit at (b + 0.5) * w / count; interpolate between the two around x.
        const float pos =
            (static_cast<float>(x) + 0.5f) * static_cast<float>(count) / static_cast<float>(w) -
            0.5f;
        const int b0 = std::clamp(static_cast<int>(std::floor(pos)), 0, count - 1);
        const int b1 = std::min(b0 + 1, count - 1);
        const float f = std::clamp(pos - static_cast<float>(b0), 0.0f, 1.0f);
        column(x, levels[static_cast<std::size_t>(b0)] * (1.0f - f) +
                      levels[static_cast<std::size_t>(b1)] * f);
    }
}

}  // namespace trace_render
