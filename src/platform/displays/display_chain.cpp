/*
 * Builds the three displays as children of `parent`, stacked top to bottom with fixed sizes and
 * gaps. Feeds, holds and clears go out to all three in the order spectrogram, oscilloscope,
 * spectrum. A click on any display toggles the hold of all three together. Each click handler
 * holds a copy of the chain, which holds only pointers, so every handler acts on the same widgets.
 */
#include "platform/displays/display_chain.h"

#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"

namespace {

template <typename Display>
Display* placed(QWidget& parent, const QString& name, QPoint topLeft, QSize size) {
    auto* display = new Display(&parent);
    display->setObjectName(name);
    display->setGeometry(QRect(topLeft, size));
    return display;
}

}  // namespace

DisplayChain DisplayChain::create(QWidget& parent, QPoint topLeft, const Names& names,
                                  int traceRate) {
    DisplayChain chain;
    QPoint at = topLeft;
    chain.spectrogram = placed<SpectrogramDisplay>(parent, names.spectrogram, at, kSpectrogramSize);
    // Each top is the previous top plus that display's height and its gap: 241 + 7 puts the
    // oscilloscope 248 below the spectrogram, and 101 + 3 more puts the spectrum 352 below.
    at.ry() += kSpectrogramSize.height() + kGap;
    chain.oscilloscope =
        placed<OscilloscopeDisplay>(parent, names.oscilloscope, at, kOscilloscopeSize);
    at.ry() += kOscilloscopeSize.height() + kSpectrumGap;
    chain.spectrum = placed<SpectrumDisplay>(parent, names.spectrum, at, kSpectrumSize);
    chain.oscilloscope->setSampleRate(traceRate);
    chain.spectrum->setSampleRate(traceRate);
    chain.spectrum->setToneMarked(true);
    for (DisplayKind kind :
         {DisplayKind::Spectrogram, DisplayKind::Oscilloscope, DisplayKind::Spectrum}) {
        AnalysisDisplay& d = chain.display(kind);
        QObject::connect(&d, &AnalysisDisplay::clicked, &d,
                         [chain] { chain.setHeld(!chain.isHeld()); });
    }
    return chain;
}

AnalysisDisplay& DisplayChain::display(DisplayKind kind) const {
    switch (kind) {
        case DisplayKind::Spectrogram:
            return *spectrogram;
        case DisplayKind::Oscilloscope:
            return *oscilloscope;
        case DisplayKind::Spectrum:
            return *spectrum;
    }
    // Reached only with a value outside the enum; it falls back to the spectrogram.
    return *spectrogram;
}

void DisplayChain::feed(std::span<const float> samples, int rate) const {
    spectrogram->feed(samples, rate);
    oscilloscope->feed(samples, rate);
    spectrum->feed(samples, rate);
}

void DisplayChain::setHeld(bool held) const {
    spectrogram->setHeld(held);
    oscilloscope->setHeld(held);
    spectrum->setHeld(held);
}

bool DisplayChain::isHeld() const {
    // The spectrogram stands for all three, because setHeld writes all of them together.
    return spectrogram->isHeld();
}

void DisplayChain::clear() const {
    spectrogram->clear();
    oscilloscope->clear();
    spectrum->clear();
}
