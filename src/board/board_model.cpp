#include "board/board_model.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <memory>

#include "platform/audio/audio_devices.h"
#include "platform/input/switch_source.h"
#include "platform/random/random_source.h"

namespace {

// Enabling a timer that already runs leaves its count alone, as a window timer does; only a
// stopped timer is started.
void enable(QTimer& timer) {
    if (!timer.isActive()) timer.start();
}

std::optional<QString> labelOrNone(const QString& label) {
    if (label.isEmpty()) return std::nullopt;
    return label;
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
      usage_(devices.journal),
      start_(controls),
      framesTimer_(makeTimer("Timer", kFramesInterval)),
      portTimer_(makeTimer("portTimer", kPortInterval)),
      warningTimer_(makeTimer("MysteryTimer1", halfWaitMs(controls.answerWait))),
      revealTimer_(makeTimer("MysteryTimer2", halfWaitMs(controls.answerWait))),
      hideAnswerTimer_(makeTimer("MysteryTimer3", kHideDelayMs)),
      timedLiveTimer_(makeTimer("SoundBoard", kTimedLiveMs)),
      idleResetTimer_(makeTimer("idleResetTimer", 0)),
      root_(std::move(controls.libraryRoot)),
      loop_(controls.loop),
      selection_(controls.selection),
      portCheck_(controls.portCheck),
      framesReadOut_(controls.framesReadOut),
      answerWait_(controls.answerWait) {
    sources_.push_back(&devices_.port);
    sourceKinds_.push_back(UsageRecord::Source::Port);
    if (devices_.keys != nullptr) {
        sources_.push_back(devices_.keys);
        sourceKinds_.push_back(UsageRecord::Source::Key);
    }
    for (SwitchSource* source : devices_.switches) {
        sources_.push_back(source);
        sourceKinds_.push_back(UsageRecord::Source::Device);
    }
    if (!devices_.clock) {
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        devices_.clock = [elapsed] { return elapsed->elapsed(); };
    }
    idleResetTimer_.setSingleShot(true);
    connect(&framesTimer_, &QTimer::timeout, this, &BoardModel::framesTick);
    connect(&portTimer_, &QTimer::timeout, this, &BoardModel::portTick);
    connect(&warningTimer_, &QTimer::timeout, this, &BoardModel::mysteryTimer1);
    connect(&revealTimer_, &QTimer::timeout, this, &BoardModel::mysteryTimer2);
    connect(&hideAnswerTimer_, &QTimer::timeout, this, &BoardModel::mysteryTimer3);
    connect(&timedLiveTimer_, &QTimer::timeout, this, &BoardModel::timedLiveEnd);
    connect(&idleResetTimer_, &QTimer::timeout, this, &BoardModel::idleResetTick);
    connect(&devices_.wavOut, &WaveOutput::playbackEnded, this, &BoardModel::playbackEnded);
    connect(&devices_.liveConnector, &FrameConnector::frame, this, &BoardModel::frame);
    if (devices_.route)
        connect(devices_.route, &SoundRoute::routeChanged, this, &BoardModel::soundRouteChanged);
    if (devices_.libraryChanges) {
        connect(devices_.libraryChanges, &LibraryChanges::changed, this,
                &BoardModel::libraryChangedOnDisk);
    }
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

// The file view, nothing running and the live spectrogram at the start rate: the board as start-up
// leaves it and as the idle reset brings it back.
void BoardModel::takeStartState() {
    view_.showFileView();
    overflowLit_ = false;
    busy_ = false;
    liveTimed_ = false;
    mysteryActive_ = false;
    sampleRate_ = kStartSampleRate;
    // Only this hands a rate to the live spectrogram; captures follow the files' rates.
    displayView_.setSampleRate(DisplayView::Chain::Live, DisplayView::Kind::Spectrogram,
                               sampleRate_);
}

void BoardModel::startUp() {
    framesTimer_.start();
    portTimer_.start();
    takeStartState();
    displays_.startUp();
    loadButtonCaptions();
    if (devices_.libraryChanges) devices_.libraryChanges->watch(root_);
    if (devices_.route) routeText_ = devices_.route->routeText();
    showTriggerSources();
}

void BoardModel::shutDown() {
    framesTimer_.stop();
    idleResetTimer_.stop();
    devices_.waveIn.stop();
    endCapture();
    if (answerLoaded_) view_.unloadAnswer();
    answerLoaded_ = false;
}

// Category buttons, selection boxes and captions.

void BoardModel::categoryClicked(int k) {
    if (k < 0 || k >= board::kCategoryCount) return;
    // A click always cuts the current sound, before the folder is even scanned.
    if (filePlaying_) stopPlayback();
    pickAndPlay(k + 1, UsageRecord::Source::Screen, false);
}

void BoardModel::pickAndPlay(int switchNumber, UsageRecord::Source source, bool fromSwitch) {
    const SoundDraw draw =
        library_.pickRandomSound(SoundLibrary::categoryFolder(root_, switchNumber));
    noteLabel(draw.label);
    if (!draw.path.isEmpty()) view_.setFileName(draw.fileName);
    // Set also when empty: a category without sounds leaves nothing loaded, so nothing plays.
    if (!loadFile(draw.path)) return;
    recordPlay({.source = source,
                .switchNumber = fromSwitch ? std::optional<int>(switchNumber) : std::nullopt,
                .category = switchNumber,
                .label = draw.label,
                .file = draw.fileName});
    startPlayback();
}

// Loads `path` into the file chain; a file that is there but cannot be opened is an error of
// the record. True when something is loaded.
bool BoardModel::loadFile(const QString& path) {
    devices_.wavFile.setFileName(path);
    if (!devices_.wavFile.fileName().isEmpty()) return true;
    if (!path.isEmpty())
        usage_.error("play", QFileInfo(path).fileName(),
                     QStringLiteral("the file could not be opened"));
    return false;
}

void BoardModel::recordPlay(const UsageRecord::Play& play) {
    lastPlay_ = play;
    usage_.played(play);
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
    loadButtonCaptions();
    if (devices_.libraryChanges) devices_.libraryChanges->watch(root_);
}

void BoardModel::libraryChangedOnDisk() {
    loadButtonCaptions();
}

void BoardModel::soundRouteChanged(const QString& text) {
    routeText_ = text;
    showTriggerSources();
}

void BoardModel::loadButtonCaptions() {
    QStringList sounds;
    for (int n = 1; n <= board::kCategoryCount; ++n) {
        const QString folder = SoundLibrary::categoryFolder(root_, n);
        view_.setCategoryCaption(n - 1, SoundLibrary::readCategoryLabel(folder));
        if (devices_.librarySounds) sounds << SoundLibrary::soundPaths(folder);
    }
    if (devices_.librarySounds) devices_.librarySounds->setLibrary(sounds);
}

// Port switches.

void BoardModel::portCheckChanged(Qt::CheckState state) {
    portCheck_ = state;
}

void BoardModel::portTick() {
    actOnSwitches(true);
}

void BoardModel::switchPressed() {
    actOnSwitches(false);
}

void BoardModel::actOnSwitches(bool readSources) {
    // Grey counts as on here, unlike the loop and selection-box tests.
    if (portCheck_ == Qt::Unchecked) return;

    // The lowest switch held anywhere is the value, as a port byte shows one switch. A source
    // that cannot be read gives nothing and silences none of the others; with nothing readable
    // at all there is nothing to act on, and the read-out keeps the last value.
    bool anyValue = false;
    int value = 0;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        SwitchSource* source = sources_[i];
        if (readSources) source->poll();
        if (!source->hasValue()) continue;
        anyValue = true;
        const int held = source->lowestHeld();
        if (held > 0 && (value == 0 || held < value)) {
            value = held;
            switchSource_ = sourceKinds_[i];
        }
    }
    showPortProblem();
    showTriggerSources();
    if (!anyValue) return;
    view_.setPortValue(value);
    // A switch held is someone at the station, whether it acts or not.
    if (value > 0) userActivity();

    // Every test reads `busy` anew, so an action that starts something shuts out the rest. No
    // stop comes first and the selection boxes are not consulted: a switch only ever acts
    // while nothing plays.
    for (int n = 1; n <= board::kTimedLivePortValue; ++n) {
        if (value != n || busy_) continue;
        if (n <= board::kLastCategoryPortValue) {
            pickAndPlay(n, switchSource_, true);
        } else if (n == board::kMysteryPortValue) {
            mysteryFromPort();
        } else {
            timedLiveStart();
        }
    }
}

void BoardModel::showPortProblem() {
    const QString why = devices_.port.problem();
    if (why == portProblem_) return;
    portProblem_ = why;
    view_.setPortProblem(why);
    if (!why.isEmpty()) usage_.error("port", std::nullopt, why);
}

void BoardModel::showTriggerSources() {
    // Each source by its name while it works, else by what keeps it from working.
    QStringList lines;
    for (const SwitchSource* source : sources_) {
        const QString why = source->problem();
        lines << (why.isEmpty() ? source->name() : why);
    }
    if (!routeText_.isEmpty()) lines << routeText_;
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
    const QString name = QFileInfo(*path).fileName();
    // A file that cannot be opened is told by the playback that plays nothing.
    lastPlay_ = {.source = UsageRecord::Source::Screen,
                 .switchNumber = std::nullopt,
                 .category = std::nullopt,
                 .label = std::nullopt,
                 .file = name};
    if (!devices_.wavFile.fileName().isEmpty()) recordPlay(lastPlay_);
    // A file that is playing is not stopped first: the new one simply takes over.
    startPlayback();
}

void BoardModel::playClicked() {
    if (!devices_.wavFile.fileName().isEmpty()) {
        UsageRecord::Play again = lastPlay_;
        again.source = UsageRecord::Source::Screen;
        again.switchNumber.reset();
        recordPlay(again);
    }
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
    const bool played = devices_.wavOut.lastPlaybackPlayed();
    if (loop_ == Qt::Checked && !userStopped_ && played) {
        devices_.wavFile.setPosition(0);
        devices_.wavOut.start();
        return;
    }
    if (!played && !userStopped_)
        usage_.error("play", lastPlay_.file, QStringLiteral("nothing of the file was played"));
    restartIdleWait();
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
    const MysteryDraw pick = library_.pickMysterySound(root_, selected);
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
    lastPlay_ = {
        .source = fromButton ? UsageRecord::Source::Screen : switchSource_,
        .switchNumber = fromButton ? std::nullopt : std::optional<int>(board::kMysteryPortValue),
        .category = pick.category,
        .label = labelOrNone(pick.label),
        .file = pick.fileName};
    usage_.mysteryDrawn(lastPlay_);
    // The stop comes only after a playable draw, so a failed draw never cuts what plays.
    if (fromButton && filePlaying_) stopPlayback();
    startPlayback();
    mysteryActive_ = true;
    enable(warningTimer_);

    answerLoaded_ = true;
    view_.setAnswerText(openingText(answerWait_));
    view_.setAnswerNamesShown(false);
    view_.showAnswer();
}

void BoardModel::mysteryTimer1() {
    if (answerLoaded_) view_.setAnswerText(QStringLiteral("Time is almost up!"));
    enable(revealTimer_);
    warningTimer_.stop();
}

void BoardModel::mysteryTimer2() {
    if (answerLoaded_) {
        view_.setAnswerText(QStringLiteral("Here is the answer."));
        view_.setAnswerNamesShown(true);
        view_.setAnswerNames(answerLabel_, answerFileName_);
        usage_.mysteryRevealed(answerLabel_, answerFileName_);
    }
    enable(hideAnswerTimer_);
    revealTimer_.stop();
}

void BoardModel::mysteryTimer3() {
    hideAnswerTimer_.stop();
    if (answerLoaded_) view_.hideAnswer();
    busy_ = false;
    mysteryActive_ = false;
    restartIdleWait();
}

void BoardModel::answerWaitChanged(int seconds) {
    answerWait_ = seconds;
    warningTimer_.setInterval(halfWaitMs(seconds));
    revealTimer_.setInterval(halfWaitMs(seconds));
}

// Live capture.

void BoardModel::liveStart() {
    view_.showLiveView();
    devices_.waveIn.setSampleRate(captureRate());
    devices_.waveIn.start();
    busy_ = true;
    // A start during a capture carries on with it.
    if (captureRunning_) return;
    captureRunning_ = true;
    captureSource_ = UsageRecord::Source::Screen;
    captureStartMs_ = now();
    captureOverflows_ = 0;
    captureRate_ = captureRate();
}

void BoardModel::liveStop() {
    devices_.waveIn.stop();
    userStopped_ = true;
    endCapture();
}

void BoardModel::timedLiveStart() {
    liveTimed_ = true;
    // A second value 16 while the first capture's time runs (a clicked sound in between has
    // ended and released `busy`) keeps that capture's end, as the game's timers keep theirs.
    enable(timedLiveTimer_);
    liveStart();
    captureSource_ = switchSource_;
}

void BoardModel::timedLiveEnd() {
    if (!liveTimed_) return;
    devices_.waveIn.stop();
    liveTimed_ = false;
    busy_ = false;
    timedLiveTimer_.stop();
    endCapture();
}

void BoardModel::endCapture() {
    if (!captureRunning_) return;
    captureRunning_ = false;
    usage_.captured(captureSource_, captureRate_, now() - captureStartMs_, captureOverflows_);
    restartIdleWait();
}

qint64 BoardModel::now() const {
    return devices_.clock();
}

void BoardModel::overflow() {
    if (captureRunning_) ++captureOverflows_;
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
    const std::int32_t n = devices_.liveConnector.frameCount();
    if (n != lastFrames_ && readOutOn) {
        const std::int32_t m = devices_.liveConnector.frameCount();
        // One blank before the number, and one more where a sign would stand.
        const QString number =
            m < 0 ? QString::number(m) : QStringLiteral(" ") + QString::number(m);
        view_.setFramesCaption(QStringLiteral(" ") + number + QStringLiteral(" frames/s"));
        lastFrames_ = m;
    }
    devices_.liveConnector.resetFrameCount();
}

void BoardModel::framesReadOutChanged(Qt::CheckState state) {
    framesReadOut_ = state;
}

// Idle reset.

void BoardModel::setIdleReset(int seconds) {
    idleResetSeconds_ = std::max(0, seconds);
    const std::int64_t ms = static_cast<std::int64_t>(idleResetSeconds_) * 1000;
    idleResetTimer_.setInterval(
        static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max())));
    if (idleResetSeconds_ > 0)
        idleResetTimer_.start();
    else
        idleResetTimer_.stop();
}

void BoardModel::userActivity() {
    restartIdleWait();
}

void BoardModel::restartIdleWait() {
    if (idleResetSeconds_ > 0) idleResetTimer_.start();
}

void BoardModel::idleResetTick() {
    idleResetTimer_.stop();
    if (idleResetSeconds_ == 0) return;
    // Whatever runs is someone's visit still: the wait starts again when it ends.
    if (filePlaying_ || mysteryActive_ || captureRunning_ || liveTimed_) {
        restartIdleWait();
        return;
    }
    resetToStart();
    usage_.idleReset(idleResetSeconds_);
}

void BoardModel::resetToStart() {
    view_.restoreStartControls();
    displayView_.clearDisplays();
    if (answerLoaded_) view_.unloadAnswer();
    answerLoaded_ = false;
    takeStartState();
    view_.setFileName(QString());
    view_.setPlayEnabled(false);
    view_.setStopEnabled(false);
    devices_.wavFile.setFileName(QString());
    lastPlay_ = {};
    devices_.volumeStage.setLevel(start_.volume);

    loop_ = start_.loop;
    selection_ = start_.selection;
    framesReadOut_ = start_.framesReadOut;
    answerWaitChanged(start_.answerWait);
    lastFrames_ = 0;
    for (BoardView::Led led :
         {BoardView::Led::Pcm1, BoardView::Led::Gain1, BoardView::Led::Pcm2, BoardView::Led::Gain2})
        view_.setLedLit(led, false);
    userStopped_ = false;
    displays_.resetToStart();
    if (root_ != start_.libraryRoot) {
        root_ = start_.libraryRoot;
        loadButtonCaptions();
    }
}
