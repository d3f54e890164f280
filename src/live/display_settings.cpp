/*
 * Passes each display control of the panel to the display objects it affects, in pairs with and
 * without the Wav suffix. FFT length goes to both Oscope and Spectrogram pairs; amplitude,
 * sensitivity, palette, emboss and log amplitude go to the spectrogram pair; accelerate, draw
 * scale and scroll go to all four, with scroll also setting both Spectrum modes. No value is
 * stored here: each handler reads the control or the display, writes every member, and puts the
 * resulting length or scale back into its spinner.
 */
#include "live/display_settings.h"

#include <QCheckBox>

#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"

namespace {

// Grey counts as on for every display option.
bool isOn(const QCheckBox& box) {
    return box.checkState() != Qt::Unchecked;
}

// Writes the value low byte first: 768 becomes 0x00 then 0x03.
void putLe16(UserPaletteBlock& block, std::size_t offset, std::uint16_t value) {
    block[offset] = static_cast<std::uint8_t>(value & 0xff);
    block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

UserPaletteBlock makeUserPaletteBlock() {
    UserPaletteBlock block{};
    putLe16(block, 0, 768);
    putLe16(block, 2, 256);
    // Only entries 10 to 245 are filled; the rest stay zero from the value-initialised block, as
    // does each entry's fourth byte.
    for (int k = 10; k <= 245; ++k) {
        // a runs from 0 at k = 10 to 254 at k = 245, since 235 * 256 / 236 truncates to 254.
        const std::int32_t a = ((k - 10) * 256) / 236;
        std::uint8_t red, greenBlue;
        // Below 128, red, green and blue rise together by two, so k = 127 gives a = 126 and all
        // three at 252; from a = 128 red holds at 255 while green and blue fall to 3 at k = 245.
        if (a < 128) {
            red = greenBlue = static_cast<std::uint8_t>(2 * a);
        } else {
            red = 255;
            greenBlue = static_cast<std::uint8_t>(255 - 2 * (a - 128));
        }
        // Entry k starts at byte 4 + 4k, after the two 16-bit values at offsets 0 and 2.
        const auto entry = static_cast<std::size_t>(4 + 4 * k);
        block[entry] = red;
        block[entry + 1] = greenBlue;
        block[entry + 2] = greenBlue;
    }
    return block;
}

DisplaySettings::DisplaySettings(Controls controls, Displays displays)
    : c_(controls), d_(displays) {}

// Each display halves its own length, so a pair stays equal only if it was equal before; the
// spinner then shows whatever Oscope reports.
void DisplaySettings::fftDown() {
    d_.Oscope.setFftLength(d_.Oscope.fftLength() / 2);
    d_.Spectrogram.setFftLength(d_.Spectrogram.fftLength() / 2);
    d_.OscopeWav.setFftLength(d_.OscopeWav.fftLength() / 2);
    d_.SpectrogramWav.setFftLength(d_.SpectrogramWav.fftLength() / 2);
    c_.fftLenSpin.setValue(d_.Oscope.fftLength());
}

void DisplaySettings::fftUp() {
    d_.Oscope.setFftLength(d_.Oscope.fftLength() * 2);
    d_.Spectrogram.setFftLength(d_.Spectrogram.fftLength() * 2);
    // The spinner is updated from Oscope before the Wav displays change, which it does not read.
    c_.fftLenSpin.setValue(d_.Oscope.fftLength());
    d_.OscopeWav.setFftLength(d_.OscopeWav.fftLength() * 2);
    d_.SpectrogramWav.setFftLength(d_.SpectrogramWav.fftLength() * 2);
}

void DisplaySettings::amplitudeUp() {
    // The step is 1 below 10 and 10 from 10 up, so 9 goes to 10 and 10 to 20.
    const int step = d_.Spectrogram.amplitudeScale() < 10 ? 1 : 10;
    d_.Spectrogram.setAmplitudeScale(d_.Spectrogram.amplitudeScale() + step);
    d_.SpectrogramWav.setAmplitudeScale(d_.SpectrogramWav.amplitudeScale() + step);
    c_.ampScaleSpin.setValue(d_.Spectrogram.amplitudeScale());
}

void DisplaySettings::amplitudeDown() {
    // 20 drops to 10 and 10 drops to 9, so the boundary at 10 is crossed the same way as in
    // amplitudeUp.
    const int step = d_.Spectrogram.amplitudeScale() > 10 ? 10 : 1;
    d_.Spectrogram.setAmplitudeScale(d_.Spectrogram.amplitudeScale() - step);
    d_.SpectrogramWav.setAmplitudeScale(d_.SpectrogramWav.amplitudeScale() - step);
    c_.ampScaleSpin.setValue(d_.Spectrogram.amplitudeScale());
}

void DisplaySettings::sensitivityChanged() {
    // The spinner's value goes straight to both spectrograms.
    d_.Spectrogram.setSensitivity(c_.sensitivitySpin.value());
    d_.SpectrogramWav.setSensitivity(c_.sensitivitySpin.value());
}

void DisplaySettings::paletteChanged() {
    const int p = c_.paletteSwitch.position();
    const int n = c_.paletteSwitch.positionCount();
    // Every position but the last, n - 1, selects a built-in palette by its index; the last builds
    // the user palette instead.
    if (p < n - 1) {
        d_.Spectrogram.setPaletteIndex(p);
        d_.SpectrogramWav.setPaletteIndex(p);
    } else {
        BuildUserPalette();
    }
}

void DisplaySettings::BuildUserPalette() {
    // One block is built and given to both spectrograms, so they show the same colours.
    const UserPaletteBlock block = makeUserPaletteBlock();
    d_.Spectrogram.setUserPalette(block);
    d_.SpectrogramWav.setUserPalette(block);
}

// Accelerate and draw scale reach all four objects; emboss and log amplitude reach the two
// spectrograms only.
void DisplaySettings::accelerateClicked() {
    d_.Spectrogram.setAccelerate(isOn(c_.ckbAccel));
    d_.Oscope.setAccelerate(isOn(c_.ckbAccel));
    d_.SpectrogramWav.setAccelerate(isOn(c_.ckbAccel));
    d_.OscopeWav.setAccelerate(isOn(c_.ckbAccel));
}

void DisplaySettings::embossedClicked() {
    d_.Spectrogram.setEmbossed(isOn(c_.ckbEmbossed));
    d_.SpectrogramWav.setEmbossed(isOn(c_.ckbEmbossed));
}

void DisplaySettings::drawScaleClicked() {
    d_.Spectrogram.setDrawScale(isOn(c_.ckbDrawScale));
    d_.Oscope.setDrawScale(isOn(c_.ckbDrawScale));
    d_.SpectrogramWav.setDrawScale(isOn(c_.ckbDrawScale));
    d_.OscopeWav.setDrawScale(isOn(c_.ckbDrawScale));
}

void DisplaySettings::logAmplitudeClicked() {
    d_.Spectrogram.setLogAmplitude(isOn(c_.ckbLogAmp));
    d_.SpectrogramWav.setLogAmplitude(isOn(c_.ckbLogAmp));
}

void DisplaySettings::scrollClicked() {
    // The box is read once, so all eight settings follow the same state; the mode numbers are
    // passed as they stand.
    const bool on = isOn(c_.ckbScroll);
    d_.Spectrogram.setScroll(on);
    d_.Spectrum.setMode(on ? 5 : 3);
    d_.Oscope.setScroll(on);
    d_.Oscope.setMode(on ? 3 : 0);
    d_.SpectrogramWav.setScroll(on);
    d_.SpectrumWav.setMode(on ? 5 : 3);
    d_.OscopeWav.setScroll(on);
    d_.OscopeWav.setMode(on ? 3 : 0);
}
