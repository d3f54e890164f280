#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "flags/state_flags.h"

class AudioEngine;
class CategoryButtons;
class DisplayPump;
class DisplaySettings;
class FileChooser;
class FrameConnector;
class Led;
class LedSpinner;
class LiveCapture;
class MultiSwitch;
class MysteryGame;
class NumberBox;
class OscilloscopeDisplay;
class Panel;
class Playback;
class PortIo;
class PortPoll;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class RandomSource;
class SampleFeed;
class SoundLibrary;
class SpectrogramDisplay;
class SpectrumDisplay;
class VolumeStage;
class WaveFile;
class WaveFileDialog;
class WaveInput;
class WaveOutput;
class Wheel;

// The sound board's main window. It owns every control, the timers and the state flags,
// builds the rooms that hold the handlers, and wires each control to its handler.
class SoundBoardWindow : public QWidget {
    Q_OBJECT
public:
    // The components the window drives; they outlive it. Null feeds leave the displays
    // without a signal; a null dialog makes the window use its own wave-file dialog.
    struct Components {
        WaveFile& wavFile;
        VolumeStage& volumeStage;
        WaveOutput& wavOut;
        WaveInput& WaveIn;
        FrameConnector& Connector;
        FrameConnector& fileConnector;
        SampleFeed* liveFeed = nullptr;
        SampleFeed* fileFeed = nullptr;
        PortIo& port;
        RandomSource& random;
        FileChooser* OpenDialog = nullptr;
    };

    static constexpr int kCategories = 30;
    static constexpr int kWorkingHeight = 500;
    static constexpr int kDesignWidth = 1058;

    // The real sound components of `engine`, with the port and the generator given.
    static Components componentsOf(AudioEngine& engine, PortIo& port, RandomSource& random);

    explicit SoundBoardWindow(Components components, QWidget* parent = nullptr);
    ~SoundBoardWindow() override;

    void showFileView();
    void showLiveView();

    StateFlags flags;

    // Category grid and the port controls.
    std::array<QPushButton*, kCategories> cmdS{};
    std::array<QCheckBox*, kCategories> chkS{};
    std::array<QPushButton*, 3> clearChk{};
    NumberBox* portVal = nullptr;
    QCheckBox* chkParPort = nullptr;
    QPushButton* cmdSoundBoard = nullptr;

    // Live panel.
    Panel* soundBoardPanel = nullptr;
    SpectrogramDisplay* Spectrogram = nullptr;
    OscilloscopeDisplay* Oscope = nullptr;
    SpectrumDisplay* Spectrum = nullptr;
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
    SpectrogramDisplay* SpectrogramWav = nullptr;
    OscilloscopeDisplay* OscopeWav = nullptr;
    SpectrumDisplay* SpectrumWav = nullptr;
    QPushButton* cmdSelectFile = nullptr;
    QLineEdit* WAVfileName = nullptr;
    QPushButton* cmdPlayFile = nullptr;
    QPushButton* cmdStopFile = nullptr;
    QCheckBox* chkLoop = nullptr;
    NumberBox* ansWait = nullptr;
    QPushButton* cmdMystery = nullptr;
    Wheel* ctrlVolume = nullptr;
    QLineEdit* pelagonFolder = nullptr;

    // Window timers; each one-shot sequence disables its timer when it fires.
    QTimer Timer;
    QTimer portTimer;
    QTimer MysteryTimer1;
    QTimer MysteryTimer2;
    QTimer MysteryTimer3;
    QTimer SoundBoard;

    // The rooms, for tests that drive a handler directly.
    SoundLibrary& library() { return *library_; }
    Playback& playback() { return *playback_; }
    CategoryButtons& categoryButtons() { return *categoryButtons_; }
    PortPoll& portPoll() { return *portPoll_; }
    MysteryGame& mystery() { return *mystery_; }
    LiveCapture& live() { return *live_; }
    DisplaySettings& displaySettings() { return *displaySettings_; }

signals:
    // Shut-down has run and the window has closed.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void createCategoryGrid();
    void createLivePanel();
    void createWavFilePanel();
    void createPortControls();
    void createTimers();
    void createRooms();
    void wireControls();
    void startUp();
    void fitWorkingHeight();

    Components components_;
    std::unique_ptr<WaveFileDialog> ownDialog_;
    std::unique_ptr<SoundLibrary> library_;
    std::unique_ptr<Playback> playback_;
    std::unique_ptr<CategoryButtons> categoryButtons_;
    std::unique_ptr<PortPoll> portPoll_;
    std::unique_ptr<MysteryGame> mystery_;
    std::unique_ptr<LiveCapture> live_;
    std::unique_ptr<DisplaySettings> displaySettings_;
    std::unique_ptr<DisplayPump> livePump_;
    std::unique_ptr<DisplayPump> filePump_;
};
