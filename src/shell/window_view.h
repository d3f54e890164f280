/*
 * Declares the view that puts what the board and the displays ask for onto the window's controls,
 * through the BoardView and DisplayView interfaces it overrides. It borrows the controls and the
 * file chooser by reference and keeps a snapshot of the controls' values as built. The answer
 * window is held through a QPointer and is made only when first needed.
 */
#pragma once

#include <QPointer>
#include <QString>
#include <Qt>
#include <array>

#include "board/board_view.h"
#include "shell/mystery_answer.h"
#include "shell/window_controls.h"

class FileChooser;
class QCheckBox;
class QWidget;

// What the board shows, put on the window's controls and on the answer window.
class WindowView : public BoardView, public DisplayView {
public:
    // Panel places for the two views. In the file view the wave-file panel fills the top (1035 by
    // 470 at 0,0) and the live panel sits at y 480. The live view reverses them, with the
    // wave-file panel then 900 wide.
    static constexpr QRect kFileViewLivePanel{0, 480, 889, 441};
    static constexpr QRect kFileViewWavPanel{0, 0, 1035, 470};
    static constexpr QRect kLiveViewLivePanel{0, 0, 889, 441};
    static constexpr QRect kLiveViewWavPanel{0, 480, 900, 441};

    // controls and chooser must outlive the view. Every control must already be built, since the
    // snapshot is taken here.
    WindowView(const WindowControls& controls, FileChooser& chooser);
    ~WindowView() override;
    // Not copyable, because each view deletes its own answer window.
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    void setCategoryCaption(int k, const QString& caption) override;
    void setSelectionBoxChecked(int k, bool checked) override;
    void setFileName(const QString& name) override;
    void setPlayEnabled(bool enabled) override;
    void setStopEnabled(bool enabled) override;
    std::optional<QString> chooseWaveFile() override;
    void showFileView() override;
    void showLiveView() override;
    void setPortValue(int value) override;
    void setPortProblem(const QString& why) override;
    void setTriggerSources(const QString& summary) override;
    void setLedLit(Led led, bool lit) override;
    void setFramesCaption(const QString& caption) override;
    void setAnswerText(const QString& text) override;
    void setAnswerNamesShown(bool shown) override;
    void setAnswerNames(const QString& category, const QString& fileName) override;
    void showAnswer() override;
    void hideAnswer() override;
    void unloadAnswer() override;
    void restoreStartControls() override;

    void setSampleRate(Chain chain, Kind kind, int rate) override;
    void setFftLength(Kind kind, int length) override;
    void setOption(Kind kind, Option option, bool on) override;
    void setAmplitudeScale(int scale) override;
    void setSensitivity(int dB) override;
    void setPaletteIndex(int index) override;
    void setUserPalette(std::span<const std::uint8_t> block) override;
    void setColourMap(int map) override;
    void showFftLength(int length) override;
    void showAmplitudeScale(int scale) override;
    void clearDisplays() override;

private:
    // Returns the answer window, creating it if none exists.
    MysteryAnswer& answer();
    // Both chains, the live one first.
    std::array<const DisplayChain*, 2> chains() const;

    // What restoreStartControls puts back, read from the controls as built.
    struct StartControls {
        QString libraryRoot;
        QString fileName;
        Qt::CheckState loop;
        std::array<Qt::CheckState, board::kCategoryCount> selection;
        int answerWait;
        int volume;
        int fftLength;
        int amplitudeScale;
        int sensitivity;
        int palettePosition;
        std::array<Qt::CheckState, 6> displayBoxes;  // frames, accelerate ... scroll
        QString framesCaption;
        int portValue;
    };
    // Snapshot used only to initialise start_.
    StartControls startOf() const;
    std::array<QCheckBox*, 6> displayBoxes() const;

    // Declared before start_, which the constructor fills from it, so this order must stay.
    const WindowControls& c_;
    FileChooser& chooser_;
    const StartControls start_;
    // Null until first use, and null again after unloadAnswer or once the window is destroyed.
    QPointer<MysteryAnswer> answer_;
};
