#pragma once

#include <QString>
#include <array>

#include "board/board_constants.h"
#include "platform/displays/display_chain.h"

class Led;
class LedSpinner;
class MultiSwitch;
class NumberBox;
class Panel;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;
class Wheel;

// Every control of the main window, in its place; the window owns them. Each one carries its
// name as its object name, so tests find it as the user does, by what it is.
struct WindowControls {
    // Builds the controls in `window` at their design places, values and stacking.
    static WindowControls create(QWidget& window, const QString& libraryRoot);

    // Category grid and the port controls.
    std::array<QPushButton*, board::kCategoryCount> cmdS{};
    std::array<QCheckBox*, board::kCategoryCount> chkS{};
    std::array<QPushButton*, board::kClearButtonCount> clearChk{};
    NumberBox* portVal = nullptr;
    QCheckBox* chkParPort = nullptr;
    QPushButton* cmdSoundBoard = nullptr;

    // Live panel.
    Panel* soundBoardPanel = nullptr;
    // "Spectrogram", "Oscope", "Spectrum".
    DisplayChain liveDisplays;
    Led* pcmLed1 = nullptr;
    Led* gainLed1 = nullptr;
    Led* pcmLed2 = nullptr;
    Led* gainLed2 = nullptr;
    QCheckBox* ckbFrames = nullptr;
    LedSpinner* fftLenSpin = nullptr;
    QCheckBox* ckbAccel = nullptr;
    QCheckBox* ckbEmbossed = nullptr;
    QCheckBox* ckbDrawScale = nullptr;
    QCheckBox* ckbLogAmp = nullptr;
    QCheckBox* ckbScroll = nullptr;
    LedSpinner* ampScaleSpin = nullptr;
    LedSpinner* sensitivitySpin = nullptr;
    MultiSwitch* paletteSwitch = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnStart = nullptr;

    // Wave-file panel.
    QFrame* wavFilePanel = nullptr;
    // "SpectrogramWav", "OscopeWav", "SpectrumWav".
    DisplayChain fileDisplays;
    QPushButton* cmdSelectFile = nullptr;
    QLineEdit* WAVfileName = nullptr;
    QPushButton* cmdPlayFile = nullptr;
    QPushButton* cmdStopFile = nullptr;
    QCheckBox* chkLoop = nullptr;
    NumberBox* ansWait = nullptr;
    QPushButton* cmdMystery = nullptr;
    Wheel* ctrlVolume = nullptr;
    QLineEdit* pelagonFolder = nullptr;
};
