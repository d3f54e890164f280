/*
 * Stands in for both the board's view and its display view: each setter writes a call text to the
 * shared CallLog and keeps the value in a public field a test can read. Display settings live in
 * six Shown records, indexed by chain and kind; a setting for a kind updates the records of both
 * chains, while a sample rate updates one. The answer window is loaded by the first answer call
 * that needs it, which resets its name fields, and is unloaded only on request.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "board/board_constants.h"
#include "board/board_view.h"
#include "support/call_log.h"

// The window as the board sees it: logs each thing it is told ("view.setStopEnabled(1)") and
// keeps what it would show, starting from the window's design values.
class FakeView : public BoardView, public DisplayView {
public:
    // What one display would show, starting from the design values; options holds only options
    // once set, so an absent one reads as off.
    struct Shown {
        int sampleRate = 0;
        int fftLength = 512;
        int amplitudeScale = 30;
        int sensitivity = -90;
        int paletteIndex = 1;
        bool userPalette = false;
        std::vector<std::uint8_t> userPaletteBlock;
        std::optional<int> colourMap;
        std::map<Option, bool> options;
    };

    // Every selection box starts checked.
    explicit FakeView(CallLog& log) : log_(log) { selectionBoxes.fill(true); }

    // BoardView
    void setCategoryCaption(int k, const QString& caption) override {
        log_.add(QStringLiteral("view.setCategoryCaption(%1,%2)").arg(k).arg(caption));
        // k indexes the array with no range check, so it must be below board::kCategoryCount.
        captions[static_cast<std::size_t>(k)] = caption;
    }
    void setSelectionBoxChecked(int k, bool checked) override {
        log_.add(QStringLiteral("view.setSelectionBoxChecked(%1,%2)").arg(k).arg(checked));
        selectionBoxes[static_cast<std::size_t>(k)] = checked;
    }
    void setFileName(const QString& name) override {
        log_.add(QStringLiteral("view.setFileName(%1)").arg(name));
        fileName = name;
    }
    void setPlayEnabled(bool enabled) override {
        log_.add(QStringLiteral("view.setPlayEnabled(%1)").arg(enabled));
        playEnabled = enabled;
    }
    void setStopEnabled(bool enabled) override {
        log_.add(QStringLiteral("view.setStopEnabled(%1)").arg(enabled));
        stopEnabled = enabled;
    }
    std::optional<QString> chooseWaveFile() override {
        log_.add(QStringLiteral("view.chooseWaveFile"));
        return chosenFile;
    }
    void showFileView() override {
        log_.add(QStringLiteral("view.showFileView"));
        liveView = false;
    }
    void showLiveView() override {
        log_.add(QStringLiteral("view.showLiveView"));
        liveView = true;
    }
    void setPortValue(int value) override {
        log_.add(QStringLiteral("view.setPortValue(%1)").arg(value));
        portValue = value;
    }
    void setPortProblem(const QString& why) override {
        log_.add(QStringLiteral("view.setPortProblem(%1)").arg(why));
        portProblem = why;
    }
    // Kept, not logged: it follows every source's state and would crowd the logs.
    void setTriggerSources(const QString& summary) override { triggerSources = summary; }
    void setLedLit(Led led, bool lit) override {
        log_.add(QStringLiteral("view.setLedLit(%1,%2)").arg(int(led)).arg(lit));
        leds[static_cast<std::size_t>(led)] = lit;
    }
    void setFramesCaption(const QString& caption) override {
        log_.add(QStringLiteral("view.setFramesCaption(%1)").arg(caption));
        framesCaption = caption;
    }
    void setAnswerText(const QString& text) override {
        log_.add(QStringLiteral("view.setAnswerText(%1)").arg(text));
        // Loading comes first; the text is not among the fields loadAnswer resets, so it is kept
        // either way.
        loadAnswer();
        answerText = text;
    }
    void setAnswerNamesShown(bool shown) override {
        log_.add(QStringLiteral("view.setAnswerNamesShown(%1)").arg(shown));
        // Stored after loading, because a first load sets names shown to true and would override a
        // false given here.
        loadAnswer();
        answerNamesShown = shown;
    }
    void setAnswerNames(const QString& category, const QString& file) override {
        log_.add(QStringLiteral("view.setAnswerNames(%1,%2)").arg(category, file));
        // Stored after loading, because a first load clears both names.
        loadAnswer();
        answerCategory = category;
        answerFileName = file;
    }
    void showAnswer() override {
        // Showing loads the window if needed; hideAnswer does not, so hiding a window never loaded
        // only clears the visible flag.
        log_.add(QStringLiteral("view.showAnswer"));
        loadAnswer();
        answerVisible = true;
    }
    void hideAnswer() override {
        log_.add(QStringLiteral("view.hideAnswer"));
        answerVisible = false;
    }
    void unloadAnswer() override {
        log_.add(QStringLiteral("view.unloadAnswer"));
        // After this, the next answer call loads afresh, resets the names and adds one to
        // answerLoads.
        answerLoaded = false;
        answerVisible = false;
        ++answerUnloads;
    }
    void restoreStartControls() override {
        log_.add(QStringLiteral("view.restoreStartControls"));
        ++restores;
    }

    // DisplayView: a setting for a kind is logged once and kept for both chains.
    void setSampleRate(Chain chain, Kind kind, int rate) override {
        log_.add(QStringLiteral("view.setSampleRate(%1,%2,%3)")
                     .arg(chain == Chain::Live ? "live" : "file")
                     .arg(int(kind))
                     .arg(rate));
        // Only the one record of this chain and kind changes, unlike every other display setting.
        at(kind, chain).sampleRate = rate;
    }
    void setFftLength(Kind kind, int length) override {
        log_.add(QStringLiteral("view.setFftLength(%1,%2)").arg(int(kind)).arg(length));
        for (Shown* d : both(kind)) d->fftLength = length;
    }
    void setOption(Kind kind, Option option, bool on) override {
        log_.add(
            QStringLiteral("view.setOption(%1,%2,%3)").arg(int(kind)).arg(int(option)).arg(on));
        for (Shown* d : both(kind)) d->options[option] = on;
    }
    void setAmplitudeScale(int scale) override {
        log_.add(QStringLiteral("view.setAmplitudeScale(%1)").arg(scale));
        for (Shown* d : both(Kind::Spectrogram)) d->amplitudeScale = scale;
    }
    void setSensitivity(int dB) override {
        log_.add(QStringLiteral("view.setSensitivity(%1)").arg(dB));
        for (Shown* d : both(Kind::Spectrogram)) d->sensitivity = dB;
    }
    void setPaletteIndex(int index) override {
        log_.add(QStringLiteral("view.setPaletteIndex(%1)").arg(index));
        // A palette index turns the user palette off and drops any colour map in both
        // spectrograms.
        for (Shown* d : both(Kind::Spectrogram)) {
            d->paletteIndex = index;
            d->userPalette = false;
            d->colourMap.reset();
        }
    }
    void setUserPalette(std::span<const std::uint8_t> block) override {
        log_.add(QStringLiteral("view.setUserPalette"));
        // The block's bytes are copied and any colour map is dropped; the palette index keeps its
        // last value.
        for (Shown* d : both(Kind::Spectrogram)) {
            d->userPalette = true;
            d->colourMap.reset();
            d->userPaletteBlock.assign(block.begin(), block.end());
        }
    }
    void setColourMap(int map) override {
        log_.add(QStringLiteral("view.setColourMap(%1)").arg(map));
        for (Shown* d : both(Kind::Spectrogram)) d->colourMap = map;
    }
    void showFftLength(int length) override {
        log_.add(QStringLiteral("view.showFftLength(%1)").arg(length));
        fftShown = length;
    }
    void showAmplitudeScale(int scale) override {
        log_.add(QStringLiteral("view.showAmplitudeScale(%1)").arg(scale));
        amplitudeShown = scale;
    }
    void clearDisplays() override {
        log_.add(QStringLiteral("view.clearDisplays"));
        ++displayClears;
    }

    // With no chain given this reads the live chain.
    Shown& at(Kind kind, Chain chain = Chain::Live) { return displays[index(kind, chain)]; }
    const Shown& at(Kind kind, Chain chain = Chain::Live) const {
        return displays[index(kind, chain)];
    }
    // An option never set on this display reads as false.
    bool option(Kind kind, Chain chain, Option o) const {
        const auto it = at(kind, chain).options.find(o);
        return it != at(kind, chain).options.end() && it->second;
    }
    // The user closes the answer window: it only hides.
    void closeAnswer() { answerVisible = false; }

    std::array<QString, board::kCategoryCount> captions;
    std::array<bool, board::kCategoryCount> selectionBoxes{};
    QString fileName;
    bool playEnabled = false;
    bool stopEnabled = false;
    std::optional<QString> chosenFile;  // what the next chooseWaveFile answers
    bool liveView = false;
    int portValue = 0;
    QString portProblem;
    QString triggerSources;
    std::array<bool, 4> leds{};
    QString framesCaption = QStringLiteral("00 frames/s");
    bool answerLoaded = false;
    bool answerVisible = false;
    bool answerNamesShown = true;
    // Counts the loads loadAnswer made, one per call after creation or unloading.
    int answerLoads = 0;
    int answerUnloads = 0;
    QString answerText;
    QString answerCategory;
    QString answerFileName;
    // Live spectrogram, oscilloscope, spectrum, then the file chain's.
    std::array<Shown, 6> displays{};
    int fftShown = 512;
    int amplitudeShown = 30;
    int restores = 0;
    int displayClears = 0;

private:
    static std::size_t index(Kind kind, Chain chain) {
        // Live counts as 0 and File as 1, so each chain's three kinds sit together; for example,
        // the file chain's kind 1 is at 1 * 3 + 1 = 4.
        return static_cast<std::size_t>(chain) * 3 + static_cast<std::size_t>(kind);
    }
    // The live record first, then the file record, for setters that update both chains.
    std::array<Shown*, 2> both(Kind kind) {
        return {&at(kind, Chain::Live), &at(kind, Chain::File)};
    }

    void loadAnswer() {
        // A loaded window is left as it is, so later answer calls keep the names already set.
        if (answerLoaded) return;
        answerLoaded = true;
        ++answerLoads;
        answerNamesShown = true;  // a new window shows every field
        answerCategory.clear();
        answerFileName.clear();
    }

    CallLog& log_;
};
