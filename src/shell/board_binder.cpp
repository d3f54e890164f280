/*
 * Wires the window's controls to the board model and its display settings, and reads the controls'
 * starting values into a BoardModel::Controls. Every connection passes `context` as its receiver,
 * so Qt drops them all when that object is destroyed; the lambdas hold raw pointers to the board
 * and its display settings, which must live at least that long. Presses routed through onPress are
 * filtered by the TapFilter; the other buttons act on every click.
 */
#include "shell/board_binder.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "board/board_model.h"
#include "platform/analysis/palette.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/controls/number_box.h"
#include "platform/controls/wheel.h"
#include "platform/displays/spectrogram_display.h"
#include "shell/tap_filter.h"
#include "shell/window_controls.h"

namespace {

// Connects a check box's state to a handler that takes the new state.
template <typename Handler>
void onState(QCheckBox* box, QObject& context, Handler handler) {
    // stateChanged delivers an int, so it is cast back to Qt::CheckState before the handler sees
    // it.
    QObject::connect(box, &QCheckBox::stateChanged, &context,
                     [handler](int state) { handler(static_cast<Qt::CheckState>(state)); });
}

// Connects a press button's click to `handler`, unless the click is a doubled tap.
template <typename Handler>
void onPress(QPushButton* button, QObject& context, TapFilter& taps, Handler handler) {
    // The handler runs only when taps.tapped(button) answers true; the filter is captured by
    // reference, so it must outlive the connection.
    QObject::connect(button, &QPushButton::clicked, &context, [button, &taps, handler] {
        if (taps.tapped(button)) handler();
    });
}

}  // namespace

BoardModel::Controls startValuesOf(const WindowControls& c) {
    BoardModel::Controls start;
    start.libraryRoot = c.libraryRootBox->text();
    start.loop = c.loopBox->checkState();
    // The k-th selection box fills the k-th entry of start.selection, in the boxes' order.
    for (std::size_t k = 0; k < c.selectionBoxes.size(); ++k)
        start.selection[k] = c.selectionBoxes[k]->checkState();
    start.portCheck = c.portCheckBox->checkState();
    start.framesReadOut = c.framesReadOutBox->checkState();
    start.answerWait = c.answerWaitBox->value();
    start.volume = c.volumeWheel->value();
    // The FFT length and amplitude scale are read from the spectrogram itself, not from the
    // spinners beside it.
    start.displays.fftLength = c.liveDisplays.spectrogram->fftLength();
    start.displays.amplitudeScale = c.liveDisplays.spectrogram->amplitudeScale();
    start.displays.drawScale = c.drawScaleBox->checkState();
    start.displays.scroll = c.scrollBox->checkState();
    return start;
}

void bindControls(const WindowControls& c, BoardModel& board, QObject& context,
                  TapFilter& taps) {
    BoardModel* b = &board;
    for (int k = 0; k < board::kCategoryCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // k is captured by value, so each button's lambda keeps its own category index.
        onPress(c.categoryButtons[i], context, taps, [b, k] { b->categoryClicked(k); });
        onState(c.selectionBoxes[i], context,
                [b, k](Qt::CheckState s) { b->selectionBoxChanged(k, s); });
    }
    for (int j = 0; j < board::kClearButtonCount; ++j) {
        // Clear buttons, like Select File, Play and Live Start, connect directly, so every click
        // reaches the board without tap filtering.
        QObject::connect(c.clearButtons[static_cast<std::size_t>(j)], &QPushButton::clicked,
                         &context, [b, j] { b->clearClicked(j); });
    }
    QObject::connect(c.libraryRootBox, &QLineEdit::textChanged, &context,
                     [b](const QString& text) { b->libraryRootChanged(text); });
    onState(c.portCheckBox, context, [b](Qt::CheckState s) { b->portCheckChanged(s); });

    QObject::connect(c.selectFileButton, &QPushButton::clicked, &context, [b] { b->selectFile(); });
    QObject::connect(c.playButton, &QPushButton::clicked, &context, [b] { b->playClicked(); });
    // The stop button goes through the tap filter, as do the category, mystery and live stop
    // buttons.
    onPress(c.fileStopButton, context, taps, [b] { b->stopPlayback(); });
    onState(c.loopBox, context, [b](Qt::CheckState s) { b->loopChanged(s); });
    QObject::connect(c.volumeWheel, &Wheel::valueChanged, &context,
                     [b](int level) { b->volumeChanged(level); });

    onPress(c.mysteryButton, context, taps, [b] { b->mysteryFromButton(); });
    QObject::connect(c.answerWaitBox, &NumberBox::valueChanged, &context,
                     [b](int seconds) { b->answerWaitChanged(seconds); });

    QObject::connect(c.liveStartButton, &QPushButton::clicked, &context, [b] { b->liveStart(); });
    onPress(c.liveStopButton, context, taps, [b] { b->liveStop(); });
    QObject::connect(c.liveDisplays.spectrogram, &SpectrogramDisplay::overflow, &context,
                     [b] { b->overflow(); });
    onState(c.framesReadOutBox, context, [b](Qt::CheckState s) { b->framesReadOutChanged(s); });

    // The display controls talk to the board's DisplaySettings directly rather than through
    // BoardModel.
    DisplaySettings* ds = &board.displaySettings();
    QObject::connect(c.fftLenSpin, &LedSpinner::downClicked, &context, [ds] { ds->fftDown(); });
    QObject::connect(c.fftLenSpin, &LedSpinner::upClicked, &context, [ds] { ds->fftUp(); });
    QObject::connect(c.ampScaleSpin, &LedSpinner::upClicked, &context, [ds] { ds->amplitudeUp(); });
    QObject::connect(c.ampScaleSpin, &LedSpinner::downClicked, &context,
                     [ds] { ds->amplitudeDown(); });
    QObject::connect(c.sensitivitySpin, &LedSpinner::valueChanged, &context,
                     [ds](int dB) { ds->sensitivityChanged(dB); });
    QObject::connect(c.paletteSwitch, &MultiSwitch::positionChanged, &context,
                     [ds](int position) { ds->paletteChanged(position); });
    // The evenly lit colour maps are offered beside the switch's nine positions, on its
    // context menu (a right click, or a long press on a touch screen).
    c.paletteSwitch->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (int map = 0; map < analysis::kColourMapCount; ++map) {
        const std::string_view name = analysis::kColourMapNames[static_cast<std::size_t>(map)];
        // Each action is parented to the switch, so Qt deletes it with the switch; its text is the
        // colour map's name, read as Latin-1.
        auto* action = new QAction(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), c.paletteSwitch);
        c.paletteSwitch->addAction(action);
        // map is captured by value, so each action reports its own index into kColourMapNames.
        QObject::connect(action, &QAction::triggered, &context,
                         [ds, map] { ds->colourMapChosen(map); });
    }
    // Each display check box passes its full tri-state value through onState.
    onState(c.accelerateBox, context, [ds](Qt::CheckState s) { ds->accelerateClicked(s); });
    onState(c.embossedBox, context, [ds](Qt::CheckState s) { ds->embossedClicked(s); });
    onState(c.drawScaleBox, context, [ds](Qt::CheckState s) { ds->drawScaleClicked(s); });
    onState(c.logAmplitudeBox, context, [ds](Qt::CheckState s) { ds->logAmplitudeClicked(s); });
    onState(c.scrollBox, context, [ds](Qt::CheckState s) { ds->scrollClicked(s); });
}
