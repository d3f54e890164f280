#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <span>

class AnalysisDisplay;
class OscilloscopeDisplay;
class QWidget;
class SpectrogramDisplay;
class SpectrumDisplay;

enum class DisplayKind { Spectrogram, Oscilloscope, Spectrum };

// The three analysis displays that show one sound, stacked in a column: spectrogram,
// oscilloscope, spectrum. The parent widget owns them; a chain only points at them.
struct DisplayChain {
    // Each display's object name, as the window's user and its tests know it.
    struct Names {
        QString spectrogram;
        QString oscilloscope;
        QString spectrum;
    };

    static constexpr QSize kSpectrogramSize{617, 241};
    static constexpr QSize kOscilloscopeSize{617, 101};
    static constexpr QSize kSpectrumSize{617, 57};
    // Gaps between the displays: their tops lie 248 and 352 pixels below the spectrogram's.
    static constexpr int kGap = 7;
    static constexpr int kSpectrumGap = 3;

    // Builds the column in `parent` with the spectrogram's top-left corner at `topLeft`. The
    // oscilloscope and the spectrum start at `traceRate`; the spectrogram at its own default.
    static DisplayChain create(QWidget& parent, QPoint topLeft, const Names& names, int traceRate);

    AnalysisDisplay& display(DisplayKind kind) const;
    // The same samples to all three, in the order they stand.
    void feed(std::span<const float> samples, int rate) const;

    // Holds or releases all three drawings at once; a click on any of them toggles.
    void setHeld(bool held) const;
    bool isHeld() const;
    // All three back to their empty pictures, released (AnalysisDisplay::clear).
    void clear() const;

    SpectrogramDisplay* spectrogram = nullptr;
    OscilloscopeDisplay* oscilloscope = nullptr;
    SpectrumDisplay* spectrum = nullptr;
};
