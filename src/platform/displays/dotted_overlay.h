#pragma once

#include <QImage>
#include <QLine>
#include <QPen>
#include <QRgb>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Lines that lie over a plot image, kept as the pixels they touch and what they do to each
// colour channel there, so that drawing them is a table look-up per pixel instead of a
// stroke through QPainter every frame. QPainter itself draws them once, when they are
// recorded, so the pixels and the blend are exactly those it would give.
//
// The lines go onto the plot image itself and come off again (the pixels under them are
// kept) before anything else draws there, so the plot stays what it was underneath.
class DottedOverlay {
public:
    // The lines in image coordinates, drawn in this order with `pen` (no antialiasing) onto
    // an image of `size`. An empty list, or a pen whose blend cannot be recorded, records
    // nothing.
    void record(QSize size, const QPen& pen, std::span<const QLine> lines);
    void clear();

    // Blends the lines onto `image` (of the recorded size, 32 bits a pixel), keeping what
    // was under them. Does nothing while they are already on.
    void put(QImage& image);
    // Restores what was under the lines. Does nothing while they are off.
    void take(QImage& image);
    bool isOn() const { return on_; }
    // What was under the lines, written into a copy of the image they are on.
    void restoreInto(QImage& copy) const;

private:
    QSize size_;
    // Pixel offsets (y * width + x) in drawing order; a pixel two lines cross comes twice.
    std::vector<int> offsets_;
    std::vector<QRgb> under_;
    // What a line does to a channel value, per channel: red, green, blue.
    std::array<std::array<std::uint8_t, 256>, 3> blend_{};
    bool on_ = false;
};
