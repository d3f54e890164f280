#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How this station starts: the command line over the station's settings file over the
// default library. The settings file is soundboard/soundboard.conf, the first found in
// $XDG_CONFIG_HOME (else ~/.config) and then in each of $XDG_CONFIG_DIRS (else /etc/xdg):
//
//   library=/srv/station/library/   ; the root box's start text; the separator is added
//   port=on                         ; "Check Parallel Port" checked at start (on or off)
//
// Nothing is ever written back: what a visitor types lasts until the program ends, and the
// next start comes back to the station's library.
struct StationConfig {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    QString message;  // the help, the version or what was wrong with the command line

    QString libraryRoot;   // the root box's start text, ending in the separator
    bool portOn = false;   // "Check Parallel Port" at start
    QString settingsFile;  // the settings file found, empty when there is none; its other
                           // groups ([keys], [input], [buttons]) are read from the same path
    QStringList notes;     // what to say on the console, one line each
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
