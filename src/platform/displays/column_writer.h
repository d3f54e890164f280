#pragma once

#include <optional>

#include "platform/analysis/palette.h"

namespace analysis {
class SpectrogramColumn;
}
class SpectrogramCanvas;

// Plain spectrogram columns into the canvas at its cursor, two neighbours at a time: a
// column waits for the next, and when that lands just right of it the two are written
// together (SpectrogramColumn::computeRightOf). A column before the wrap to the left edge,
// or the last of a batch, is written alone.
//
// The canvas's pixels are complete after finish(): a producer calls it at the end of every
// batch, before anything paints or changes the canvas or the column.
class ColumnWriter {
public:
    ColumnWriter(analysis::SpectrogramColumn& column, SpectrogramCanvas& canvas)
        : column_(column), canvas_(canvas) {}

    // A column of the column's fftLength() samples, at the cursor, which moves on.
    void add(const float* samples);
    // Writes a column still waiting for its neighbour.
    void finish();

private:
    analysis::SpectrogramColumn& column_;
    SpectrogramCanvas& canvas_;
    // Where the waiting column goes: the column's last one computed.
    std::optional<analysis::ColumnPixels> waiting_;
};
