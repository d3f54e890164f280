#pragma once

#include <array>
#include <cstdint>

class LedSpinner;
class MultiSwitch;
class OscilloscopeDisplay;
class QCheckBox;
class SpectrogramDisplay;
class SpectrumDisplay;

// 256 entries of a logical palette: version and count, then red, green, blue and flags each.
using UserPaletteBlock = std::array<std::uint8_t, 4 + 256 * 4>;

// Black at the ends, a grey ramp up to white at entry 128, then a fade to red.
UserPaletteBlock makeUserPaletteBlock();

// The right-hand column of the live panel: every control acts on the live and the file
// displays alike, whichever panel is on screen.
class DisplaySettings {
public:
    struct Controls {
        LedSpinner& fftLenSpin;
        LedSpinner& ampScaleSpin;
        LedSpinner& sensitivitySpin;
        MultiSwitch& paletteSwitch;
        QCheckBox& ckbAccel;
        QCheckBox& ckbEmbossed;
        QCheckBox& ckbDrawScale;
        QCheckBox& ckbLogAmp;
        QCheckBox& ckbScroll;
    };
    struct Displays {
        SpectrogramDisplay& Spectrogram;
        OscilloscopeDisplay& Oscope;
        SpectrumDisplay& Spectrum;
        SpectrogramDisplay& SpectrogramWav;
        OscilloscopeDisplay& OscopeWav;
        SpectrumDisplay& SpectrumWav;
    };

    DisplaySettings(Controls controls, Displays displays);

    void fftDown();
    void fftUp();
    void amplitudeUp();
    void amplitudeDown();
    void sensitivityChanged();
    void paletteChanged();
    void BuildUserPalette();

    void accelerateClicked();
    void embossedClicked();
    void drawScaleClicked();
    void logAmplitudeClicked();
    void scrollClicked();

private:
    Controls c_;
    Displays d_;
};
