/*
 * Carries the board's and the displays' requests onto the window's controls, the two display
 * chains and a separately created answer window. The constructor snapshots the controls' first
 * values into start_. restoreStartControls later writes that snapshot back with each control's
 * signals blocked. The answer window is made on first use by any answer call, hidden with care for
 * where the focus goes, and deleted by unloadAnswer or the destructor. Every display setting
 * except the sample rate is applied to both chains in turn, so the live and file displays get the
 * same settings.
 */
#include "shell/window_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/controls/file_chooser.h"
#include "platform/controls/led.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/controls/number_box.h"
#include "platform/controls/panel.h"
#include "platform/controls/wheel.h"
#include "platform/displays/analysis_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/files/file_names.h"

// start_ is filled by reading the controls, so every control in WindowControls must already exist
// here. start_ is declared after c_, which keeps c_ bound before startOf runs.
WindowView::WindowView(const WindowControls& controls, FileChooser& chooser)
    : c_(controls), chooser_(chooser), start_(startOf()) {}

// This order is the order of StartControls::displayBoxes, and both startOf and
// restoreStartControls index by it, so a change here must keep the two in step.
std::array<QCheckBox*, 6> WindowView::displayBoxes() const {
    return {c_.framesReadOutBox, c_.accelerateBox,   c_.embossedBox,
            c_.drawScaleBox,     c_.logAmplitudeBox, c_.scrollBox};
}

// Reads the current value of each control that restoreStartControls puts back. The selection loop
// relies on start.selection having one entry per selection box.
WindowView::StartControls WindowView::startOf() const {
    StartControls start{};
    start.libraryRoot = c_.libraryRootBox->text();
    start.fileName = c_.fileNameBox->text();
    start.loop = c_.loopBox->checkState();
    for (std::size_t k = 0; k < c_.selectionBoxes.size(); ++k)
        start.selection[k] = c_.selectionBoxes[k]->checkState();
    start.answerWait = c_.answerWaitBox->value();
    start.volume = c_.volumeWheel->value();
    start.fftLength = c_.fftLenSpin->value();
    start.amplitudeScale = c_.ampScaleSpin->value();
    start.sensitivity = c_.sensitivitySpin->value();
    start.palettePosition = c_.paletteSwitch->position();
    const std::array<QCheckBox*, 6> boxes = displayBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) start.displayBoxes[i] = boxes[i]->checkState();
    start.framesCaption = c_.framesReadOutBox->text();
    start.portValue = c_.portValueBox->value();
    return start;
}

// Deletes the answer window if one was made.
WindowView::~WindowView() {
    unloadAnswer();
}

// k indexes categoryButtons directly, so callers keep it from 0 to board::kCategoryCount - 1. The
// caption goes through displayFileName like the other names taken from files.
void WindowView::setCategoryCaption(int k, const QString& caption) {
    c_.categoryButtons[static_cast<std::size_t>(k)]->setText(displayFileName(caption));
}

void WindowView::setSelectionBoxChecked(int k, bool checked) {
    c_.selectionBoxes[static_cast<std::size_t>(k)]->setChecked(checked);
}

void WindowView::setFileName(const QString& name) {
    c_.fileNameBox->setText(displayFileName(name));
    // The box is narrower than most names: show a name's start, as a box does once set.
    c_.fileNameBox->setCursorPosition(0);
}

void WindowView::setPlayEnabled(bool enabled) {
    c_.playButton->setEnabled(enabled);
}

void WindowView::setStopEnabled(bool enabled) {
    c_.fileStopButton->setEnabled(enabled);
    // Stop turns on as a sound starts and off as it ends: either lets held file displays go.
    c_.fileDisplays.setHeld(false);
}

// Returns nullopt when the chooser's run reports false, otherwise the file name the chooser holds.
std::optional<QString> WindowView::chooseWaveFile() {
    if (!chooser_.run()) return std::nullopt;
    return chooser_.fileName();
}

// The two views swap the panels' places. Here the wave-file panel takes the top at 0,0 and the
// live panel drops to y 480.
void WindowView::showFileView() {
    c_.livePanel->setGeometry(kFileViewLivePanel);
    c_.filePanel->setGeometry(kFileViewWavPanel);
}

void WindowView::showLiveView() {
    c_.livePanel->setGeometry(kLiveViewLivePanel);
    c_.filePanel->setGeometry(kLiveViewWavPanel);
}

void WindowView::setPortValue(int value) {
    c_.portValueBox->setValue(value);
}

void WindowView::setPortProblem(const QString& why) {
    c_.portValueBox->setToolTip(why);
}

void WindowView::setTriggerSources(const QString& summary) {
    c_.portCheckBox->setToolTip(summary);
}

// Only the four named LEDs are handled, so a value outside them changes nothing.
void WindowView::setLedLit(Led led, bool lit) {
    switch (led) {
        case Led::Pcm1:
            c_.pcmLed1->setLit(lit);
            break;
        case Led::Gain1:
            c_.gainLed1->setLit(lit);
            break;
        case Led::Pcm2:
            c_.pcmLed2->setLit(lit);
            break;
        case Led::Gain2:
            c_.gainLed2->setLit(lit);
            break;
    }
}

void WindowView::setFramesCaption(const QString& caption) {
    c_.framesReadOutBox->setText(caption);
}

// Made on first use. answer_ is a QPointer, so if the window is destroyed elsewhere it reads null
// and the next call builds a fresh one.
MysteryAnswer& WindowView::answer() {
    if (!answer_) answer_ = new MysteryAnswer();
    return *answer_;
}

void WindowView::setAnswerText(const QString& text) {
    answer().setMainText(text);
}

void WindowView::setAnswerNamesShown(bool shown) {
    answer().setNamesShown(shown);
}

void WindowView::setAnswerNames(const QString& category, const QString& fileName) {
    // Captions and names come from file names: bytes no encoding explains show as U+FFFD.
    answer().setNames(displayFileName(category), displayFileName(fileName));
}

// Raising after showing puts the answer above the board even when it was already visible.
void WindowView::showAnswer() {
    answer().show();
    answer().raise();
}

void WindowView::hideAnswer() {
    // Nothing to hide if no answer window was ever made.
    if (!answer_) return;
    // A window manager may have given the answer the focus all the same; it goes back to the
    // board, where the keys are push buttons, not to whatever lies below.
    const bool hadFocus = answer_->isActiveWindow();
    answer_->hide();
    // Focus is moved only when the answer held it, so hiding the answer never takes focus from
    // another window.
    if (!hadFocus) return;
    // For example, when the board sits in a QGraphicsScene through a proxy widget, the window of
    // that scene's first view is activated instead of the board's own.
    QWidget* board = c_.portCheckBox->window();
    // On a kiosk the board is shown inside the kiosk's screen, which takes the focus for it.
    if (const QGraphicsProxyWidget* shown = board->graphicsProxyWidget();
        shown != nullptr && shown->scene() != nullptr && !shown->scene()->views().isEmpty())
        board = shown->scene()->views().constFirst()->window();
    board->activateWindow();
}

// Deleting a null pointer does nothing, so this is harmless before any answer exists. The next
// answer call then makes a new window.
void WindowView::unloadAnswer() {
    delete answer_.data();
    answer_ = nullptr;
}

void WindowView::restoreStartControls() {
    // Each write runs under a QSignalBlocker, so putting a value back does not reach the handlers
    // connected to that control's signals.
    const auto quietly = [](QObject* control, const auto& set) {
        const QSignalBlocker blocker(control);
        set();
    };
    quietly(c_.libraryRootBox, [this] {
        c_.libraryRootBox->setText(start_.libraryRoot);
        // As in setFileName, the cursor goes to 0 so the box shows the start of a long path.
        c_.libraryRootBox->setCursorPosition(0);
    });
    quietly(c_.fileNameBox, [this] { c_.fileNameBox->setText(start_.fileName); });
    quietly(c_.loopBox, [this] { c_.loopBox->setCheckState(start_.loop); });
    for (std::size_t k = 0; k < c_.selectionBoxes.size(); ++k) {
        QCheckBox* box = c_.selectionBoxes[k];
        // box and state are captured by value, one pair per pass of the loop.
        quietly(box, [box, state = start_.selection[k]] { box->setCheckState(state); });
    }
    quietly(c_.answerWaitBox, [this] { c_.answerWaitBox->setValue(start_.answerWait); });
    quietly(c_.volumeWheel, [this] { c_.volumeWheel->setValue(start_.volume); });
    quietly(c_.fftLenSpin, [this] { c_.fftLenSpin->setValue(start_.fftLength); });
    quietly(c_.ampScaleSpin, [this] { c_.ampScaleSpin->setValue(start_.amplitudeScale); });
    quietly(c_.sensitivitySpin, [this] { c_.sensitivitySpin->setValue(start_.sensitivity); });
    quietly(c_.paletteSwitch, [this] { c_.paletteSwitch->setPosition(start_.palettePosition); });
    const std::array<QCheckBox*, 6> boxes = displayBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QCheckBox* box = boxes[i];
        quietly(box, [box, state = start_.displayBoxes[i]] { box->setCheckState(state); });
    }
    quietly(c_.framesReadOutBox, [this] { c_.framesReadOutBox->setText(start_.framesCaption); });
    quietly(c_.portValueBox, [this] { c_.portValueBox->setValue(start_.portValue); });
    // No control holds the focus at start, so none shows its focus frame.
    if (QWidget* focused = c_.livePanel->window()->focusWidget(); focused != nullptr)
        c_.livePanel->window()->setFocus(Qt::OtherFocusReason);
}

namespace {

// Maps DisplayView's kinds onto the platform's DisplayKind one to one. The return after the switch
// covers a value outside the enum by falling back to the spectrogram.
DisplayKind displayKind(DisplayView::Kind kind) {
    switch (kind) {
        case DisplayView::Kind::Spectrogram:
            return DisplayKind::Spectrogram;
        case DisplayView::Kind::Oscilloscope:
            return DisplayKind::Oscilloscope;
        case DisplayView::Kind::Spectrum:
            return DisplayKind::Spectrum;
    }
    return DisplayKind::Spectrogram;
}

// Same kind of mapping for options. RollingTrace becomes Rolling, and a value outside the enum
// falls back to Accelerate.
DisplayOption displayOption(DisplayView::Option option) {
    switch (option) {
        case DisplayView::Option::Accelerate:
            return DisplayOption::Accelerate;
        case DisplayView::Option::Embossed:
            return DisplayOption::Embossed;
        case DisplayView::Option::DrawScale:
            return DisplayOption::DrawScale;
        case DisplayView::Option::LogAmplitude:
            return DisplayOption::LogAmplitude;
        case DisplayView::Option::Scroll:
            return DisplayOption::Scroll;
        case DisplayView::Option::BarGaps:
            return DisplayOption::BarGaps;
        case DisplayView::Option::RollingTrace:
            return DisplayOption::Rolling;
    }
    return DisplayOption::Accelerate;
}

}  // namespace

std::array<const DisplayChain*, 2> WindowView::chains() const {
    return {&c_.liveDisplays, &c_.fileDisplays};
}

// This is the only display setting aimed at a single chain. Any chain other than Live goes to the
// file displays.
void WindowView::setSampleRate(Chain chain, Kind kind, int rate) {
    const DisplayChain& displays = chain == Chain::Live ? c_.liveDisplays : c_.fileDisplays;
    displays.display(displayKind(kind)).setSampleRate(rate);
}

// Applies to the display of that kind in both chains, live first.
void WindowView::setFftLength(Kind kind, int length) {
    for (const DisplayChain* chain : chains())
        chain->display(displayKind(kind)).setFftLength(length);
}

void WindowView::setOption(Kind kind, Option option, bool on) {
    for (const DisplayChain* chain : chains())
        chain->display(displayKind(kind)).setOption(displayOption(option), on);
}

// These spectrogram settings reach only each chain's spectrogram, not its oscilloscope or
// spectrum.
void WindowView::setAmplitudeScale(int scale) {
    for (const DisplayChain* chain : chains()) chain->spectrogram->setAmplitudeScale(scale);
}

void WindowView::setSensitivity(int dB) {
    for (const DisplayChain* chain : chains()) chain->spectrogram->setSensitivity(dB);
}

void WindowView::setPaletteIndex(int index) {
    for (const DisplayChain* chain : chains()) chain->spectrogram->setPaletteIndex(index);
}

void WindowView::setUserPalette(std::span<const std::uint8_t> block) {
    for (const DisplayChain* chain : chains()) chain->spectrogram->setUserPalette(block);
}

void WindowView::setColourMap(int map) {
    for (const DisplayChain* chain : chains()) chain->spectrogram->setColourMap(map);
}

// Only moves the spinner. The displays themselves are set through setFftLength.
void WindowView::showFftLength(int length) {
    c_.fftLenSpin->setValue(length);
}

void WindowView::showAmplitudeScale(int scale) {
    c_.ampScaleSpin->setValue(scale);
}

// Clears both chains, live first.
void WindowView::clearDisplays() {
    for (const DisplayChain* chain : chains()) chain->clear();
}
