#include "triggers/category_buttons.h"

#include <utility>

#include "library/sound_library.h"
#include "platform/audio/audio_devices.h"

CategoryButtons::CategoryButtons(SoundLibrary& library, WaveFile& wavFile, QPushButton& cmdStopFile,
                                 std::array<QCheckBox*, kCategoryCount> chkS,
                                 std::function<void()> startPlayback,
                                 std::function<void()> stopPlayback)
    : library_(library),
      wavFile_(wavFile),
      cmdStopFile_(cmdStopFile),
      chkS_(chkS),
      startPlayback_(std::move(startPlayback)),
      stopPlayback_(std::move(stopPlayback)) {}

void CategoryButtons::onCategoryClicked(int k) {
    if (k < 0 || k >= kCategoryCount) return;
    // An enabled Stop button is the record that a file is playing; it is stopped before the
    // folder is even scanned, so a click always cuts the current sound.
    if (cmdStopFile_.isEnabled() && stopPlayback_) stopPlayback_();
    const QString path = library_.PickRandomSound(library_.categoryFolder(k + 1));
    // Set also when empty: a category without sounds leaves nothing loaded, so nothing plays.
    wavFile_.setFileName(path);
    if (!wavFile_.fileName().isEmpty() && startPlayback_) startPlayback_();
}

void CategoryButtons::onClearClicked(int k) {
    if (k < 0 || k >= kClearButtonCount) return;
    for (int i = 0; i < kBoxesPerColumn; ++i) {
        QCheckBox* box = chkS_[static_cast<std::size_t>(kBoxesPerColumn * k + i)];
        if (box) box->setChecked(false);
    }
}
