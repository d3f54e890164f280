#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

// What the board tells the window to show. The board never reads anything back: every value
// it needs of a control reaches it as an argument when the control changes.
class BoardView {
public:
    enum class Led { Pcm1, Gain1, Pcm2, Gain2 };

    virtual ~BoardView() = default;

    // Category grid and selection boxes; k is 0 to 29.
    virtual void setCategoryCaption(int k, const QString& caption) = 0;
    virtual void setSelectionBoxChecked(int k, bool checked) = 0;

    // File panel.
    virtual void setFileName(const QString& name) = 0;
    virtual void setPlayEnabled(bool enabled) = 0;
    virtual void setStopEnabled(bool enabled) = 0;
    // Asks the user for a wave file; nothing when the user cancels.
    virtual std::optional<QString> chooseWaveFile() = 0;

    // The two arrangements of the panels.
    virtual void showFileView() = 0;
    virtual void showLiveView() = 0;

    // Port read-out; an empty problem clears the reason shown.
    virtual void setPortValue(int value) = 0;
    virtual void setPortProblem(const QString& why) = 0;
    // The hardware trigger sources in use, one line each, with the reason any holds nothing.
    virtual void setTriggerSources(const QString& summary) = 0;

    // Live panel indicators.
    virtual void setLedLit(Led led, bool lit) = 0;
    virtual void setFramesCaption(const QString& caption) = 0;

    // The answer window, created by the first of these calls that needs it.
    virtual void setAnswerText(const QString& text) = 0;
    virtual void setAnswerNamesShown(bool shown) = 0;
    virtual void setAnswerNames(const QString& category, const QString& fileName) = 0;
    // Shows it without making it modal, in front of the main window.
    virtual void showAnswer() = 0;
    virtual void hideAnswer() = 0;
    virtual void unloadAnswer() = 0;

    // Every control a visitor can change back at the value it had when the window was built,
    // without telling the board: the board puts its own side back itself.
    virtual void restoreStartControls() = 0;
};

// The six analysis displays: three kinds, each once in the live chain and once in the file
// chain, and the two spinners that show their settings. A setting the board gives a kind
// reaches that kind in both chains, the live one first; only a sample rate belongs to one
// chain, the one whose sound it describes.
class DisplayView {
public:
    enum class Kind { Spectrogram, Oscilloscope, Spectrum };
    enum class Chain { Live, File };
    enum class Option {
        Accelerate,
        Embossed,
        DrawScale,
        LogAmplitude,
        Scroll,
        // Spectrum: a gap between neighbouring bars.
        BarGaps,
        // Oscilloscope: a trace that rolls along with the signal rather than one per frame.
        RollingTrace,
    };

    virtual ~DisplayView() = default;

    virtual void setSampleRate(Chain chain, Kind kind, int rate) = 0;
    virtual void setFftLength(Kind kind, int length) = 0;
    // A kind ignores an option it has no use for.
    virtual void setOption(Kind kind, Option option, bool on) = 0;

    // The spectrograms' own settings.
    virtual void setAmplitudeScale(int scale) = 0;
    virtual void setSensitivity(int dB) = 0;
    virtual void setPaletteIndex(int index) = 0;
    virtual void setUserPalette(std::span<const std::uint8_t> block) = 0;
    // One of the evenly lit colour maps (analysis::kColourMapNames) in place of the palette.
    virtual void setColourMap(int map) = 0;

    // The spinners `fftLenSpin` and `ampScaleSpin`.
    virtual void showFftLength(int length) = 0;
    virtual void showAmplitudeScale(int scale) = 0;

    // The six displays as at start: none held, nothing drawn.
    virtual void clearDisplays() = 0;
};
