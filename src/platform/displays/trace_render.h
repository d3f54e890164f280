#pragma once

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <span>
#include <vector>

// Drawing of the oscilloscope and spectrum plots into their backing images, apart from the
// widgets so it can be checked headless.
namespace trace_render {

// Rows [top, bottom] of an image; empty when bottom is above top.
struct RowSpan {
    int top = 0;
    int bottom = -1;
    bool isEmpty() const { return bottom < top; }
    RowSpan united(RowSpan other) const;
};

// Moves every pixel halfway to the background: the previous trace lingers as an afterglow.
void fade(QImage& image, QRgb background);

// The rows of an image that a fade still changes. A fade halves each channel's distance to
// the background (rounding down; from below, a distance of one stays), so eight fades bring
// any pixel to where further fades leave it as it is. Rows not drawn into for that long are
// left alone, and only the rows that changed need painting.
class Afterglow {
public:
    static constexpr int kFadesToSettle = 8;

    // An image of `rows` rows that is all background, or settled.
    void reset(int rows);
    // Something was drawn into these rows.
    void drew(RowSpan rows);
    // fade() of the rows that can still change; returns their span.
    RowSpan fade(QImage& image, QRgb background);

private:
    std::vector<std::uint8_t> fadesLeft_;
};

// One pixel column spanning the values lo..hi (-1 bottom, +1 top), widened to meet
// `joinWith` so that neighbouring columns form an unbroken line.
void envelopeColumn(QImage& image, int x, float lo, float hi, float joinWith, QRgb colour);

// A whole trace, one column per pixel (mins and maxs as wide as the image). Returns the rows
// it drew into.
RowSpan trace(QImage& image, std::span<const float> mins, std::span<const float> maxs,
              QRgb colour);

// The highest row the bars of these levels reach in an image `height` rows high: `height`
// when none shows.
int barsTop(std::span<const float> levels, int height);

// Bars of levels 0..1 from the bottom. Separate bars, one per level with a one-pixel gap
// when `separated`; else a continuous filled curve interpolated between levels. Parts
// higher than `point2` of the height take colour2.
void bars(QImage& image, std::span<const float> levels, bool separated, QRgb colour, QRgb colour2,
          float point2);

}  // namespace trace_render
