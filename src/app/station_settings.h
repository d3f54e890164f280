#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/audio/loudness_gain.h"
#include "platform/input/input_settings.h"

// What the station's settings file (INI) says. Its first lines:
//
//   library=/srv/station/library/   ; the root box's start text; the separator is added
//   port=on                         ; "Check Parallel Port" checked at start
//   debounce=30                     ; milliseconds within which a switch let go and pressed
//                                   ; again is one press
//   kiosk=on                        ; the window fills the screen, scaled; a visitor cannot
//                                   ; close it
//   loudness=-23                    ; every sound brought to this loudness (LUFS), or off
//   max-boost=12                    ; the most a quiet sound is raised (dB)
//   max-level=-12                   ; the highest level ever sent (dBFS)
//   output=station_speakers         ; the sink sound plays on, while the server has it
//   input=station_microphone        ; the source a live capture records, likewise
//
// then the push buttons' groups, [input], [keys] and [buttons] (see InputSettings). A key the
// file leaves out keeps the default below.
struct StationSettings {
    QString library;  // empty when the file names none
    bool portOn = false;
    bool kiosk = false;  // the window as the station's whole screen
    // idle-reset=SECONDS: back to the start after that long without a visitor; 0 (or no line,
    // or "off"): never.
    int idleResetSeconds = 0;
    // A sink and a source as the sound server lists them; empty for the server's default.
    QString outputSink;
    QString inputSource;
    InputSettings input;
    // Off, up to 12 dB of boost, a ceiling at full scale: every file plays as it is.
    audio::LoudnessSettings loudness;
    QStringList notes;  // what was wrong in the file, one line each
};

// Reads the file at `path` once, for every room. A file that cannot be read, or is no INI
// file, is said in one note and ignored whole; a bad value or an unknown key is said in one
// note and ignored, and the rest of the file still counts. Nothing is ever written to it.
StationSettings readStationSettings(const QString& path);

// The words of every on/off key: on, true, yes, 1 and off, false, no, 0, in any case and with
// spaces around; nothing for any other text.
std::optional<bool> parseOnOff(const QString& text);

// Whether `name` can name a sink or a source of the sound server: 1 to 128 letters, digits,
// dots, dashes and underscores.
bool isDeviceName(const QString& name);

// `folder` as the root box takes it: ending in the separator.
QString withSeparator(const QString& folder);
