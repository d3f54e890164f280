/*
 * Converts a pixel of a display's plot back into the value its axes show, and formats frequencies
 * and notes for read-outs. The pixel-reading functions clamp the coordinate into the plot, and
 * guard sizes, rates and lengths with std::max(1, ...) so a zero setting never divides by zero.
 */
#include "platform/displays/readout_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/analysis/note_names.h"

namespace readout_scale {

double spectrogramHz(const QRect& plot, int rate, int y) {
    const double nyquist = std::max(1, rate) / 2.0;
    const int h = std::max(1, plot.height());
    // Counts rows up from the bottom line. At rate 48000 with h = 100, y = bottom - 50 gives 12000
    // Hz.
    const int above = std::clamp(plot.bottom() - y, 0, h);
    return above * nyquist / h;
}

double spectrogramSecondsAgo(const QRect& plot, bool scroll, int cursor, double columnSeconds,
                             int x) {
    const int w = std::max(1, plot.width());
    const int column = std::clamp(x - plot.left(), 0, w - 1);
    // Sweeping with cursor 10: column 9 has age 0, and column 10, the oldest, has age w - 1.
    // Adding w before the second modulo keeps the result non-negative.
    const int age = scroll ? w - 1 - column : ((cursor - 1 - column) % w + w) % w;
    return age * columnSeconds;
}

int spectrumBar(const QRect& plot, int barCount, int x) {
    const int w = std::max(1, plot.width());
    const int column = std::clamp(x - plot.left(), 0, w - 1);
    // Width 600 with 300 bars: column 599 gives bar 299.
    return std::clamp(column * barCount / w, 0, std::max(0, barCount - 1));
}

double spectrumBarHz(int bar, int fftLength, int rate) {
    // Bar 0 is the first bin above DC. At 48000 Hz and length 1024, that is 46.875 Hz.
    return (bar + 1) * static_cast<double>(std::max(1, rate)) / std::max(1, fftLength);
}

double spectrumLevelDb(float level, int dBPerDivision, int gainDb) {
    const double range = std::max(1, dBPerDivision) * 4.0;
    // With 10 dB per division the range is 40 dB. Level 1 reads -gainDb and level 0 reads -40 -
    // gainDb.
    return static_cast<double>(level) * range - range - gainDb;
}

double scopeSeconds(const QRect& plot, int fftLength, int rate, bool endsNow, int x) {
    const double span = static_cast<double>(fftLength) / std::max(1, rate);
    const int last = std::max(1, plot.width() - 1);
    // Width 600 gives last = 599. The right edge reads the full span, or 0 s when the trace ends
    // now.
    const double t = span * std::clamp(x - plot.left(), 0, last) / last;
    return endsNow ? t - span : t;
}

double scopeLevel(const QRect& plot, int y) {
    const int last = std::max(1, plot.height() - 1);
    // For h = 101, the top row reads +1, top + 50 reads 0, and the bottom row reads -1.
    return 1.0 - 2.0 * std::clamp(y - plot.top(), 0, last) / last;
}

QString noteText(double hz) {
    const auto note = analysis::noteOf(hz);
    if (!note) return {};
    const QString sign = note->cents >= 0 ? QStringLiteral("+") : QString();
    return QString::fromStdString(note->name) + QLatin1Char(' ') + sign +
           QString::number(note->cents) + QChar(0x00a2);
}

QString frequencyText(double hz) {
    // Below 1 kHz the value is rounded to whole hertz. Above, kilohertz are written with three
    // decimals below 10 kHz and two from there up, for example "2.500 kHz" and "15.00 kHz".
    if (std::fabs(hz) < 1000.0) return QString::number(std::lround(hz)) + QStringLiteral(" Hz");
    return QString::number(hz / 1000.0, 'f', hz < 10000.0 ? 3 : 2) + QStringLiteral(" kHz");
}

QRect labelRect(const QRect& plot, QPoint pointer, QSize text) {
    constexpr int kGap = 6;
    QRect r(QPoint(pointer.x() + kGap, pointer.y() + kGap), text);
    // The label flips to the pointer's left or upper side where it would cross the plot's right or
    // bottom edge.
    if (r.right() > plot.right()) r.moveRight(pointer.x() - kGap);
    if (r.bottom() > plot.bottom()) r.moveBottom(pointer.y() - kGap);
    r.moveLeft(
        std::clamp(r.left(), plot.left(), std::max(plot.left(), plot.right() - r.width() + 1)));
    r.moveTop(
        std::clamp(r.top(), plot.top(), std::max(plot.top(), plot.bottom() - r.height() + 1)));
    // After clamping, a label larger than the plot is cut to the plot.
    return r.intersected(plot);
}

}  // namespace readout_scale
