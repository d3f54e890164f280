#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "shell/window_controls.h"

class AudioEngine;
class BoardModel;
class DisplayPump;
class FileChooser;
class FrameConnector;
class KeyHeldState;
class PortIo;
class RandomSource;
class SampleFeed;
class SwitchSource;
class VolumeStage;
class WaveFile;
class WaveFileDialog;
class WaveInput;
class WaveOutput;
class WindowView;

// The sound board's main window: the controls in their places, the board model that decides
// what each of them does, and the view through which the board shows it.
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
        // The window's keys as push buttons: fed with the keys pressed while the window has
        // the focus, except those typed into a text box. Polled with the port, as are the
        // other sources (input devices). None by default.
        KeyHeldState* keys = nullptr;
        std::vector<SwitchSource*> switches = {};
        // The root box's text at start; empty: the build's default library.
        QString libraryRoot = {};
    };

    static constexpr int kWorkingHeight = 500;
    static constexpr int kDesignWidth = 1058;

    // The real sound components of `engine`, with the port and the generator given.
    static Components componentsOf(AudioEngine& engine, PortIo& port, RandomSource& random);

    explicit SoundBoardWindow(Components components, QWidget* parent = nullptr);
    ~SoundBoardWindow() override;

    // Sets the library root box's text as if the user had typed it.
    void setLibraryRoot(const QString& text);
    // Checks or unchecks "Check Parallel Port".
    void setHardwareTriggersOn(bool on);

    // The board behind the window, for reading its state.
    BoardModel& board() { return *board_; }

signals:
    // Shut-down has run and the window has closed.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fitWorkingHeight();
    void keepOffTaskBar();

    Components components_;
    WindowControls controls_;
    std::unique_ptr<WaveFileDialog> ownDialog_;
    std::unique_ptr<WindowView> view_;
    std::unique_ptr<BoardModel> board_;
    std::unique_ptr<DisplayPump> displayPump_;
};
