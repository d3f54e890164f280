#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <Qt>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "board/board_constants.h"
#include "board/board_view.h"
#include "board/display_settings.h"
#include "board/sound_library.h"
#include "board/usage_record.h"
#include "board/station_links.h"
#include "platform/analysis/limits.h"

class FrameConnector;
class LibrarySounds;
class SwitchSource;
class RandomSource;
class VolumeStage;
class WaveFile;
class WaveInput;
class WaveOutput;

inline std::array<Qt::CheckState, board::kCategoryCount> allChecked() {
    std::array<Qt::CheckState, board::kCategoryCount> states{};
    states.fill(Qt::Checked);
    return states;
}

// The sound board: what each click, key, tick and device notification does. It holds the
// state that coordinates the handlers and the values of the controls it consults later; it
// drives the sound components and the generator, polls the switch sources, and tells a view
// what to show. Every handler runs on the UI thread, one at a time.
//
// Its six timers are children named as the window names them ("Timer", "portTimer",
// "MysteryTimer1" to "MysteryTimer3", "SoundBoard"); each one-shot sequence disables its
// timer when it fires. A seventh, "idleResetTimer", waits for the station to be left alone.
//
// It writes the usage record: each sound played and from where, each mystery game, each live
// capture, each idle reset and each failure to play.
class BoardModel : public QObject {
    Q_OBJECT
public:
    struct Devices {
        WaveFile& wavFile;
        VolumeStage& volumeStage;
        WaveOutput& wavOut;
        WaveInput& waveIn;
        FrameConnector& liveConnector;
        // The push buttons on the parallel port's status lines; the port value read-out shows
        // why it holds nothing.
        SwitchSource& port;
        RandomSource& random;
        // Push buttons beside the parallel port (the window's keys, input devices), polled with
        // it; none by default.
        std::vector<SwitchSource*> switches = {};
        // Told every sound of every category whenever the captions are read; none by default.
        LibrarySounds* librarySounds = nullptr;
        // The window's keys as push buttons, polled after the port and before `switches`;
        // none by default.
        SwitchSource* keys = nullptr;
        // Where the usage record goes with its fields; none: standard error alone.
        UsageJournal* journal = nullptr;
        // Milliseconds on a steady clock, for the length of a capture; empty: the process's.
        std::function<qint64()> clock = {};
        // Where sound goes, shown under the trigger sources; none shows nothing.
        SoundRoute* route = nullptr;
        // The library's changes on disk, after which the captions are read again; none: they
        // are read when the root box changes only.
        LibraryChanges* libraryChanges = nullptr;
    };

    // The start values of the controls the board consults after they have changed.
    struct Controls {
        QString libraryRoot;
        Qt::CheckState loop = Qt::Unchecked;
        std::array<Qt::CheckState, board::kCategoryCount> selection = allChecked();
        Qt::CheckState portCheck = Qt::Unchecked;
        Qt::CheckState framesReadOut = Qt::Checked;
        int answerWait = 5;
        int volume = 16384;
        DisplaySettings::Start displays;
    };

    static constexpr int kFramesInterval = 1000;
    static constexpr int kPortInterval = 100;
    static constexpr int kHideDelayMs = 3000;
    static constexpr int kTimedLiveMs = 5000;
    static constexpr int kStartSampleRate = analysis::kDefaultSampleRate;
    // The rates a sound card can be asked to capture at.
    static constexpr int kLowestCaptureRate = 8000;
    static constexpr int kHighestCaptureRate = 192000;

    BoardModel(Devices devices, BoardView& view, DisplayView& displays, Controls controls,
               QObject* parent = nullptr);
    ~BoardModel() override;

    // Start-up: starts the port poll and the frames read-out, shows the file view, clears the
    // flags, applies the display options that start-up applies, captions the buttons and names
    // the hardware trigger sources.
    void startUp();
    // Shut-down: stops the frames read-out, closes the audio capture, unloads the answer window.
    void shutDown();

    // Category buttons (k = 0 to 29, switch number k + 1) and CLR buttons (k = 0 to 2).
    void categoryClicked(int k);
    void clearClicked(int k);
    void selectionBoxChanged(int k, Qt::CheckState state);
    void libraryRootChanged(const QString& text);
    void loadButtonCaptions();
    // The library changed on disk: the captions are read again.
    void libraryChangedOnDisk();
    // Where sound goes changed.
    void soundRouteChanged(const QString& text);

    // Port switches.
    void portCheckChanged(Qt::CheckState state);
    void portTick();
    // A switch went down on a source that tells of its presses as they happen (the window's
    // keys, an input device): acted on at once under the tick's rules, so a press is not kept
    // waiting for the next tick. The port is not read again: it raises no event of its own and
    // keeps its tick, and the switches it showed then still count.
    void switchPressed();

    // File panel.
    void selectFile();
    void startPlayback();
    void stopPlayback();
    void playbackEnded();
    void loopChanged(Qt::CheckState state);
    void volumeChanged(int level);

    // Mystery game: the button reseeds the generator and stops a playing file after the draw;
    // port value 15 does neither.
    void mysteryFromButton();
    void mysteryFromPort();
    void mysteryTimer1();
    void mysteryTimer2();
    void mysteryTimer3();
    void answerWaitChanged(int seconds);

    // Live capture.
    void liveStart();
    void liveStop();
    void timedLiveStart();
    void timedLiveEnd();
    void overflow();
    void frame();
    void framesTick();
    void framesReadOutChanged(Qt::CheckState state);

    // The Play button: the loaded file again, from the screen.
    void playClicked();

    // Idle reset: after `seconds` with no input and nothing running, the board comes back to
    // what it showed right after start. 0 (the default) turns it off.
    void setIdleReset(int seconds);
    int idleResetSeconds() const { return idleResetSeconds_; }
    // A click, key, touch or push button anywhere in the window: the wait starts again.
    void userActivity();
    void idleResetTick();
    // A live capture runs, timed or not.
    bool captureRunning() const { return captureRunning_; }

    DisplaySettings& displaySettings() { return displays_; }

    // The state the handlers share.
    std::int32_t lastFrames() const { return lastFrames_; }
    bool overflowLit() const { return overflowLit_; }
    bool userStopped() const { return userStopped_; }
    // A playback or a live capture runs; the port switches wait for it.
    bool busy() const { return busy_; }
    bool liveTimed() const { return liveTimed_; }
    bool mysteryActive() const { return mysteryActive_; }
    // A file plays: Stop is enabled and Play is not.
    bool filePlaying() const { return filePlaying_; }
    bool answerLoaded() const { return answerLoaded_; }
    // The label of the last category folder scanned that held one.
    const QString& categoryName() const { return categoryName_; }
    // The file name of the sound the last mystery draw accepted.
    const QString& soundFileName() const { return soundFileName_; }
    // The rate of the next live capture: that of the last file whose playback started.
    std::int32_t sampleRate() const { return sampleRate_; }
    // The rate a live capture opens at: sampleRate where a sound card can take it, else the
    // start rate, so a file of 1 Hz or 768 kHz never leaves the live view at an absurd rate.
    std::int32_t captureRate() const;
    const QString& libraryRoot() const { return root_; }

    // The interval of the first two mystery timers for an answer wait of `seconds`: half the
    // wait, and never below 0 so that every game still reaches its end and releases `busy`.
    static int halfWaitMs(int seconds);

private:
    QTimer& makeTimer(const char* name, int interval);
    void pickAndPlay(int switchNumber, UsageRecord::Source source, bool fromSwitch);
    void actOnSwitches(bool readSources);
    bool loadFile(const QString& path);
    void recordPlay(const UsageRecord::Play& play);
    void endCapture();
    void restartIdleWait();
    qint64 now() const;
    void resetToStart();
    void takeStartState();
    void mysteryStart(bool fromButton);
    void noteLabel(const std::optional<QString>& label);
    void showPortProblem();
    void showTriggerSources();

    Devices devices_;
    BoardView& view_;
    DisplayView& displayView_;
    SoundLibrary library_;
    DisplaySettings displays_;
    // The port first, then the sources beside it, in the order the summary names them, and
    // what each one is in the usage record.
    std::vector<SwitchSource*> sources_;
    std::vector<UsageRecord::Source> sourceKinds_;
    UsageRecord usage_;
    const Controls start_;

    QTimer& framesTimer_;  // "Timer"
    QTimer& portTimer_;
    // The game's three steps: the warning, the reveal, and hiding the answer window.
    QTimer& warningTimer_;     // "MysteryTimer1"
    QTimer& revealTimer_;      // "MysteryTimer2"
    QTimer& hideAnswerTimer_;  // "MysteryTimer3"
    QTimer& timedLiveTimer_;   // "SoundBoard"
    QTimer& idleResetTimer_;
    int idleResetSeconds_ = 0;

    // The values of the controls, as they last changed.
    QString root_;
    Qt::CheckState loop_;
    std::array<Qt::CheckState, board::kCategoryCount> selection_;
    Qt::CheckState portCheck_;
    Qt::CheckState framesReadOut_;
    int answerWait_;

    std::int32_t lastFrames_ = 0;
    bool overflowLit_ = false;
    bool userStopped_ = false;
    bool busy_ = false;
    bool liveTimed_ = false;
    bool mysteryActive_ = false;
    QString categoryName_;
    QString soundFileName_;
    std::int32_t sampleRate_ = kStartSampleRate;
    bool filePlaying_ = false;
    // The port's problem as the read-out shows it.
    QString portProblem_;
    QString triggerSources_;
    QString routeText_;

    // What the draw yielded when the current game started; the reveal shows this and not
    // whatever a later scan has left.
    bool answerLoaded_ = false;
    QString answerLabel_;
    QString answerFileName_;

    // The usage record's side: what the last start played, for the Play button; the source
    // of the push button that acted last; the capture under way.
    UsageRecord::Play lastPlay_;
    UsageRecord::Source switchSource_ = UsageRecord::Source::Port;
    bool captureRunning_ = false;
    UsageRecord::Source captureSource_ = UsageRecord::Source::Screen;
    qint64 captureStartMs_ = 0;
    int captureOverflows_ = 0;
    std::int32_t captureRate_ = 0;
};
