#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "app/station_settings.h"

// How this station starts: the command line over the station's settings file over the
// default library. The settings file is soundboard/soundboard.conf, the first found in
// $XDG_CONFIG_HOME (else ~/.config) and then in each of $XDG_CONFIG_DIRS (else /etc/xdg); its
// keys are in StationSettings. It is read once, here, and each room is handed its part.
//
// Nothing is ever written back: what a visitor types lasts until the program ends, and the
// next start comes back to the station's library.
struct StationConfig {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    QString message;  // the help, the version or what was wrong with the command line

    QString libraryRoot;               // the root box's start text, ending in the separator
    bool portOn = false;               // "Check Parallel Port" at start
    bool kiosk = false;                // the window as the station's whole screen
    int idleResetSeconds = 0;          // back to the start after that long alone; 0: never
    QString outputSink;                // the station's output and input; empty: the defaults
    QString inputSource;
    InputSettings input;               // the push buttons beside the port
    audio::LoudnessSettings loudness;  // what every sound is brought to, and the ceiling
    QString settingsFile;              // the settings file found, empty when there is none
    QStringList notes;                 // what to say on the console, one line each
};

// `arguments` as the program was started (the program's name first); `environment` for the
// XDG locations; `defaultLibrary` when neither the command line nor the file names one.
StationConfig readStationConfig(const QStringList& arguments,
                                const QProcessEnvironment& environment,
                                const QString& defaultLibrary);

// The settings file in the XDG config locations of `environment`, or empty text.
QString findSettingsFile(const QProcessEnvironment& environment);

// The demo library installed beside the program (`programDir` is the folder of the
// executable), when there is one; else the build's default.
QString defaultLibrary(const QString& programDir);
