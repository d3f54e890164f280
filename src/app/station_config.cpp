/*
 * Turns the command line and environment into a StationConfig. Help, version and command-line
 * errors return at once, with only action and message set. Otherwise the settings file is looked
 * for along the XDG config paths and its values are copied. The library comes from --library, else
 * from the file, else from the default the caller passes, which defaultLibrary finds beside the
 * installed program. A library folder that is not there becomes a note and is kept.
 */
#include "app/station_config.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#ifndef SOUNDBOARD_VERSION
// These fallbacks apply only when the build defines none of these macros.
#define SOUNDBOARD_VERSION "0"
#endif
#ifndef SOUNDBOARD_DEFAULT_LIBRARY
#define SOUNDBOARD_DEFAULT_LIBRARY "/"
#endif
#ifndef SOUNDBOARD_LIBRARY_FROM_PROGRAM
// Taken relative to the running program's folder and joined to it in defaultLibrary.
#define SOUNDBOARD_LIBRARY_FROM_PROGRAM "../share/soundboard/library"
#endif

namespace {

const QString kSettingsFile = QStringLiteral("soundboard/soundboard.conf");

// A library that is not there is said, and used all the same: the root box takes any text, and
// a station's disk may be mounted after the program has started.
void noteMissing(const QString& root, const QString& where, QStringList& notes) {
    // Only a note is added; the caller keeps the path as given.
    if (!QFileInfo(root).isDir()) {
        notes << QStringLiteral("%1: the library %2 is not a folder; its buttons stay empty")
                     .arg(where, root);
    }
}

// An environment variable's absolute paths; relative ones are ignored, as the XDG rules say.
QStringList absolutePaths(const QString& value) {
    QStringList paths;
    // For example, "/a::rel:/b" yields "/a" and "/b": the empty part and the relative one are
    // dropped.
    for (const QString& path : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(path)) paths << path;
    return paths;
}

}  // namespace

QString findSettingsFile(const QProcessEnvironment& environment) {
    QStringList locations = absolutePaths(environment.value(QStringLiteral("XDG_CONFIG_HOME")));
    // With no absolute entry in XDG_CONFIG_HOME, HOME/.config is used, and a relative or empty
    // HOME adds nothing.
    if (locations.isEmpty()) {
        const QString home = environment.value(QStringLiteral("HOME"));
        if (QDir::isAbsolutePath(home)) locations << home + QStringLiteral("/.config");
    }
    QStringList system = absolutePaths(environment.value(QStringLiteral("XDG_CONFIG_DIRS")));
    // /etc/xdg is used only when XDG_CONFIG_DIRS gives no absolute path.
    if (system.isEmpty()) system << QStringLiteral("/etc/xdg");
    locations += system;
    // User locations come before system ones, and the first existing file wins; an empty string
    // means none was found.
    for (const QString& location : locations) {
        const QString path = location + QLatin1Char('/') + kSettingsFile;
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

QString defaultLibrary(const QString& programDir) {
    // cleanPath folds the "..": a program in /usr/bin gives /usr/share/soundboard/library.
    const QString installed = QDir::cleanPath(programDir + QLatin1Char('/') +
                                              QStringLiteral(SOUNDBOARD_LIBRARY_FROM_PROGRAM));
    if (QFileInfo(installed).isDir()) return withSeparator(installed);
    return QStringLiteral(SOUNDBOARD_DEFAULT_LIBRARY);
}

StationConfig readStationConfig(const QStringList& arguments,
                                const QProcessEnvironment& environment,
                                const QString& defaultLibrary) {
    StationConfig config;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sound board for a listening station.\n\n"
                       "The station's settings are read from soundboard/soundboard.conf in\n"
                       "$XDG_CONFIG_HOME (else ~/.config), then $XDG_CONFIG_DIRS (else /etc/xdg):\n"
                       "  library=/path/to/library/   the library the board starts with\n"
                       "  port=on                     \"Check Parallel Port\" checked at start\n"
                       "  output=sink, input=source   the sound server's sink and source to use\n"
                       "The program writes no settings and no files."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption library(
        QStringLiteral("library"),
        QStringLiteral("Start with the sound library in <folder> (its Switch_1 to Switch_30), "
                       "over the settings file's library."),
        QStringLiteral("folder"));
    parser.addOption(library);

    // An unknown option or a missing value ends here as Fail, with the parser's own text.
    if (!parser.parse(arguments)) {
        config.action = StationConfig::Action::Fail;
        config.message = parser.errorText();
        return config;
    }
    // --help-all is checked by its name, since no option object is kept for it here.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        config.action = StationConfig::Action::ShowHelp;
        // Without an application object the parser cannot name the program.
        config.message = parser.helpText().replace(QLatin1String("<executable_name>"),
                                                   QFileInfo(arguments.value(0)).fileName());
        return config;
    }
    if (parser.isSet(version)) {
        config.action = StationConfig::Action::ShowVersion;
        config.message = QStringLiteral("soundboard %1").arg(QStringLiteral(SOUNDBOARD_VERSION));
        return config;
    }
    // Any positional argument fails, and the message names the first one.
    if (!parser.positionalArguments().isEmpty()) {
        config.action = StationConfig::Action::Fail;
        config.message = QStringLiteral("Unexpected argument '%1'.")
                             .arg(parser.positionalArguments().constFirst());
        return config;
    }
    const QString named = parser.value(library);
    // An empty --library fails, rather than quietly falling back to the settings file's library.
    if (parser.isSet(library) && named.isEmpty()) {
        config.action = StationConfig::Action::Fail;
        config.message = QStringLiteral("--library needs a folder.");
        return config;
    }

    // The file is looked for only after every early answer, so help, version and errors never read
    // it.
    config.settingsFile = findSettingsFile(environment);
    StationSettings file;
    // With no file found, every setting keeps StationSettings' defaults.
    if (!config.settingsFile.isEmpty()) file = readStationSettings(config.settingsFile);
    config.notes = file.notes;
    config.portOn = file.portOn;
    config.kiosk = file.kiosk;
    config.idleResetSeconds = file.idleResetSeconds;
    config.outputSink = file.outputSink;
    config.inputSource = file.inputSource;
    config.input = file.input;
    config.loudness = file.loudness;
    // The command line wins over the file, and the file wins over the default.
    if (parser.isSet(library)) {
        config.libraryRoot = withSeparator(named);
        noteMissing(config.libraryRoot, QStringLiteral("--library"), config.notes);
    } else if (!file.library.isEmpty()) {
        config.libraryRoot = file.library;
        noteMissing(config.libraryRoot, config.settingsFile, config.notes);
    } else {
        // The default is not checked with noteMissing, so it gives no note when it is missing.
        config.libraryRoot = defaultLibrary;
    }
    return config;
}
