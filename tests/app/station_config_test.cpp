/*
 * Checks readStationConfig, which turns a command line, an environment and a default library into
 * a StationConfig: what the program should do, which library folder and port setting to use, which
 * settings file was found and the notes to say. Rows build a temporary folder holding HOME,
 * XDG_CONFIG_HOME and XDG_CONFIG_DIRS locations, place one settings file, and snapshot the folder
 * before and after reading so that any write shows. Further tests check that the user's file hides
 * the system's through findSettingsFile, that the station keys and the [input], [keys] and
 * [buttons] groups come from one reading with one list of notes, and how defaultLibrary picks a
 * folder beside the program.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/station_config.h"

// Lets StationConfig::Action serve as a QTest column type and be compared in QCOMPARE.
Q_DECLARE_METATYPE(StationConfig::Action)

namespace {

// Where a row puts the settings file; every location lies in the test's temporary folder.
enum class Place { None, ConfigHome, HomeDotConfig, SecondSystemDir, AsFolder };

// The default library passed to readStationConfig; rows expect it back unchanged whenever neither
// the command line nor the file names a usable library.
const QString kDefault = QStringLiteral("/default/library/");

// Every file and folder below `root`, with a digest of each file's bytes.
QStringList snapshot(const QString& root) {
    // Entries are paths relative to root, so two snapshots of the same folder compare equal.
    QStringList entries;
    // Hidden and system entries are included, so a lock or dot file left behind changes the
    // snapshot.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString entry = QDir(root).relativeFilePath(path);
        QFile file(path);
        // Only regular files that open get a digest; a folder, even one named like the settings
        // file, is listed by its path alone.
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
            entry += QLatin1Char(' ') +
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        entries << entry;
    }
    // Sorted so that the iterator's order plays no part in the comparison.
    entries.sort();
    return entries;
}

}  // namespace

class StationConfigTest : public QObject {
    Q_OBJECT

private slots:
    // Each row: the command line after the program's name and a settings file in one place;
    // "@" in any text stands for the row's temporary folder, which holds a folder "lib".
    void startValues_data() {
        // Command-line arguments, without the program name, which the test adds.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("file");
        // What the program is to do; library, portOn and notes are only checked for Run.
        QTest::addColumn<StationConfig::Action>("action");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("portOn");
        // Each expected note must contain its piece, in the same order and with the same count.
        QTest::addColumn<QStringList>("notes");  // a piece of each line said, in order

        using A = StationConfig::Action;
        const QStringList none;
        const QString noFile;
        // Expected library with '@' still in place; here() fills it in when compared.
        const QString lib = QStringLiteral("@/lib/");

        // The command line.
        QTest::newRow("nothing: the default library, port off")
            << none << Place::None << noFile << A::Run << kDefault << false << none;
        QTest::newRow("--library with the separator")
            << QStringList{"--library", "@/lib/"} << Place::None << noFile << A::Run << lib << false
            << none;
        // "@/lib" comes back as "@/lib/": a missing trailing separator is added.
        QTest::newRow("--library without the separator gets it")
            << QStringList{"--library", "@/lib"} << Place::None << noFile << A::Run << lib << false
            << none;
        QTest::newRow("--library=folder") << QStringList{"--library=@/lib"} << Place::None << noFile
                                          << A::Run << lib << false << none;
        // A missing folder is still used, and the note says so.
        QTest::newRow("--library of a missing folder is said and used")
            << QStringList{"--library", "@/nowhere"} << Place::None << noFile << A::Run
            << "@/nowhere/" << false << QStringList{"--library: the library @/nowhere/ is not a"};
        // Fail rows leave the library empty and are only expected to give a message.
        QTest::newRow("--library without a value")
            << QStringList{"--library"} << Place::None << noFile << A::Fail << "" << false << none;
        QTest::newRow("--library with empty text") << QStringList{"--library", ""} << Place::None
                                                   << noFile << A::Fail << "" << false << none;
        // "--libary" is not taken as a prefix of another option; it fails the command line.
        QTest::newRow("an unknown option") << QStringList{"--libary", "@/lib"} << Place::None
                                           << noFile << A::Fail << "" << false << none;
        // A bare path with no option name is rejected too.
        QTest::newRow("an argument that is no option")
            << QStringList{"@/lib"} << Place::None << noFile << A::Fail << "" << false << none;
        QTest::newRow("--help") << QStringList{"--help"} << Place::None << noFile << A::ShowHelp
                                << "" << false << none;
        QTest::newRow("--version") << QStringList{"--version"} << Place::None << noFile
                                   << A::ShowVersion << "" << false << none;

        // The settings file.
        QTest::newRow("file: library and port on")
            << none << Place::ConfigHome << "library=@/lib/\nport=on\n"
            << A::Run << lib << true << none;
        // The file's library gets its trailing separator just like the command line's.
        QTest::newRow("file: library without the separator gets it")
            << none << Place::ConfigHome << "library=@/lib\n"
            << A::Run << lib << false << none;
        // Port values are read without regard to case: OFF is off, ON is on.
        QTest::newRow("file: port off, in capitals") << none << Place::ConfigHome << "port=OFF\n"
                                                     << A::Run << kDefault << false << none;
        QTest::newRow("file: port on, in capitals") << none << Place::ConfigHome << "port=ON\n"
                                                    << A::Run << kDefault << true << none;
        QTest::newRow("file: port yes") << none << Place::ConfigHome << "port=yes\n"
                                        << A::Run << kDefault << true << none;
        // XDG_CONFIG_HOME is left out for this place, so the file is looked for under
        // HOME/.config.
        QTest::newRow("file under HOME when XDG_CONFIG_HOME is unset")
            << none << Place::HomeDotConfig << "library=@/lib/\n"
            << A::Run << lib << false << none;
        // The file is found in the third entry of XDG_CONFIG_DIRS, past an empty first folder and
        // a relative entry.
        QTest::newRow("file in the second system folder")
            << none << Place::SecondSystemDir << "library=@/lib/\nport=on\n"
            << A::Run << lib << true << none;
        // The command line replaces only the library; port=on still comes from the file.
        QTest::newRow("--library wins over the file; its port stays")
            << QStringList{"--library", "@/other"} << Place::ConfigHome
            << "library=@/lib/\nport=on\n"
            << A::Run << "@/other/" << true
            << QStringList{"--library: the library @/other/ is not a"};
        // A bad port value leaves port off and the good library line still counts.
        QTest::newRow("file: a bad port value is said and ignored")
            << none << Place::ConfigHome << "library=@/lib/\nport=maybe\n"
            << A::Run << lib << false << QStringList{"port=maybe: neither on nor off, ignored"};
        // A relative library falls back to the default while port=on from the same file stays.
        QTest::newRow("file: a relative library is said and ignored")
            << none << Place::ConfigHome << "library=lib/\nport=on\n"
            << A::Run << kDefault << true
            << QStringList{"library=lib/: not an absolute folder, ignored"};
        QTest::newRow("file: an empty library is said and ignored")
            << none << Place::ConfigHome << "library=\n"
            << A::Run << kDefault << false
            << QStringList{"library=: not an absolute folder, ignored"};
        // Like the command line, a missing folder from the file is used and said.
        QTest::newRow("file: a missing library folder is said and used")
            << none << Place::ConfigHome << "library=@/nowhere/\n"
            << A::Run << "@/nowhere/" << false
            << QStringList{"the library @/nowhere/ is not a folder"};
        QTest::newRow("file: an unknown key is said and ignored")
            << none << Place::ConfigHome << "libary=@/lib/\nport=on\n"
            << A::Run << kDefault << true << QStringList{"libary=@/lib/: unknown key, ignored"};
        // Lines in other groups bring no notes here, while port=on from the top still counts.
        QTest::newRow("file: the other groups are left to their readers")
            << none << Place::ConfigHome << "port=on\n[keys]\nQ=11\n[input]\ngrab=false\n"
            << A::Run << kDefault << true << none;
        // One malformed group header throws away the whole file, the good lines before it
        // included: default library, port off.
        QTest::newRow("file: malformed, ignored whole")
            << none << Place::ConfigHome << "library=@/lib/\nport=on\n[keys\nnonsense\n"
            << A::Run << kDefault << false << QStringList{"not a settings file (INI), ignored"};
        // An empty file gives the defaults and says nothing.
        QTest::newRow("file: empty")
            << none << Place::ConfigHome << "" << A::Run << kDefault << false << none;
        // The settings path is a folder, so it cannot be read; it is still reported as the
        // settings file.
        QTest::newRow("file that cannot be read is said and ignored")
            << none << Place::AsFolder << "" << A::Run << kDefault << false
            << QStringList{"soundboard.conf: cannot be read, ignored"};
    }

    void startValues() {
        QFETCH(QStringList, arguments);
        QFETCH(Place, place);
        QFETCH(QString, file);
        QFETCH(StationConfig::Action, action);
        QFETCH(QString, library);
        QFETCH(bool, portOn);
        QFETCH(QStringList, notes);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString at = dir.path();
        // Replaces every '@' with this row's temporary folder, in arguments, file text and
        // expected values.
        const auto here = [&at](QString text) { return text.replace(QLatin1Char('@'), at); };
        // The folder "lib" exists, so "@/lib" rows have a real library.
        QVERIFY(QDir(at).mkpath(QStringLiteral("lib")));

        // The user's own locations and two system ones, all empty but for the row's file.
        QProcessEnvironment environment;
        // HOME always points inside the temporary folder, so nothing of the real user's home is
        // read.
        environment.insert(QStringLiteral("HOME"), at + QStringLiteral("/home"));
        // Set for every place except HomeDotConfig, which needs it unset to test the fall-back.
        if (place != Place::HomeDotConfig)
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), at + QStringLiteral("/config"));
        // Two absolute system folders around a relative entry; only the second absolute one gets a
        // file.
        environment.insert(
            QStringLiteral("XDG_CONFIG_DIRS"),
            at + QStringLiteral("/xdg1:relative/xdg:") + at + QStringLiteral("/xdg2"));
        QString folder;
        switch (place) {
            case Place::None:
                break;
            case Place::ConfigHome:
            // AsFolder uses the user folder but turns the settings file itself into a folder.
            case Place::AsFolder:
                folder = at + QStringLiteral("/config/soundboard");
                break;
            case Place::HomeDotConfig:
                folder = at + QStringLiteral("/home/.config/soundboard");
                break;
            case Place::SecondSystemDir:
                folder = at + QStringLiteral("/xdg2/soundboard");
                break;
        }
        // Stays empty for Place::None, where settingsFile is expected to be empty too.
        QString expectedFile;
        if (!folder.isEmpty()) {
            expectedFile = folder + QStringLiteral("/soundboard.conf");
            if (place == Place::AsFolder) {
                // mkpath on the file's own path makes a folder named soundboard.conf.
                QVERIFY(QDir().mkpath(expectedFile));
            } else {
                QVERIFY(QDir().mkpath(folder));
                QFile out(expectedFile);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(here(file).toUtf8());
            }
        }
        // Taken after the row's file is written, so only the reading itself can change it.
        const QStringList before = snapshot(at);

        // The program's name comes first, as it would on a real command line.
        QStringList commandLine{QStringLiteral("soundboard")};
        for (const QString& argument : arguments) commandLine << here(argument);
        // A fresh QProcessEnvironment rather than the system's, so only the variables inserted
        // above reach the reader.
        const StationConfig config = readStationConfig(commandLine, environment, kDefault);

        QCOMPARE(config.action, action);
        if (action == StationConfig::Action::Run) {
            QCOMPARE(config.libraryRoot, here(library));
            QCOMPARE(config.portOn, portOn);
            QCOMPARE(config.settingsFile, expectedFile);
            // Counts must match first, so a missing or extra note fails even when the others
            // contain their pieces.
            QCOMPARE(config.notes.size(), notes.size());
            for (qsizetype i = 0; i < notes.size(); ++i)
                QVERIFY2(config.notes[i].contains(here(notes[i])), qPrintable(config.notes[i]));
        } else {
            // Every non-Run action carries text to print, whether help, version or the reason for
            // failing.
            QVERIFY(!config.message.isEmpty());
        }
        if (action == StationConfig::Action::ShowHelp)
            QVERIFY2(config.message.contains(QLatin1String("--library <folder>")),
                     qPrintable(config.message));
        // The version message is the program name, a space and the build's version, exactly.
        if (action == StationConfig::Action::ShowVersion)
            QCOMPARE(config.message, QStringLiteral("soundboard " SOUNDBOARD_VERSION));
        // Read, never written: no file changed, none added, no lock left behind.
        QCOMPARE(snapshot(at), before);
    }

    // The first settings file found is the one read, whole: the user's over the system's.
    void theUsersFileHidesTheSystemsFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString at = dir.path();
        // Both the user folder under XDG_CONFIG_HOME and the system folder under XDG_CONFIG_DIRS
        // get a soundboard folder.
        for (const char* location : {"/config/soundboard", "/xdg/soundboard"})
            QVERIFY(QDir().mkpath(at + QLatin1String(location)));
        QFile user(at + QStringLiteral("/config/soundboard/soundboard.conf"));
        QFile system(at + QStringLiteral("/xdg/soundboard/soundboard.conf"));
        QVERIFY(user.open(QIODevice::WriteOnly) && system.open(QIODevice::WriteOnly));
        user.write("port=on\n");
        // The system file sets only the library and the user file only the port, so a merge would
        // show.
        system.write("library=/srv/station/\n");
        user.close();
        system.close();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), at + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), at + QStringLiteral("/xdg"));

        // With both files present, the user's is the one found.
        QCOMPARE(findSettingsFile(environment), user.fileName());
        const StationConfig config =
            readStationConfig({QStringLiteral("soundboard")}, environment, kDefault);
        // The system file's library is not used: only the first file found is read, and it names
        // no library.
        QCOMPARE(config.libraryRoot, kDefault);
        QVERIFY(config.portOn);
        // Removing the user file makes the system file the one found.
        QVERIFY(user.remove());
        QCOMPARE(findSettingsFile(environment), system.fileName());
    }

    // The file is read once for every room: the station's keys and the push buttons' groups come
    // from the same reading, and what was wrong in either is said once, in one list.
    void oneReadingForEveryRoom() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString at = dir.path();
        QVERIFY(QDir().mkpath(at + QStringLiteral("/config/soundboard")));
        QVERIFY(QDir().mkpath(at + QStringLiteral("/lib")));
        QFile file(at + QStringLiteral("/config/soundboard/soundboard.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One file with station keys, an unknown key, the [input] group and two switch groups,
        // each with one good and one bad entry.
        file.write(QStringLiteral("library=%1/lib\nport=yes\nkiosk=on\ndebounce=45\nextra=1\n"
                                  "[input]\ndevice=/dev/input/event3\ngrab=no\n"
                                  "[keys]\nF1=1\nNope=2\n[buttons]\nBTN_TRIGGER=20\n")
                       .arg(at)
                       .toUtf8());
        file.close();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), at + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), at + QStringLiteral("/xdg"));

        const StationConfig config =
            readStationConfig({QStringLiteral("soundboard")}, environment, kDefault);
        // The unknown key extra=1 does not keep the program from running.
        QCOMPARE(config.action, StationConfig::Action::Run);
        QCOMPARE(config.libraryRoot, at + QStringLiteral("/lib/"));
        QVERIFY(config.portOn);
        QVERIFY(config.kiosk);
        // debounce=45 from the top of the file reaches the input settings as 45 ms.
        QCOMPARE(config.input.debounce.count(), 45);
        QCOMPARE(config.input.devices, QStringList{"/dev/input/event3"});
        QVERIFY(!config.input.grab);
        // F1 maps to switch 1 and Nope is skipped, leaving a map of one entry.
        QCOMPARE(config.input.keys.switchFor(Qt::Key_F1), 1);
        QCOMPARE(config.input.keys.size(), 1);
        // BTN_TRIGGER=20 is skipped as out of range, and the defaults do not return, so the button
        // map is empty.
        QVERIFY(config.input.buttons.isEmpty());
        // Every note starts with the settings file's path and a colon.
        const QString path = file.fileName() + QStringLiteral(": ");
        // Notes come in one list: the station's unknown key first, then the [keys] entry, then the
        // [buttons] entry.
        QCOMPARE(config.notes,
                 (QStringList{path + "extra=1: unknown key, ignored",
                              path + "[keys] Nope=2: unknown name \"Nope\", entry skipped",
                              path + "[buttons] BTN_TRIGGER=20: not a switch number from 1 to 16, "
                                     "entry skipped"}));
    }

    // The installed program finds the library installed beside it; a program in the build
    // tree has none there and keeps the build's default.
    void defaultLibraryBesideTheProgram() {
        // A fresh prefix holding bin, as an installed program's folder would.
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // With no share/soundboard/library beside bin, the build's default comes back.
        QCOMPARE(defaultLibrary(bin), QStringLiteral(SOUNDBOARD_DEFAULT_LIBRARY));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/soundboard/library"))));
        // Once the folder exists under the prefix, it is chosen, with a trailing separator.
        QCOMPARE(defaultLibrary(bin), prefix.filePath(QStringLiteral("share/soundboard/library/")));
    }
};

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(StationConfigTest)
#include "station_config_test.moc"
