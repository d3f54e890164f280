/*
 * Chooses tick spacings of 1, 2 or 5 times a power of ten and writes tick labels for frequencies
 * and times, changing units at 1 kHz and at one second.
 */
#include "platform/displays/axis_ticks.h"

#include <cmath>

namespace axis_ticks {

double niceStep(double pixelsPerUnit, double minPixels) {
    // A scale that is zero, negative, NaN or infinite gets a step of 1.
    if (!(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit)) return 1.0;
    const double raw = minPixels / pixelsPerUnit;
    // Example: 40 pixels at 0.05 pixels a unit gives raw 800. The decade starts at 100, where 100,
    // 200 and 500 all fall short, so the next decade returns 1000.
    double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (;;) {
        for (double m : {1.0, 2.0, 5.0}) {
            if (m * decade >= raw) return m * decade;
        }
        decade *= 10.0;
    }
}

QString frequencyLabel(double hz) {
    if (std::fabs(hz) < 1000.0) return QString::number(std::lround(hz)) + QStringLiteral(" Hz");
    return QString::number(hz / 1000.0, 'g', 4) + QStringLiteral(" kHz");
}

QString timeLabel(double seconds) {
    if (seconds != 0.0 && std::fabs(seconds) < 1.0)
        return QString::number(std::lround(seconds * 1000.0)) + QStringLiteral(" ms");
    return QString::number(seconds, 'g', 4) + QStringLiteral(" s");
}

}  // namespace axis_ticks
