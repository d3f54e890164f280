#pragma once

#include <QString>

// Tick spacing and labels shared by the display axes.
namespace axis_ticks {

// The smallest step of 1, 2 or 5 times a power of ten that puts at least `minPixels`
// between ticks when one unit takes `pixelsPerUnit`.
double niceStep(double pixelsPerUnit, double minPixels);
// "0 Hz", "500 Hz", "1.5 kHz", "11 kHz".
QString frequencyLabel(double hz);
// "0 s", "-1.5 s", "250 ms".
QString timeLabel(double seconds);

}  // namespace axis_ticks
