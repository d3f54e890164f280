#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

#include "board/board_model.h"
#include "shell/tap_filter.h"
#include "shell/window_controls.h"

class DisplayPump;
class FileChooser;
class KeyHeldState;
class KioskScreen;
class SampleFeed;
class WaveFileDialog;
class WindowView;

// The sound board's main window: the controls in their places, the board model that decides
// what each of them does, and the view through which the board shows it.
class SoundBoardWindow : public QWidget {
    Q_OBJECT
public:
    // The components the window drives; they outlive it. The board's devices, then what only
    // the window uses: null feeds leave the displays without a signal; a null chooser makes
    // the window use its own wave-file dialog.
    struct Components {
        BoardModel::Devices devices;
        SampleFeed* liveFeed = nullptr;
        SampleFeed* fileFeed = nullptr;
        // The wave-file open dialog (`OpenDialog`).
        FileChooser* fileChooser = nullptr;
        // The window's keys as push buttons: fed with the keys pressed while the window has
        // the focus, except those typed into a text box. Polled after the port and before the
        // other sources (input devices). None by default.
        KeyHeldState* keys = nullptr;
        // The root box's text at start; empty: the build's default library.
        QString libraryRoot = {};
        // The window as the station's whole screen (see KioskScreen): shown there, scaled,
        // and closed only by close() on the window itself, the stop path.
        bool kiosk = false;
        // Seconds without input after which the board goes back to its start; 0: never.
        int idleResetSeconds = 0;
        // A second tap on the same press button within this is the first one again (see
        // TapFilter); zero takes every tap. The station's debounce, as its keys and devices
        // have it.
        std::chrono::milliseconds tapDebounce{0};
        // The time the taps are judged by; steady_clock::now when empty.
        TapFilter::Clock tapClock = {};
    };

    static constexpr int kWorkingHeight = 500;
    static constexpr int kDesignWidth = 1058;

    explicit SoundBoardWindow(Components components, QWidget* parent = nullptr);
    ~SoundBoardWindow() override;

    // Sets the library root box's text as if the user had typed it.
    void setLibraryRoot(const QString& text);
    // Checks or unchecks "Check Parallel Port".
    void setHardwareTriggersOn(bool on);

    void setVisible(bool visible) override;

    // The board behind the window, for reading its state.
    BoardModel& board() { return *board_; }
    // The screen the window fills on a kiosk, or null.
    KioskScreen* kioskScreen() { return kiosk_.get(); }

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
    // The main window (or the kiosk screen showing it) or the answer window: keys are push
    // buttons while any of them has the focus.
    bool isBoardWindow(const QWidget* window) const;
    void fitWorkingHeight();
    void keepOffTaskBar();

    Components components_;
    TapFilter taps_;
    WindowControls controls_;
    std::unique_ptr<WaveFileDialog> ownDialog_;
    std::unique_ptr<WindowView> view_;
    std::unique_ptr<BoardModel> board_;
    std::unique_ptr<DisplayPump> displayPump_;
    std::unique_ptr<KioskScreen> kiosk_;
};
