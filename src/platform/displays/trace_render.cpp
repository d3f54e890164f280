#include "platform/displays/trace_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace trace_render {

namespace {

// std::lround of a value that is not negative, inline: the library call took as long as the
// rest of a trace column. The fraction of such a float is exact, so the result is the same.
int roundNonNegative(float x) {
    const int whole = static_cast<int>(x);
    return whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0);
}

int rowOf(float v, int height) {
    if (!std::isfinite(v)) v = 0.0f;
    v = std::clamp(v, -1.0f, 1.0f);
    const float half = static_cast<float>(height - 1) / 2.0f;
    // |v| <= 1, so v * half never exceeds half and the row is never negative.
    return std::clamp(roundNonNegative(half - v * half), 0, height - 1);
}

// The image's pixels, found once per drawing call: QImage::scanLine() checks whether the
// image must be detached each time it is called, which per pixel costs more than the write.
struct Pixels {
    std::uint32_t* base;
    std::ptrdiff_t stride;  // in pixels
    int width;
    int height;
    std::uint32_t* line(int y) const { return base + y * stride; }
};

Pixels pixelsOf(QImage& image) {
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4, image.width(),
            image.height()};
}

// Draws one column and returns its rows.
RowSpan column(const Pixels& px, int x, float lo, float hi, float joinWith, QRgb colour) {
    const int h = px.height;
    int top = rowOf(hi, h);
    int bottom = rowOf(lo, h);
    const int join = rowOf(joinWith, h);
    // Meet the neighbour halfway, so a steep edge is drawn once, not twice.
    top = std::min(top, (top + join) / 2);
    bottom = std::max(bottom, (bottom + join + 1) / 2);
    std::uint32_t* p = px.line(top) + x;
    for (int y = top; y <= bottom; ++y, p += px.stride) *p = colour;
    return {top, bottom};
}

// Halfway between each pixel and `to`, per channel rounding down, opaque (whatever the alpha
// of `to`). Four channels at once in one integer: (a & b) + ((a ^ b) >> 1) is the mean
// without a carry between bytes.
// Blocks of eight so that the compiler turns them into vector code even at -O2.
void halfway(std::uint32_t* __restrict px, int n, std::uint32_t to) {
    const auto mean = [to](std::uint32_t c) {
        return ((c & to) + (((c ^ to) & 0xfefefefeu) >> 1)) | 0xff000000u;
    };
    const int blocked = n - n % 8;
    for (int x = 0; x < blocked; x += 8)
        for (int j = 0; j < 8; ++j) px[x + j] = mean(px[x + j]);
    for (int x = blocked; x < n; ++x) px[x] = mean(px[x]);
}

// Rows a bar of level 0..1 fills in an image `height` rows high.
int barHeight(float level, int height) {
    if (!std::isfinite(level)) return 0;
    return static_cast<int>(std::lround(std::clamp(level, 0.0f, 1.0f) * height));
}

}  // namespace

RowSpan RowSpan::united(RowSpan other) const {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    return {std::min(top, other.top), std::max(bottom, other.bottom)};
}

void fade(QImage& image, QRgb background) {
    if (image.isNull()) return;
    const Pixels px = pixelsOf(image);
    for (int y = 0; y < px.height; ++y) halfway(px.line(y), px.width, background);
}

void Afterglow::reset(int rows) {
    fadesLeft_.assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
}

void Afterglow::drew(RowSpan rows) {
    const int last = std::min(rows.bottom, static_cast<int>(fadesLeft_.size()) - 1);
    for (int y = std::max(rows.top, 0); y <= last; ++y)
        fadesLeft_[static_cast<std::size_t>(y)] = kFadesToSettle;
}

RowSpan Afterglow::fade(QImage& image, QRgb background) {
    RowSpan faded;
    if (image.isNull()) return faded;
    const Pixels px = pixelsOf(image);
    const int rows = std::min(px.height, static_cast<int>(fadesLeft_.size()));
    for (int y = 0; y < rows; ++y) {
        auto& left = fadesLeft_[static_cast<std::size_t>(y)];
        if (left == 0) continue;
        --left;
        halfway(px.line(y), px.width, background);
        faded = faded.united({y, y});
    }
    return faded;
}

void envelopeColumn(QImage& image, int x, float lo, float hi, float joinWith, QRgb colour) {
    if (x < 0 || x >= image.width() || image.height() <= 0) return;
    column(pixelsOf(image), x, lo, hi, joinWith, colour);
}

RowSpan trace(QImage& image, std::span<const float> mins, std::span<const float> maxs,
              QRgb colour) {
    const int w =
        std::min({image.width(), static_cast<int>(mins.size()), static_cast<int>(maxs.size())});
    if (w <= 0 || image.height() <= 0) return {};
    const Pixels px = pixelsOf(image);
    RowSpan drawn;
    for (int x = 0; x < w; ++x) {
        const auto i = static_cast<std::size_t>(x);
        const auto j = static_cast<std::size_t>(x > 0 ? x - 1 : 0);
        const float previous = (mins[j] + maxs[j]) / 2.0f;
        drawn = drawn.united(column(px, x, mins[i], maxs[i], previous, colour));
    }
    return drawn;
}

int barsTop(std::span<const float> levels, int height) {
    int tallest = 0;
    for (const float level : levels) tallest = std::max(tallest, barHeight(level, height));
    return height - tallest;
}

void bars(QImage& image, std::span<const float> levels, bool separated, QRgb colour, QRgb colour2,
          float point2) {
    const int w = image.width();
    const int h = image.height();
    const auto count = static_cast<int>(levels.size());
    if (w <= 0 || h <= 0 || count == 0) return;
    const int split = h - static_cast<int>(std::lround(std::clamp(point2, 0.0f, 1.0f) * h));
    const Pixels px = pixelsOf(image);
    const auto bar = [&](int x, float level) {
        const int height = barHeight(level, h);
        if (height <= 0) return;
        std::uint32_t* p = px.line(h - height) + x;
        for (int y = h - height; y < h; ++y, p += px.stride) *p = y < split ? colour2 : colour;
    };
    if (separated) {
        for (int b = 0; b < count; ++b) {
            const int left = b * w / count;
            const int right = (b + 1) * w / count;
            const int last = right - left > 1 ? right - 2 : left;  // leave a gap
            for (int x = left; x <= last && x < w; ++x) bar(x, levels[static_cast<std::size_t>(b)]);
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
        bar(x, levels[static_cast<std::size_t>(b0)] * (1.0f - f) +
                   levels[static_cast<std::size_t>(b1)] * f);
    }
}

}  // namespace trace_render
