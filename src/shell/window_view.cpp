#include "shell/window_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>

#include "platform/controls/file_chooser.h"
#include "platform/controls/led.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/number_box.h"
#include "platform/controls/panel.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/files/file_names.h"

WindowView::WindowView(const WindowControls& controls, FileChooser& chooser)
    : c_(controls), chooser_(chooser) {}

WindowView::~WindowView() {
    unloadAnswer();
}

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

std::optional<QString> WindowView::chooseWaveFile() {
    if (!chooser_.run()) return std::nullopt;
    return chooser_.fileName();
}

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

void WindowView::showAnswer() {
    answer().show();
    answer().raise();
}

void WindowView::hideAnswer() {
    if (!answer_) return;
    // A window manager may have given the answer the focus all the same; it goes back to the
    // board, where the keys are push buttons, not to whatever lies below.
    const bool hadFocus = answer_->isActiveWindow();
    answer_->hide();
    if (!hadFocus) return;
    QWidget* board = c_.portCheckBox->window();
    // On a kiosk the board is shown inside the kiosk's screen, which takes the focus for it.
    if (const QGraphicsProxyWidget* shown = board->graphicsProxyWidget();
        shown != nullptr && shown->scene() != nullptr && !shown->scene()->views().isEmpty())
        board = shown->scene()->views().constFirst()->window();
    board->activateWindow();
}

void WindowView::unloadAnswer() {
    delete answer_.data();
    answer_ = nullptr;
}

namespace {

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

void WindowView::setSampleRate(Chain chain, Kind kind, int rate) {
    const DisplayChain& displays = chain == Chain::Live ? c_.liveDisplays : c_.fileDisplays;
    displays.display(displayKind(kind)).setSampleRate(rate);
}

void WindowView::setFftLength(Kind kind, int length) {
    for (const DisplayChain* chain : chains())
        chain->display(displayKind(kind)).setFftLength(length);
}

void WindowView::setOption(Kind kind, Option option, bool on) {
    for (const DisplayChain* chain : chains())
        chain->display(displayKind(kind)).setOption(displayOption(option), on);
}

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

void WindowView::showFftLength(int length) {
    c_.fftLenSpin->setValue(length);
}

void WindowView::showAmplitudeScale(int scale) {
    c_.ampScaleSpin->setValue(scale);
}
