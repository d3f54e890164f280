/*
 * Turns the display controls into calls on a DisplayView. It keeps the FFT length, amplitude
 * scale, draw-scale and scroll states, clamps lengths and scales before they reach the view, and
 * sends each option to every display kind that uses it. startUp pushes the stored draw-scale and
 * scroll states to the view, and resetToStart puts every setting back to its start value.
 */
#include "board/display_settings.h"

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"

namespace {

using Kind = DisplayView::Kind;
using Option = DisplayView::Option;

bool isOn(Qt::CheckState state) {
    return state != Qt::Unchecked;
}

// One position for each named palette plus a last one for the user palette, which paletteChanged
// builds rather than indexing.
constexpr int kPalettePositions = static_cast<int>(analysis::kPaletteNames.size()) + 1;

}  // namespace

DisplaySettings::DisplaySettings(DisplayView& view, Start start)
    : view_(view),
      start_(start),
      fftLength_(analysis::clampInt(analysis::clampFftLength(start.fftLength),
                                    analysis::kMinFftLength, kMaxFftLength)),
      amplitudeScale_(start.amplitudeScale),
      drawScale_(start.drawScale),
      scroll_(start.scroll) {}

void DisplaySettings::startUp() {
    // The stored states go through the click handlers so that the view receives them; the FFT
    // length and amplitude scale are not sent here.
    drawScaleClicked(drawScale_);
    scrollClicked(scroll_);
}

void DisplaySettings::resetToStart() {
    // setFftLength only stores the clamped length, so applyFftLength must follow for the displays
    // and the spinner to show it.
    setFftLength(start_.fftLength);
    applyFftLength();
    setAmplitudeScale(start_.amplitudeScale);
    sensitivityChanged(kStartSensitivity);
    paletteChanged(kStartPalettePosition);
    accelerateClicked(Qt::Unchecked);
    embossedClicked(Qt::Unchecked);
    logAmplitudeClicked(Qt::Unchecked);
    drawScaleClicked(start_.drawScale);
    scrollClicked(start_.scroll);
}

void DisplaySettings::setFftLength(int length) {
    // The length passes through clampFftLength and is then held between the minimum and
    // kMaxFftLength, so an out-of-range start value or an over-doubled length never reaches the
    // view.
    fftLength_ = analysis::clampInt(analysis::clampFftLength(length), analysis::kMinFftLength,
                                    kMaxFftLength);
}

void DisplaySettings::fftDown() {
    // At the minimum length, halving is clamped back up, so the length stays where it is.
    setFftLength(fftLength_ / 2);
    applyFftLength();
}

void DisplaySettings::fftUp() {
    setFftLength(fftLength_ * 2);
    applyFftLength();
}

// The spectrums keep their own length.
void DisplaySettings::applyFftLength() {
    view_.setFftLength(Kind::Oscilloscope, fftLength_);
    view_.setFftLength(Kind::Spectrogram, fftLength_);
    view_.showFftLength(fftLength_);
}

void DisplaySettings::amplitudeUp() {
    // Steps of 1 below 10 and of 10 from there: 9 goes to 10, then 20. Going down, 20 goes to 10,
    // and 10 goes to 9, because 10 is not above 10.
    const int step = amplitudeScale_ < 10 ? 1 : 10;
    setAmplitudeScale(amplitudeScale_ + step);
}

void DisplaySettings::amplitudeDown() {
    const int step = amplitudeScale_ > 10 ? 10 : 1;
    setAmplitudeScale(amplitudeScale_ - step);
}

void DisplaySettings::setAmplitudeScale(int scale) {
    amplitudeScale_ =
        analysis::clampInt(scale, analysis::kMinAmplitudeScale, analysis::kMaxAmplitudeScale);
    view_.setAmplitudeScale(amplitudeScale_);
    view_.showAmplitudeScale(amplitudeScale_);
}

void DisplaySettings::sensitivityChanged(int dB) {
    view_.setSensitivity(dB);
}

void DisplaySettings::paletteChanged(int position) {
    if (position < kPalettePositions - 1) {
        view_.setPaletteIndex(position);
    } else {
        buildUserPalette();
    }
}

void DisplaySettings::buildUserPalette() {
    const analysis::LogicalPaletteBlock block = analysis::userPaletteBlock();
    view_.setUserPalette(block);
}

void DisplaySettings::colourMapChosen(int map) {
    // A map number outside the known colour maps is clamped to the first or the last one.
    view_.setColourMap(analysis::clampInt(map, 0, analysis::kColourMapCount - 1));
}

void DisplaySettings::accelerateClicked(Qt::CheckState state) {
    view_.setOption(Kind::Spectrogram, Option::Accelerate, isOn(state));
    view_.setOption(Kind::Oscilloscope, Option::Accelerate, isOn(state));
}

void DisplaySettings::embossedClicked(Qt::CheckState state) {
    view_.setOption(Kind::Spectrogram, Option::Embossed, isOn(state));
}

void DisplaySettings::drawScaleClicked(Qt::CheckState state) {
    drawScale_ = state;
    view_.setOption(Kind::Spectrogram, Option::DrawScale, isOn(state));
    view_.setOption(Kind::Oscilloscope, Option::DrawScale, isOn(state));
}

void DisplaySettings::logAmplitudeClicked(Qt::CheckState state) {
    view_.setOption(Kind::Spectrogram, Option::LogAmplitude, isOn(state));
}

// Scrolling moves the spectrogram and rolls the scope's trace; the spectrum shows it with
// gaps between its bars.
void DisplaySettings::scrollClicked(Qt::CheckState state) {
    scroll_ = state;
    const bool on = isOn(state);
    view_.setOption(Kind::Spectrogram, Option::Scroll, on);
    view_.setOption(Kind::Spectrum, Option::BarGaps, on);
    view_.setOption(Kind::Oscilloscope, Option::Scroll, on);
    view_.setOption(Kind::Oscilloscope, Option::RollingTrace, on);
}
