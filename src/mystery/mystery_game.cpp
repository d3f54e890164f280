/*
 * Runs the guessing game as a chain of three timers. `start` draws a sound, plays it and opens the
 * answer window with Timer1 running. Each timer handler enables the next timer and then stops its
 * own: a warning, then the reveal, then the hide, which clears `busy` and `mysteryActive`. The
 * answer window is created lazily and held through a QPointer, so each handler skips it if it has
 * gone.
 */
#include "mystery/mystery_game.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "flags/state_flags.h"
#include "library/sound_library.h"
#include "platform/audio/audio_devices.h"
#include "platform/controls/number_box.h"
#include "platform/random/random_source.h"

namespace {

// Enabling a timer that already runs leaves its count alone, as a window timer does; only a
// stopped timer is started.
void enable(QTimer& timer) {
    // Calling `start()` on an active QTimer would restart its count, so only a stopped timer is
    // started.
    if (!timer.isActive()) timer.start();
}

QString openingText(int seconds) {
    return QStringLiteral("You have ") + QString::number(seconds) +
           QStringLiteral(" Seconds!  What sound is this?");
}

}  // namespace

MysteryGame::MysteryGame(QTimer& MysteryTimer1, QTimer& MysteryTimer2, QTimer& MysteryTimer3,
                         NumberBox& ansWait, QLineEdit& pelagonFolder, QPushButton& cmdStopFile,
                         SoundLibrary& library, WaveFile& wavFile, RandomSource& random,
                         StateFlags& flags, std::function<void()> startPlayback,
                         std::function<void()> stopPlayback)
    : MysteryTimer1_(MysteryTimer1),
      MysteryTimer2_(MysteryTimer2),
      MysteryTimer3_(MysteryTimer3),
      ansWait_(ansWait),
      pelagonFolder_(pelagonFolder),
      cmdStopFile_(cmdStopFile),
      library_(library),
      wavFile_(wavFile),
      random_(random),
      flags_(flags),
      startPlayback_(std::move(startPlayback)),
      stopPlayback_(std::move(stopPlayback)) {
    // Only Timer3 gets a fixed interval here. The first two take theirs from
    // `onAnswerWaitChanged`.
    MysteryTimer3_.setInterval(kHideDelayMs);
}

MysteryGame::~MysteryGame() {
    unloadAnswer();
}

int MysteryGame::halfWaitMs(int seconds) {
    // The product is formed in 64 bits so that a large wait cannot overflow int. For example, 30 s
    // gives 15000 ms, a negative wait gives 0, and an enormous wait gives INT_MAX.
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000 / 2;
    return static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max()));
}

void MysteryGame::startFromButton() {
    start(true);
}

void MysteryGame::startFromPort() {
    start(false);
}

void MysteryGame::start(bool fromButton) {
    if (fromButton) random_.reseedFromClock();
    const MysteryPick pick = library_.PickMysterySound(pelagonFolder_.text());
    // A draw that found nothing eligible starts nothing and leaves a playing file untouched.
    if (pick.path.isEmpty()) return;
    wavFile_.setFileName(pick.path);
    // This also returns when `setFileName` leaves the name empty, and in that case the answer
    // fields and playback stay untouched.
    if (wavFile_.fileName().isEmpty()) return;

    answerLabel_ = pick.label;
    answerFileName_ = pick.fileName;
    // The stop comes only after a playable draw, so a failed draw never cuts what plays.
    if (fromButton && cmdStopFile_.isEnabled() && stopPlayback_) stopPlayback_();
    if (startPlayback_) startPlayback_();
    flags_.mysteryActive = true;
    // The opening text is built from `ansWait_` at start, but the timers run on whatever intervals
    // `onAnswerWaitChanged` last set.
    enable(MysteryTimer1_);

    MysteryAnswer& window = answer();
    window.mainText->setText(openingText(ansWait_.value()));
    // These four labels stay hidden until Timer2 reveals them, so a reused window does not show
    // the last game's answer.
    window.catName->hide();
    window.specificName->hide();
    window.folderNm->hide();
    window.fileNm->hide();
    window.show();
    window.raise();
}

void MysteryGame::onTimer1() {
    if (MysteryAnswer* window = answer_.data()) {
        window->mainText->setText(QStringLiteral("Time is almost up!"));
    }
    // The next timer is enabled before this one stops, so the chain never has a moment with no
    // timer pending.
    enable(MysteryTimer2_);
    MysteryTimer1_.stop();
}

void MysteryGame::onTimer2() {
    if (MysteryAnswer* window = answer_.data()) {
        window->mainText->setText(QStringLiteral("Here is the answer."));
        window->catName->show();
        window->specificName->show();
        window->folderNm->show();
        window->fileNm->show();
        // The reveal shows the names saved at start rather than anything read at this point.
        window->folderNm->setText(answerLabel_);
        window->fileNm->setText(answerFileName_);
    }
    enable(MysteryTimer3_);
    MysteryTimer2_.stop();
}

void MysteryGame::onTimer3() {
    MysteryTimer3_.stop();
    if (MysteryAnswer* window = answer_.data()) window->hide();
    flags_.busy = false;
    flags_.mysteryActive = false;
}

void MysteryGame::onAnswerWaitChanged() {
    // With a wait of 30 the warning comes at 15 s, the reveal at 30 s and the hide at 33 s.
    MysteryTimer1_.setInterval(halfWaitMs(ansWait_.value()));
    MysteryTimer2_.setInterval(halfWaitMs(ansWait_.value()));
}

MysteryAnswer* MysteryGame::answerWindow() const {
    return answer_.data();
}

void MysteryGame::unloadAnswer() {
    // The QPointer would be nulled by the deletion anyway, and the assignment makes that explicit.
    // A later `answer()` then builds a fresh window.
    delete answer_.data();
    answer_ = nullptr;
}

MysteryAnswer& MysteryGame::answer() {
    // A window deleted elsewhere leaves the QPointer null, so a fresh one is created here as well.
    if (!answer_) answer_ = new MysteryAnswer();
    return *answer_;
}
