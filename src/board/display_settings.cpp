#include "board/display_settings.h"

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"

namespace {

using Display = DisplayView::Display;
using Option = DisplayView::Option;

bool isOn(Qt::CheckState state) {
    return state != Qt::Unchecked;
}

constexpr int kPalettePositions = static_cast<int>(analysis::kPaletteNames.size()) + 1;

}  // namespace

DisplaySettings::DisplaySettings(DisplayView& view, Start start)
    : view_(view),
      fftLength_(analysis::clampInt(analysis::clampFftLength(start.fftLength),
                                    analysis::kMinFftLength, kMaxFftLength)),
      amplitudeScale_(start.amplitudeScale),
      drawScale_(start.drawScale),
      scroll_(start.scroll) {}

void DisplaySettings::startUp() {
    drawScaleClicked(drawScale_);
    scrollClicked(scroll_);
}

void DisplaySettings::setFftLength(int length) {
    fftLength_ = analysis::clampInt(analysis::clampFftLength(length), analysis::kMinFftLength,
                                    kMaxFftLength);
}

void DisplaySettings::fftDown() {
    setFftLength(fftLength_ / 2);
    view_.setFftLength(Display::Oscope, fftLength_);
    view_.setFftLength(Display::Spectrogram, fftLength_);
    view_.setFftLength(Display::OscopeWav, fftLength_);
    view_.setFftLength(Display::SpectrogramWav, fftLength_);
    view_.showFftLength(fftLength_);
}

void DisplaySettings::fftUp() {
    setFftLength(fftLength_ * 2);
    view_.setFftLength(Display::Oscope, fftLength_);
    view_.setFftLength(Display::Spectrogram, fftLength_);
    view_.showFftLength(fftLength_);
    view_.setFftLength(Display::OscopeWav, fftLength_);
    view_.setFftLength(Display::SpectrogramWav, fftLength_);
}

void DisplaySettings::amplitudeUp() {
    const int step = amplitudeScale_ < 10 ? 1 : 10;
    amplitudeScale_ = analysis::clampInt(amplitudeScale_ + step, analysis::kMinAmplitudeScale,
                                         analysis::kMaxAmplitudeScale);
    view_.setAmplitudeScale(Display::Spectrogram, amplitudeScale_);
    view_.setAmplitudeScale(Display::SpectrogramWav, amplitudeScale_);
    view_.showAmplitudeScale(amplitudeScale_);
}

void DisplaySettings::amplitudeDown() {
    const int step = amplitudeScale_ > 10 ? 10 : 1;
    amplitudeScale_ = analysis::clampInt(amplitudeScale_ - step, analysis::kMinAmplitudeScale,
                                         analysis::kMaxAmplitudeScale);
    view_.setAmplitudeScale(Display::Spectrogram, amplitudeScale_);
    view_.setAmplitudeScale(Display::SpectrogramWav, amplitudeScale_);
    view_.showAmplitudeScale(amplitudeScale_);
}

void DisplaySettings::sensitivityChanged(int dB) {
    view_.setSensitivity(Display::Spectrogram, dB);
    view_.setSensitivity(Display::SpectrogramWav, dB);
}

void DisplaySettings::paletteChanged(int position) {
    if (position < kPalettePositions - 1) {
        view_.setPaletteIndex(Display::Spectrogram, position);
        view_.setPaletteIndex(Display::SpectrogramWav, position);
    } else {
        BuildUserPalette();
    }
}

void DisplaySettings::BuildUserPalette() {
    const analysis::LogicalPaletteBlock block = analysis::userPaletteBlock();
    view_.setUserPalette(Display::Spectrogram, block);
    view_.setUserPalette(Display::SpectrogramWav, block);
}

void DisplaySettings::accelerateClicked(Qt::CheckState state) {
    for (Display d :
         {Display::Spectrogram, Display::Oscope, Display::SpectrogramWav, Display::OscopeWav}) {
        view_.setOption(d, Option::Accelerate, isOn(state));
    }
}

void DisplaySettings::embossedClicked(Qt::CheckState state) {
    view_.setOption(Display::Spectrogram, Option::Embossed, isOn(state));
    view_.setOption(Display::SpectrogramWav, Option::Embossed, isOn(state));
}

void DisplaySettings::drawScaleClicked(Qt::CheckState state) {
    drawScale_ = state;
    for (Display d :
         {Display::Spectrogram, Display::Oscope, Display::SpectrogramWav, Display::OscopeWav}) {
        view_.setOption(d, Option::DrawScale, isOn(state));
    }
}

void DisplaySettings::logAmplitudeClicked(Qt::CheckState state) {
    view_.setOption(Display::Spectrogram, Option::LogAmplitude, isOn(state));
    view_.setOption(Display::SpectrogramWav, Option::LogAmplitude, isOn(state));
}

void DisplaySettings::scrollClicked(Qt::CheckState state) {
    scroll_ = state;
    const bool on = isOn(state);
    const SpectrumMode spectrum = on ? SpectrumMode::SeparatedBars : SpectrumMode::Bars;
    const ScopeMode scope = on ? ScopeMode::Rolling : ScopeMode::Frames;
    view_.setOption(Display::Spectrogram, Option::Scroll, on);
    view_.setSpectrumMode(Display::Spectrum, spectrum);
    view_.setOption(Display::Oscope, Option::Scroll, on);
    view_.setScopeMode(Display::Oscope, scope);
    view_.setOption(Display::SpectrogramWav, Option::Scroll, on);
    view_.setSpectrumMode(Display::SpectrumWav, spectrum);
    view_.setOption(Display::OscopeWav, Option::Scroll, on);
    view_.setScopeMode(Display::OscopeWav, scope);
}
