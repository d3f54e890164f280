#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// What a point of a display's plot stands for, read off the same axes the display draws:
// pure functions of the pixel and the settings in force, so a read-out always names what the
// axes beside it say.
namespace readout_scale {

// Spectrogram: the frequency axis runs from 0 Hz at the plot's bottom line to rate / 2 a
// plot height above it.
double spectrogramHz(const QRect& plot, int rate, int y);
// The age of the column under x. Scrolling, the newest column is the rightmost; sweeping,
// the newest lies just left of the cursor (the column written next) and ages leftwards,
// wrapping round from the plot's left edge to its right.
double spectrogramSecondsAgo(const QRect& plot, bool scroll, int cursor, double columnSeconds,
                             int x);

// Spectrum: bar b (lowest first, one per bin above DC) covers plot columns b * w / count to
// (b + 1) * w / count.
int spectrumBar(const QRect& plot, int barCount, int x);
double spectrumBarHz(int bar, int fftLength, int rate);
// A bar height 0..1 back in dB: the bars span four divisions below 0 dB, lifted by the gain.
double spectrumLevelDb(float level, int dBPerDivision, int gainDb);

// Oscilloscope: the trace spans fftLength samples across the plot, starting at 0 s, or
// ending at 0 s (a rolling, scrolling trace: the newest sample at the right).
double scopeSeconds(const QRect& plot, int fftLength, int rate, bool endsNow, int x);
// +1 at the plot's top line, -1 at its bottom line.
double scopeLevel(const QRect& plot, int y);

// The note name and cents of a frequency ("A4 +3¢"), empty outside the musical range.
QString noteText(double hz);
// A frequency as the axes write it: "440 Hz", "1.234 kHz".
QString frequencyText(double hz);

// Where a label of `text` size goes beside the pointer: below and right of it, or the other
// side where that would leave the plot, and never outside the plot.
QRect labelRect(const QRect& plot, QPoint pointer, QSize text);

}  // namespace readout_scale
