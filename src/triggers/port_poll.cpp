#include "triggers/port_poll.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <optional>
#include <utility>

#include "flags/state_flags.h"
#include "library/sound_library.h"
#include "platform/audio/audio_devices.h"
#include "platform/controls/number_box.h"
#include "platform/port/port_io.h"

Q_LOGGING_CATEGORY(lcPort, "soundboard.port")

PortPoll::PortPoll(QCheckBox& chkParPort, NumberBox& portVal, PortIo& port, StateFlags& flags,
                   SoundLibrary& library, WaveFile& wavFile, std::function<void()> startPlayback,
                   std::function<void()> mysteryStartFromPort, std::function<void()> timedLiveStart)
    : chkParPort_(chkParPort),
      portVal_(portVal),
      port_(port),
      flags_(flags),
      library_(library),
      wavFile_(wavFile),
      startPlayback_(std::move(startPlayback)),
      mysteryStartFromPort_(std::move(mysteryStartFromPort)),
      timedLiveStart_(std::move(timedLiveStart)) {}

void PortPoll::onTick() {
    // Grey counts as on here, unlike the loop and selection-box tests.
    if (chkParPort_.checkState() == Qt::Unchecked) return;

    const std::optional<std::uint8_t> byte = port_.DlPortReadPortUchar(kStatusAddress);
    if (!byte) {
        // No port to read (no hardware, no permission): act on nothing and keep the last value,
        // but let the user see why the switches do nothing.
        QString why = port_.problem();
        if (why.isEmpty()) why = QStringLiteral("No parallel port found");
        if (portVal_.toolTip() != why) {
            // Both port controls lie below the window's working height, so say it once on
            // the console too.
            qCWarning(lcPort).noquote() << why;
            portVal_.setToolTip(why);
            chkParPort_.setToolTip(why);
        }
        return;
    }
    if (!portVal_.toolTip().isEmpty()) {
        portVal_.setToolTip(QString());
        chkParPort_.setToolTip(QString());
    }

    // Bits 3 to 7 of the status byte form the value; the three low bits are unused lines.
    const int value = *byte / 8;
    portVal_.setValue(value);

    // Every test reads `busy` anew, so an action that starts something shuts out the rest.
    for (int n = 1; n <= kTimedLiveValue; ++n) {
        if (value != n || flags_.busy) continue;
        if (n <= kLastCategoryValue) {
            playCategory(n);
        } else if (n == kMysteryValue) {
            if (mysteryStartFromPort_) mysteryStartFromPort_();
        } else if (timedLiveStart_) {
            timedLiveStart_();
        }
    }
}

void PortPoll::playCategory(int switchNumber) {
    // No stop comes first and the selection boxes are not consulted: a switch only ever acts
    // while nothing plays.
    const QString path = library_.PickRandomSound(library_.categoryFolder(switchNumber));
    wavFile_.setFileName(path);
    if (!wavFile_.fileName().isEmpty() && startPlayback_) startPlayback_();
}
