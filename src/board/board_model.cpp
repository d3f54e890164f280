#include "board/board_model.h"

#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "platform/audio/audio_devices.h"
#include "platform/input/switch_source.h"
#include "platform/port/port_io.h"
#include "platform/random/random_source.h"

Q_LOGGING_CATEGORY(lcPort, "soundboard.port")

namespace {

// Enabling a timer that already runs leaves its count alone, as a window timer does; only a
// stopped timer is started.
void enable(QTimer& timer) {
    if (!timer.isActive()) timer.start();
}

QString openingText(int seconds) {
    return QStringLiteral("You have ") + QString::number(seconds) +
           QStringLiteral(" Seconds!  What sound is this?");
}

}  // namespace

BoardModel::BoardModel(Devices devices, BoardView& view, DisplayView& displays, Controls controls,
                       QObject* parent)
    : QObject(parent),
      devices_(devices),
      view_(view),
      displayView_(displays),
      library_(devices.random),
      displays_(displays, controls.displays),
      Timer_(makeTimer("Timer", kFramesInterval)),
      portTimer_(makeTimer("portTimer", kPortInterval)),
      MysteryTimer1_(makeTimer("MysteryTimer1", halfWaitMs(controls.answerWait))),
      MysteryTimer2_(makeTimer("MysteryTimer2", halfWaitMs(controls.answerWait))),
      MysteryTimer3_(makeTimer("MysteryTimer3", kHideDelayMs)),
      SoundBoard_(makeTimer("SoundBoard", kTimedLiveMs)),
      root_(std::move(controls.libraryRoot)),
      loop_(controls.loop),
      selection_(controls.selection),
      portCheck_(controls.portCheck),
      framesReadOut_(controls.framesReadOut),
      answerWait_(controls.answerWait) {
    connect(&Timer_, &QTimer::timeout, this, &BoardModel::framesTick);
    connect(&portTimer_, &QTimer::timeout, this, &BoardModel::portTick);
    connect(&MysteryTimer1_, &QTimer::timeout, this, &BoardModel::mysteryTimer1);
    connect(&MysteryTimer2_, &QTimer::timeout, this, &BoardModel::mysteryTimer2);
    connect(&MysteryTimer3_, &QTimer::timeout, this, &BoardModel::mysteryTimer3);
    connect(&SoundBoard_, &QTimer::timeout, this, &BoardModel::timedLiveEnd);
    connect(&devices_.wavOut, &WaveOutput::playbackEnded, this, &BoardModel::playbackEnded);
    connect(&devices_.Connector, &FrameConnector::frame, this, &BoardModel::frame);
}

BoardModel::~BoardModel() = default;

QTimer& BoardModel::makeTimer(const char* name, int interval) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    return *timer;
}

std::int32_t BoardModel::captureRate() const {
    const bool cardRate = sampleRate_ >= kLowestCaptureRate && sampleRate_ <= kHighestCaptureRate;
    return cardRate ? sampleRate_ : kStartSampleRate;
}

int BoardModel::halfWaitMs(int seconds) {
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000 / 2;
    return static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max()));
}

// Start-up and shut-down.

void BoardModel::startUp() {
    Timer_.start();
    portTimer_.start();
    view_.showFileView();
    overflowLit_ = false;
    busy_ = false;
    liveTimed_ = false;
    mysteryActive_ = false;
    sampleRate_ = kStartSampleRate;
    // Only start-up hands a rate to the live spectrogram; captures follow the files' rates.
    displayView_.setSampleRate(DisplayView::Chain::Live, DisplayView::Kind::Spectrogram,
                               sampleRate_);
    displays_.startUp();
    LoadButtonCaptions();
    showTriggerSources();
}

void BoardModel::shutDown() {
    Timer_.stop();
    devices_.WaveIn.close();
    if (answerLoaded_) view_.unloadAnswer();
    answerLoaded_ = false;
}

// Category buttons, selection boxes and captions.

void BoardModel::categoryClicked(int k) {
    if (k < 0 || k >= board::kCategoryCount) return;
    // A click always cuts the current sound, before the folder is even scanned.
    if (filePlaying_) stopPlayback();
    pickAndPlay(k + 1);
}

void BoardModel::pickAndPlay(int switchNumber) {
    const SoundDraw draw =
        library_.PickRandomSound(SoundLibrary::categoryFolder(root_, switchNumber));
    noteLabel(draw.label);
    if (!draw.path.isEmpty()) view_.setFileName(draw.fileName);
    // Set also when empty: a category without sounds leaves nothing loaded, so nothing plays.
    devices_.wavFile.setFileName(draw.path);
    if (!devices_.wavFile.fileName().isEmpty()) startPlayback();
}

void BoardModel::noteLabel(const std::optional<QString>& label) {
    if (label) categoryName_ = *label;
}

void BoardModel::clearClicked(int k) {
    if (k < 0 || k >= board::kClearButtonCount) return;
    for (int i = 0; i < board::kBoxesPerColumn; ++i) {
        const int box = board::kBoxesPerColumn * k + i;
        selection_[static_cast<std::size_t>(box)] = Qt::Unchecked;
        view_.setSelectionBoxChecked(box, false);
    }
}

void BoardModel::selectionBoxChanged(int k, Qt::CheckState state) {
    if (k < 0 || k >= board::kCategoryCount) return;
    selection_[static_cast<std::size_t>(k)] = state;
}

void BoardModel::libraryRootChanged(const QString& text) {
    root_ = text;
    LoadButtonCaptions();
}

void BoardModel::LoadButtonCaptions() {
    for (int n = 1; n <= board::kCategoryCount; ++n) {
        view_.setCategoryCaption(
            n - 1, SoundLibrary::ReadCategoryLabel(SoundLibrary::categoryFolder(root_, n)));
    }
}

// Port switches.

void BoardModel::portCheckChanged(Qt::CheckState state) {
    portCheck_ = state;
}

void BoardModel::portTick() {
    // Grey counts as on here, unlike the loop and selection-box tests.
    if (portCheck_ == Qt::Unchecked) return;

    const std::optional<std::uint8_t> byte =
        devices_.port.DlPortReadPortUchar(board::kPortStatusAddress);
    notePortProblem(byte.has_value());
    showTriggerSources();
    // With no port and no other source there is nothing to act on: keep the last value.
    if (!byte && devices_.switches.empty()) return;

    // Bits 3 to 7 of the status byte form the value; the three low bits are unused lines. The
    // other sources join in as one more switch on the same lines: the lowest switch held
    // anywhere is the value, as a port byte shows one switch. An absent source holds nothing
    // and silences none of the others.
    int value = byte ? *byte / 8 : 0;
    for (const SwitchSource* source : devices_.switches) {
        const int held = source->lowestHeld();
        if (held > 0 && (value == 0 || held < value)) value = held;
    }
    view_.setPortValue(value);

    // Every test reads `busy` anew, so an action that starts something shuts out the rest. No
    // stop comes first and the selection boxes are not consulted: a switch only ever acts
    // while nothing plays.
    for (int n = 1; n <= board::kTimedLivePortValue; ++n) {
        if (value != n || busy_) continue;
        if (n <= board::kLastCategoryPortValue) {
            pickAndPlay(n);
        } else if (n == board::kMysteryPortValue) {
            mysteryFromPort();
        } else {
            timedLiveStart();
        }
    }
}

void BoardModel::notePortProblem(bool portRead) {
    if (!portRead) {
        // No port to read (no hardware, no permission): the port acts on nothing, but the user
        // sees why its switches do nothing.
        QString why = devices_.port.problem();
        if (why.isEmpty()) why = QStringLiteral("No parallel port found");
        if (portProblem_ != why) {
            // The port controls lie below the window's working height, so say it once on the
            // console too.
            qCWarning(lcPort).noquote() << why;
            portProblem_ = why;
            view_.setPortProblem(why);
        }
    } else if (!portProblem_.isEmpty()) {
        portProblem_.clear();
        view_.setPortProblem(QString());
    }
}

void BoardModel::showTriggerSources() {
    // Each source by its name while it works, else by what keeps it from working.
    QStringList lines{portProblem_.isEmpty() ? QStringLiteral("Parallel port") : portProblem_};
    for (const SwitchSource* source : devices_.switches) {
        const QString why = source->problem();
        lines << (why.isEmpty() ? source->name() : why);
    }
    QString summary = lines.join(QLatin1Char('\n'));
    if (summary == triggerSources_) return;
    triggerSources_ = std::move(summary);
    view_.setTriggerSources(triggerSources_);
}

// File panel.

void BoardModel::selectFile() {
    const std::optional<QString> path = view_.chooseWaveFile();
    if (!path) return;
    devices_.wavFile.setFileName(*path);
    // A file that is playing is not stopped first: the new one simply takes over.
    startPlayback();
}

void BoardModel::startPlayback() {
    view_.setPlayEnabled(false);
    view_.setStopEnabled(true);
    filePlaying_ = true;
    view_.showFileView();
    sampleRate_ = devices_.wavFile.sampleRate();
    devices_.wavOut.start();
    userStopped_ = false;
    busy_ = true;
}

void BoardModel::stopPlayback() {
    userStopped_ = true;
    devices_.wavOut.stop();
    view_.setPlayEnabled(true);
    view_.setStopEnabled(false);
    filePlaying_ = false;
}

void BoardModel::playbackEnded() {
    // Only a fully checked box loops; a grey one does not. A playback that played nothing (its
    // start failed, or the file holds no frames) is not restarted: it would fail again at
    // once, for ever, and hold `busy`; the loop ends as after a Stop.
    if (loop_ == Qt::Checked && !userStopped_ && devices_.wavOut.lastPlaybackPlayed()) {
        devices_.wavFile.setPosition(0);
        devices_.wavOut.open();
        devices_.wavOut.start();
        return;
    }
    // During a mystery game the game itself releases `busy` when its answer window hides.
    if (!mysteryActive_) busy_ = false;
    view_.setPlayEnabled(true);
    view_.setStopEnabled(false);
    filePlaying_ = false;
}

void BoardModel::loopChanged(Qt::CheckState state) {
    loop_ = state;
}

void BoardModel::volumeChanged(int level) {
    devices_.volumeStage.setLevel(level);
}

// Mystery game.

void BoardModel::mysteryFromButton() {
    mysteryStart(true);
}

void BoardModel::mysteryFromPort() {
    mysteryStart(false);
}

void BoardModel::mysteryStart(bool fromButton) {
    if (fromButton) devices_.random.reseedFromClock();
    SoundLibrary::Selection selected;
    for (std::size_t i = 0; i < selection_.size(); ++i) selected[i] = selection_[i] == Qt::Checked;
    const MysteryDraw pick = library_.PickMysterySound(root_, selected);
    noteLabel(pick.lastLabelMet);
    // The draw leaves the file-name box blank, whatever it found.
    view_.setFileName(QString());
    // A draw that found nothing eligible starts nothing and leaves a playing file untouched.
    if (pick.path.isEmpty()) return;
    soundFileName_ = pick.fileName;
    devices_.wavFile.setFileName(pick.path);
    if (devices_.wavFile.fileName().isEmpty()) return;

    answerLabel_ = pick.label;
    answerFileName_ = pick.fileName;
    // The stop comes only after a playable draw, so a failed draw never cuts what plays.
    if (fromButton && filePlaying_) stopPlayback();
    startPlayback();
    mysteryActive_ = true;
    enable(MysteryTimer1_);

    answerLoaded_ = true;
    view_.setAnswerText(openingText(answerWait_));
    view_.setAnswerNamesShown(false);
    view_.showAnswer();
}

void BoardModel::mysteryTimer1() {
    if (answerLoaded_) view_.setAnswerText(QStringLiteral("Time is almost up!"));
    enable(MysteryTimer2_);
    MysteryTimer1_.stop();
}

void BoardModel::mysteryTimer2() {
    if (answerLoaded_) {
        view_.setAnswerText(QStringLiteral("Here is the answer."));
        view_.setAnswerNamesShown(true);
        view_.setAnswerNames(answerLabel_, answerFileName_);
    }
    enable(MysteryTimer3_);
    MysteryTimer2_.stop();
}

void BoardModel::mysteryTimer3() {
    MysteryTimer3_.stop();
    if (answerLoaded_) view_.hideAnswer();
    busy_ = false;
    mysteryActive_ = false;
}

void BoardModel::answerWaitChanged(int seconds) {
    answerWait_ = seconds;
    MysteryTimer1_.setInterval(halfWaitMs(seconds));
    MysteryTimer2_.setInterval(halfWaitMs(seconds));
}

// Live capture.

void BoardModel::liveStart() {
    view_.showLiveView();
    devices_.WaveIn.setSampleRate(captureRate());
    devices_.WaveIn.start();
    busy_ = true;
}

void BoardModel::liveStop() {
    devices_.WaveIn.stop();
    userStopped_ = true;
}

void BoardModel::timedLiveStart() {
    liveTimed_ = true;
    SoundBoard_.start();
    liveStart();
}

void BoardModel::timedLiveEnd() {
    if (!liveTimed_) return;
    devices_.WaveIn.stop();
    liveTimed_ = false;
    busy_ = false;
    SoundBoard_.stop();
}

void BoardModel::overflow() {
    overflowLit_ = true;
    view_.setLedLit(BoardView::Led::Pcm1, true);
    view_.setLedLit(BoardView::Led::Pcm2, true);
}

void BoardModel::frame() {
    if (!overflowLit_) return;
    view_.setLedLit(BoardView::Led::Pcm1, false);
    view_.setLedLit(BoardView::Led::Gain1, false);
    view_.setLedLit(BoardView::Led::Pcm2, false);
    view_.setLedLit(BoardView::Led::Gain2, false);
    overflowLit_ = false;
}

void BoardModel::framesTick() {
    const bool readOutOn = framesReadOut_ != Qt::Unchecked;
    const std::int32_t n = devices_.Connector.frameCount();
    if (n != lastFrames_ && readOutOn) {
        const std::int32_t m = devices_.Connector.frameCount();
        // One blank before the number, and one more where a sign would stand.
        const QString number =
            m < 0 ? QString::number(m) : QStringLiteral(" ") + QString::number(m);
        view_.setFramesCaption(QStringLiteral(" ") + number + QStringLiteral(" frames/s"));
        lastFrames_ = m;
    }
    devices_.Connector.resetFrameCount();
}

void BoardModel::framesReadOutChanged(Qt::CheckState state) {
    framesReadOut_ = state;
}
