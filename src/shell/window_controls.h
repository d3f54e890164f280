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
// name as its object name (noted beside a member named otherwise), so tests find it as the user
// does, by what it is.
struct WindowControls {
    // Builds the controls in `window` at their design places, values and stacking.
    static WindowControls create(QWidget& window, const QString& libraryRoot);

    // Category grid and the port controls.
    std::array<QPushButton*, board::kCategoryCount> categoryButtons{};  // cmdS0 to cmdS29
    std::array<QCheckBox*, board::kCategoryCount> selectionBoxes{};     // chkS0 to chkS29
    std::array<QPushButton*, board::kClearButtonCount> clearButtons{};  // clearChk0 to 2
    NumberBox* portValueBox = nullptr;                                  // portVal
    QCheckBox* portCheckBox = nullptr;                                  // chkParPort
    QPushButton* soundBoardButton = nullptr;                            // cmdSoundBoard

    // Live panel.
    Panel* livePanel = nullptr;  // soundBoardPanel
    // "Spectrogram", "Oscope", "Spectrum".
    DisplayChain liveDisplays;
    Led* pcmLed1 = nullptr;
    Led* gainLed1 = nullptr;
    Led* pcmLed2 = nullptr;
    Led* gainLed2 = nullptr;
    QCheckBox* framesReadOutBox = nullptr;  // ckbFrames
    LedSpinner* fftLenSpin = nullptr;
    QCheckBox* accelerateBox = nullptr;    // ckbAccel
    QCheckBox* embossedBox = nullptr;      // ckbEmbossed
    QCheckBox* drawScaleBox = nullptr;     // ckbDrawScale
    QCheckBox* logAmplitudeBox = nullptr;  // ckbLogAmp
    QCheckBox* scrollBox = nullptr;        // ckbScroll
    LedSpinner* ampScaleSpin = nullptr;
    LedSpinner* sensitivitySpin = nullptr;
    MultiSwitch* paletteSwitch = nullptr;
    QPushButton* liveStopButton = nullptr;   // btnStop
    QPushButton* liveStartButton = nullptr;  // btnStart

    // Wave-file panel.
    QFrame* filePanel = nullptr;  // wavFilePanel
    // "SpectrogramWav", "OscopeWav", "SpectrumWav".
    DisplayChain fileDisplays;
    QPushButton* selectFileButton = nullptr;  // cmdSelectFile
    QLineEdit* fileNameBox = nullptr;         // WAVfileName
    QPushButton* playButton = nullptr;        // cmdPlayFile
    QPushButton* fileStopButton = nullptr;    // cmdStopFile
    QCheckBox* loopBox = nullptr;             // chkLoop
    NumberBox* answerWaitBox = nullptr;       // ansWait
    QPushButton* mysteryButton = nullptr;     // cmdMystery
    Wheel* volumeWheel = nullptr;             // ctrlVolume
    QLineEdit* libraryRootBox = nullptr;      // pelagonFolder
};
