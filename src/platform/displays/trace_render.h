#pragma once

#include <QImage>
#include <QRgb>
#include <span>

// Drawing of the oscilloscope and spectrum plots into their backing images, apart from the
// widgets so it can be checked headless.
namespace trace_render {

// Moves every pixel halfway to the background: the previous trace lingers as an afterglow.
void fade(QImage& image, QRgb background);

// One pixel column spanning the values lo..hi (-1 bottom, +1 top), widened to meet
// `joinWith` so that neighbouring columns form an unbroken line.
void envelopeColumn(QImage& image, int x, float lo, float hi, float joinWith, QRgb colour);

// A whole trace, one column per pixel (mins and maxs as wide as the image).
void trace(QImage& image, std::span<const float> mins, std::span<const float> maxs, QRgb colour);

// Bars of levels 0..1 from the bottom. Separate bars, one per level with a one-pixel gap
// when `separated`; else a continuous filled curve interpolated between levels. Parts
// higher than `point2` of the height take colour2.
void bars(QImage& image, std::span<const float> levels, bool separated, QRgb colour, QRgb colour2,
          float point2);

}  // namespace trace_render
