#pragma once

#include <Qt>

#include "board/board_view.h"

// The right-hand column of the live panel: every control acts on the live and the file
// displays alike, whichever panel is on screen, so each setting goes to a kind of display and
// the view hands it to both chains. It keeps the FFT length and the amplitude scale that the
// displays share, and tells the displays and the spinners each new value.
class DisplaySettings {
public:
    // The longest FFT the displays take: the spinner shows every length up to it on its four
    // digits.
    static constexpr int kMaxFftLength = 8192;
    // The displays' own design values, which start-up leaves in force.
    static constexpr int kStartSensitivity = -90;
    static constexpr int kStartPalettePosition = 1;

    struct Start {
        int fftLength = 512;
        int amplitudeScale = 30;
        Qt::CheckState drawScale = Qt::Checked;
        Qt::CheckState scroll = Qt::Checked;
    };

    DisplaySettings(DisplayView& view, Start start);

    // Start-up applies the draw-scale and scroll boxes only; the displays keep their own
    // design values for everything else.
    void startUp();
    // Every setting back to what the displays showed at start, the shared values as built and
    // the rest at the displays' design values, each told again.
    void resetToStart();

    void fftDown();
    void fftUp();
    void amplitudeUp();
    void amplitudeDown();
    void sensitivityChanged(int dB);
    // Palette switch position 0 to 8; the last one is the user palette.
    void paletteChanged(int position);
    void buildUserPalette();
    // A colour map chosen beside the switch's positions; the switch's next move replaces it.
    void colourMapChosen(int map);

    // Grey counts as on for every display option.
    void accelerateClicked(Qt::CheckState state);
    void embossedClicked(Qt::CheckState state);
    void drawScaleClicked(Qt::CheckState state);
    void logAmplitudeClicked(Qt::CheckState state);
    void scrollClicked(Qt::CheckState state);

    int fftLength() const { return fftLength_; }
    int amplitudeScale() const { return amplitudeScale_; }

private:
    void setFftLength(int length);
    void applyFftLength();
    void setAmplitudeScale(int scale);

    DisplayView& view_;
    Start start_;
    int fftLength_;
    int amplitudeScale_;
    Qt::CheckState drawScale_;
    Qt::CheckState scroll_;
};
