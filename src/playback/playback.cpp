#include "playback/playback.h"

#include <QCheckBox>
#include <QPushButton>

#include "flags/state_flags.h"
#include "platform/audio/audio_devices.h"
#include "platform/controls/file_chooser.h"
#include "platform/controls/wheel.h"

Playback::Playback(QPushButton& cmdPlayFile, QPushButton& cmdStopFile, QCheckBox& chkLoop,
                   Wheel& ctrlVolume, FileChooser& OpenDialog, WaveFile& wavFile,
                   VolumeStage& volumeStage, WaveOutput& wavOut, StateFlags& flags,
                   std::function<void()> showFileView)
    : cmdPlayFile_(cmdPlayFile),
      cmdStopFile_(cmdStopFile),
      chkLoop_(chkLoop),
      ctrlVolume_(ctrlVolume),
      OpenDialog_(OpenDialog),
      wavFile_(wavFile),
      volumeStage_(volumeStage),
      wavOut_(wavOut),
      flags_(flags),
      showFileView_(std::move(showFileView)) {}

void Playback::selectFile() {
    if (!OpenDialog_.run()) return;
    wavFile_.setFileName(OpenDialog_.fileName());
    // A file that is playing is not stopped first: the new one simply takes over.
    startPlayback();
}

void Playback::startPlayback() {
    cmdPlayFile_.setEnabled(false);
    cmdStopFile_.setEnabled(true);
    showFileView_();
    flags_.sampleRate = wavFile_.sampleRate();
    wavOut_.start();
    flags_.userStopped = false;
    flags_.busy = true;
}

void Playback::stopPlayback() {
    flags_.userStopped = true;
    wavOut_.stop();
    cmdPlayFile_.setEnabled(true);
    cmdStopFile_.setEnabled(false);
}

void Playback::onPlaybackEnded() {
    // Only a fully checked box loops; a grey one does not.
    const bool loops = chkLoop_.checkState() == Qt::Checked && !flags_.userStopped;
    if (loops) {
        wavFile_.setPosition(0);
        wavOut_.open();
        wavOut_.start();
        return;
    }
    // During a mystery game the game itself releases `busy` when its answer window hides.
    if (!flags_.mysteryActive) flags_.busy = false;
    cmdPlayFile_.setEnabled(true);
    cmdStopFile_.setEnabled(false);
}

void Playback::onVolumeChanged() {
    volumeStage_.setLevel(ctrlVolume_.value());
}
