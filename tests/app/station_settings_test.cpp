/*
 * Checks readStationSettings, which reads one settings file into a StationSettings: library, port,
 * kiosk, debounce, loudness, idle reset, output and input names, the input devices and grab flag,
 * and the key and button maps of the [keys] and [buttons] groups. Each value that cannot be used
 * leaves its default and adds one note, prefixed with the file's path. SettingsFile writes the
 * row's text into a private temporary folder, fills in '@', and turns the expected notes into the
 * reader's form, so rows state only what differs from the defaults. parseOnOff, the word reader
 * behind the on/off keys, is checked on its own.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "app/station_settings.h"

namespace {

// A settings file in a temporary folder of its own; "@" in its text stands for that folder.
struct SettingsFile {
    // Declared before path, so it exists when path is built from it in the constructor.
    QTemporaryDir dir;
    QString path;
    // Writes the text with each '@' replaced; if the file cannot be opened nothing is written and
    // read() finds no file.
    explicit SettingsFile(const QByteArray& text)
        : path(dir.filePath(QStringLiteral("soundboard.conf"))) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(here(QString::fromUtf8(text)).toUtf8());
    }
    // Replaces every '@' with the folder, so expected values that name it match what the reader
    // returns.
    QString here(QString text) const { return text.replace(QLatin1Char('@'), dir.path()); }
    // Each note as the reader says it: the file's path first.
    QStringList notes(const QStringList& said) const {
        QStringList lines;
        // Each expected note becomes "path: note", the form the reader uses.
        for (const QString& line : said) lines << path + QStringLiteral(": ") + here(line);
        return lines;
    }
    // Reads the file fresh on every call; the object holds no parsed state.
    StationSettings read() const { return readStationSettings(path); }
};

}  // namespace

class StationSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void onOffWords_data() {
        QTest::addColumn<QString>("text");
        // parseOnOff's optional result folded into one int: 1 on, 0 off, -1 none.
        QTest::addColumn<int>("expected");  // 1 on, 0 off, -1 not an on/off word
        // Case does not matter and spaces or tabs around the word are trimmed.
        for (const char* on : {"on", "true", "yes", "1", "ON", "True", "YES", " on ", "\tyes"})
            QTest::addRow("on: \"%s\"", on) << QString::fromLatin1(on) << 1;
        for (const char* off : {"off", "false", "no", "0", "OFF", "False", "No", " 0 "})
            QTest::addRow("off: \"%s\"", off) << QString::fromLatin1(off) << 0;
        // Empty text, numbers other than 0 and 1 (01 included), partial or spaced words and lists
        // are neither.
        for (const char* neither :
             {"", " ", "maybe", "2", "-1", "01", "onn", "o n", "y", "t", "enabled", "on,off"})
            QTest::addRow("neither: \"%s\"", neither) << QString::fromLatin1(neither) << -1;
    }
    void onOffWords() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const std::optional<bool> on = parseOnOff(text);
        // An empty optional becomes -1, so all three outcomes compare in one column.
        QCOMPARE(on ? int(*on) : -1, expected);
    }

    // Each key of the file beside the defaults of the others; a note lists what was said, after
    // the file's path.
    void eachKeyGoodAndBad_data() {
        // The file's text; each row checks all five values so a key that disturbs another shows.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("portOn");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<bool>("grab");
        QTest::addColumn<QStringList>("notes");
        const QStringList none;
        const QString box = QStringLiteral("/dev/input/by-id/usb-Box-event-joystick");

        // Without a file entry the library is empty, port off, no devices and grab on.
        QTest::newRow("empty file") << QByteArray() << "" << false << none << true << none;
        // Lines starting with ';' are comments and set nothing.
        QTest::newRow("comments only")
            << QByteArray("; library=/x/\n; port=on\n") << "" << false << none << true << none;

        QTest::newRow("library") << QByteArray("library=@/lib/\n") << "@/lib/" << false << none
                                 << true << none;
        QTest::newRow("library gets its separator")
            << QByteArray("library=@/lib\n") << "@/lib/" << false << none << true << none;
        // Spaces around the key and the value are trimmed, and the separator is added:
        // "/srv/lib/".
        QTest::newRow("library with spaces around") << QByteArray("library =  /srv/lib  \n")
                                                    << "/srv/lib/" << false << none << true << none;
        // A comma stays inside the library path rather than splitting it into a list.
        QTest::newRow("library with a comma")
            << QByteArray("library=/srv/a,b/\n") << "/srv/a,b/" << false << none << true << none;
        // A relative library is said and the library stays empty.
        QTest::newRow("library relative")
            << QByteArray("library=lib/\n") << "" << false << none << true
            << QStringList{"library=lib/: not an absolute folder, ignored"};
        QTest::newRow("library empty") << QByteArray("library=\n") << "" << false << none << true
                                       << QStringList{"library=: not an absolute folder, ignored"};

        QTest::newRow("port on") << QByteArray("port=on\n") << "" << true << none << true << none;
        QTest::newRow("port off") << QByteArray("port=off\n") << "" << false << none << true
                                  << none;
        QTest::newRow("port yes") << QByteArray("port=yes\n") << "" << true << none << true << none;
        // Case does not matter: TRUE is on.
        QTest::newRow("port TRUE")
            << QByteArray("port=TRUE\n") << "" << true << none << true << none;
        QTest::newRow("port 1") << QByteArray("port=1\n") << "" << true << none << true << none;
        QTest::newRow("port maybe") << QByteArray("port=maybe\n") << "" << false << none << true
                                    << QStringList{"port=maybe: neither on nor off, ignored"};
        // A comma makes a list, which is neither on nor off; the note shows the text as written.
        QTest::newRow("port as a list")
            << QByteArray("port=on,off\n") << "" << false << none << true
            << QStringList{"port=on,off: neither on nor off, ignored"};
        // An empty port value is said, not taken as off silently.
        QTest::newRow("port empty") << QByteArray("port=\n") << "" << false << none << true
                                    << QStringList{"port=: neither on nor off, ignored"};

        // An unknown key is said while the good port=on beside it still counts.
        QTest::newRow("an unknown key")
            << QByteArray("libary=/srv/lib/\nport=on\n") << "" << true << none << true
            << QStringList{"libary=/srv/lib/: unknown key, ignored"};
        // grab is an [input] key; at the top of the file it is unknown.
        QTest::newRow("a key of a group in the first lines")
            << QByteArray("grab=false\n") << "" << false << none << true
            << QStringList{"grab=false: unknown key, ignored"};

        QTest::newRow("one device") << QByteArray("[input]\ndevice=" + box.toLatin1() + "\n") << ""
                                    << false << QStringList{box} << true << none;
        // Devices are split at commas with spaces trimmed.
        QTest::newRow("two devices")
            << QByteArray("[input]\ndevice=/dev/input/event3, /dev/input/event4\n") << "" << false
            << QStringList{"/dev/input/event3", "/dev/input/event4"} << true << none;
        // Empty pieces between or after commas are dropped.
        QTest::newRow("a blank between devices")
            << QByteArray("[input]\ndevice=/dev/input/event3,,/dev/input/event4,\n") << "" << false
            << QStringList{"/dev/input/event3", "/dev/input/event4"} << true << none;
        // An empty device list is allowed and brings no note.
        QTest::newRow("empty device")
            << QByteArray("[input]\ndevice=\n") << "" << false << none << true << none;
        QTest::newRow("grab off") << QByteArray("[input]\ngrab=false\n") << "" << false << none
                                  << false << none;
        QTest::newRow("grab no") << QByteArray("[input]\ngrab=no\n") << "" << false << none << false
                                 << none;
        QTest::newRow("grab 0") << QByteArray("[input]\ngrab=0\n") << "" << false << none << false
                                << none;
        QTest::newRow("grab on") << QByteArray("[input]\ngrab=on\n") << "" << false << none << true
                                 << none;
        // A bad grab value keeps grab on, and its note names the group first.
        QTest::newRow("grab malformed")
            << QByteArray("[input]\ngrab=maybe\n") << "" << false << none << true
            << QStringList{"[input] grab=maybe: neither on nor off, ignored"};
        // port inside [input] is ignored without a note and does not set the port.
        QTest::newRow("port in the input group is none of its keys")
            << QByteArray("[input]\nport=on\n") << "" << false << none << true << none;
        // The [other] group's port=off is not read, so the top-level port=on holds.
        QTest::newRow("a group no one reads")
            << QByteArray("port=on\n[other]\nport=off\n") << "" << true << none << true << none;

        // Notes are not in file order: the unknown extra=1 comes before the library and port notes
        // although it is the third line, and the [input] note comes last.
        QTest::newRow("every key, each bad value said once")
            << QByteArray("library=lib\nport=2\nextra=1\n[input]\ndevice=" + box.toLatin1() +
                          "\ngrab=x\n")
            << "" << false << QStringList{box} << true
            << QStringList{"extra=1: unknown key, ignored",
                           "library=lib: not an absolute folder, ignored",
                           "port=2: neither on nor off, ignored",
                           "[input] grab=x: neither on nor off, ignored"};
    }
    void eachKeyGoodAndBad() {
        QFETCH(QByteArray, text);
        QFETCH(QString, library);
        QFETCH(bool, portOn);
        QFETCH(QStringList, devices);
        QFETCH(bool, grab);
        QFETCH(QStringList, notes);
        const SettingsFile file(text);
        const StationSettings settings = file.read();
        // here() leaves an empty expected library empty, since it has no '@'.
        QCOMPARE(settings.library, file.here(library));
        QCOMPARE(settings.portOn, portOn);
        QCOMPARE(settings.input.devices, devices);
        QCOMPARE(settings.input.grab, grab);
        QCOMPARE(settings.notes, file.notes(notes));
        // No [keys] or [buttons] group in these rows, so both maps stay at their defaults.
        QVERIFY(settings.input.keys == SwitchMap::defaultKeys());
        QVERIFY(settings.input.buttons == SwitchMap::defaultDeviceCodes());
    }

    void kioskOnOrOff_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QStringList>("notes");
        // Kiosk is off when the file does not mention it.
        QTest::newRow("not given: off") << QByteArray("port=on\n") << false << QStringList();
        QTest::newRow("on") << QByteArray("kiosk=on\n") << true << QStringList();
        QTest::newRow("yes") << QByteArray("kiosk = yes\n") << true << QStringList();
        QTest::newRow("off") << QByteArray("kiosk=off\n") << false << QStringList();
        QTest::newRow("maybe") << QByteArray("kiosk=maybe\n") << false
                               << QStringList{"kiosk=maybe: neither on nor off, ignored"};
        // kiosk inside [input] is not the station's key and is ignored without a note.
        QTest::newRow("in the input group: not its key")
            << QByteArray("[input]\nkiosk=on\n") << false << QStringList();
    }
    void kioskOnOrOff() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, notes);
        const SettingsFile file(text);
        const StationSettings settings = file.read();
        // QTEST fetches the "kiosk" column itself and compares it with the value read.
        QTEST(settings.kiosk, "kiosk");
        QCOMPARE(settings.notes, file.notes(notes));
    }

    // The debounce of both the window's keys and the input devices, in whole milliseconds.
    void debounceMilliseconds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QStringList>("notes");
        const QStringList none;
        // Shared tail of every debounce note; the range 0 to 1000 includes both ends.
        const QString bad = QStringLiteral(": not a number of milliseconds from 0 to 1000, ignored");

        // The default debounce is 30 ms.
        QTest::newRow("not given: 30") << QByteArray("port=on\n") << 30 << none;
        QTest::newRow("50") << QByteArray("debounce=50\n") << 50 << none;
        QTest::newRow("with spaces around") << QByteArray("debounce =  12 \n") << 12 << none;
        // 0 turns debounce off and is accepted.
        QTest::newRow("none at all") << QByteArray("debounce=0\n") << 0 << none;
        QTest::newRow("a second") << QByteArray("debounce=1000\n") << 1000 << none;
        // 1001 is one past the range: the default 30 stays and the value is said.
        QTest::newRow("over a second") << QByteArray("debounce=1001\n") << 30
                                       << QStringList{"debounce=1001" + bad};
        QTest::newRow("negative") << QByteArray("debounce=-5\n") << 30
                                  << QStringList{"debounce=-5" + bad};
        // A unit after the number is not accepted; only whole milliseconds are.
        QTest::newRow("with a unit") << QByteArray("debounce=30ms\n") << 30
                                     << QStringList{"debounce=30ms" + bad};
        QTest::newRow("a fraction") << QByteArray("debounce=2.5\n") << 30
                                    << QStringList{"debounce=2.5" + bad};
        QTest::newRow("empty") << QByteArray("debounce=\n") << 30
                               << QStringList{"debounce=" + bad};
        // debounce inside [input] is not read, so the default holds.
        QTest::newRow("in the input group: not its key")
            << QByteArray("[input]\ndebounce=50\n") << 30 << none;
    }
    void debounceMilliseconds() {
        QFETCH(QByteArray, text);
        QFETCH(int, ms);
        QFETCH(QStringList, notes);
        const SettingsFile file(text);
        const StationSettings settings = file.read();
        // debounce is a duration; count() gives its milliseconds.
        QCOMPARE(settings.input.debounce.count(), ms);
        QCOMPARE(settings.notes, file.notes(notes));
    }

    // The loudness keys beside their defaults: off, a 12 dB cap and a ceiling at full scale.
    void loudnessKeys_data() {
        QTest::addColumn<QByteArray>("text");
        // NaN marks a row where no loudness target is expected.
        QTest::addColumn<double>("target");  // NaN: off
        QTest::addColumn<double>("maxBoost");
        QTest::addColumn<double>("ceiling");
        QTest::addColumn<QStringList>("notes");
        const double off = std::nan("");
        const QStringList none;

        // Defaults: no target, at most 12 dB of boost, a ceiling at 0 dBFS.
        QTest::newRow("nothing set") << QByteArray("port=on\n") << off << 12.0 << 0.0 << none;
        QTest::newRow("a target") << QByteArray("loudness=-23\n") << -23.0 << 12.0 << 0.0 << none;
        QTest::newRow("a fractional target")
            << QByteArray("loudness = -16.5 \n") << -16.5 << 12.0 << 0.0 << none;
        // 0 is the top of the target range and is accepted.
        QTest::newRow("a target of 0 LUFS")
            << QByteArray("loudness=0\n") << 0.0 << 12.0 << 0.0 << none;
        // off, in any case, clears the target without a note.
        QTest::newRow("off") << QByteArray("loudness=off\n") << off << 12.0 << 0.0 << none;
        QTest::newRow("OFF") << QByteArray("loudness=OFF\n") << off << 12.0 << 0.0 << none;
        QTest::newRow("a target in words")
            << QByteArray("loudness=quiet\n") << off << 12.0 << 0.0
            << QStringList{"loudness=quiet: neither a loudness in LUFS nor off, ignored"};
        // A unit after the number makes the whole value unusable.
        QTest::newRow("a target with its unit")
            << QByteArray("loudness=-23 LUFS\n") << off << 12.0 << 0.0
            << QStringList{"loudness=-23 LUFS: neither a loudness in LUFS nor off, ignored"};
        // Targets must lie from -60 to 0; 3 is above and is said.
        QTest::newRow("a target above full scale")
            << QByteArray("loudness=3\n") << off << 12.0 << 0.0
            << QStringList{"loudness=3: outside -60 to 0, ignored"};
        QTest::newRow("a target too low") << QByteArray("loudness=-70\n") << off << 12.0 << 0.0
                                          << QStringList{"loudness=-70: outside -60 to 0, ignored"};
        QTest::newRow("on is no target")
            << QByteArray("loudness=on\n") << off << 12.0 << 0.0
            << QStringList{"loudness=on: neither a loudness in LUFS nor off, ignored"};
        // inf is rejected as no loudness at all, not as out of range.
        QTest::newRow("inf is no target")
            << QByteArray("loudness=inf\n") << off << 12.0 << 0.0
            << QStringList{"loudness=inf: neither a loudness in LUFS nor off, ignored"};

        QTest::newRow("boost") << QByteArray("max-boost=6\n") << off << 6.0 << 0.0 << none;
        // A boost of 0 is allowed and replaces the default 12.
        QTest::newRow("no boost") << QByteArray("max-boost=0\n") << off << 0.0 << 0.0 << none;
        // Boost must lie from 0 to 60; negative values are said.
        QTest::newRow("a negative boost") << QByteArray("max-boost=-3\n") << off << 12.0 << 0.0
                                          << QStringList{"max-boost=-3: outside 0 to 60, ignored"};
        QTest::newRow("a boost too large") << QByteArray("max-boost=61\n") << off << 12.0 << 0.0
                                           << QStringList{"max-boost=61: outside 0 to 60, ignored"};
        QTest::newRow("a boost in words") << QByteArray("max-boost=lots\n") << off << 12.0 << 0.0
                                          << QStringList{"max-boost=lots: not a number, ignored"};
        // nan is reported as not a number.
        QTest::newRow("a boost of nan") << QByteArray("max-boost=nan\n") << off << 12.0 << 0.0
                                        << QStringList{"max-boost=nan: not a number, ignored"};

        // A ceiling uses the same -60 to 0 range as the target.
        QTest::newRow("a ceiling") << QByteArray("max-level=-12\n") << off << 12.0 << -12.0 << none;
        QTest::newRow("a ceiling at full scale")
            << QByteArray("max-level=0\n") << off << 12.0 << 0.0 << none;
        QTest::newRow("a ceiling above full scale")
            << QByteArray("max-level=1\n") << off << 12.0 << 0.0
            << QStringList{"max-level=1: outside -60 to 0, ignored"};
        QTest::newRow("a ceiling too low")
            << QByteArray("max-level=-61\n") << off << 12.0 << 0.0
            << QStringList{"max-level=-61: outside -60 to 0, ignored"};
        // An empty ceiling is not a number; the default 0 stays.
        QTest::newRow("a ceiling empty") << QByteArray("max-level=\n") << off << 12.0 << 0.0
                                         << QStringList{"max-level=: not a number, ignored"};

        QTest::newRow("a headphone station")
            << QByteArray("loudness=-23\nmax-boost=12\nmax-level=-12\n") << -23.0 << 12.0 << -12.0
            << none;
        // Each bad key is said once, while the good target stays.
        QTest::newRow("each bad value said once, the good ones kept")
            << QByteArray("loudness=-23\nmax-boost=x\nmax-level=5\n") << -23.0 << 12.0 << 0.0
            << QStringList{"max-boost=x: not a number, ignored",
                           "max-level=5: outside -60 to 0, ignored"};
    }
    void loudnessKeys() {
        QFETCH(QByteArray, text);
        QFETCH(double, target);
        QFETCH(double, maxBoost);
        QFETCH(double, ceiling);
        QFETCH(QStringList, notes);
        const SettingsFile file(text);
        const StationSettings settings = file.read();
        // A NaN never compares equal, so having a target is checked apart from its value.
        QCOMPARE(settings.loudness.targetLufs.has_value(), !std::isnan(target));
        if (!std::isnan(target)) QCOMPARE(*settings.loudness.targetLufs, target);
        QCOMPARE(settings.loudness.maxBoostDb, maxBoost);
        QCOMPARE(settings.loudness.ceilingDbfs, ceiling);
        QCOMPARE(settings.notes, file.notes(notes));
    }

    void idleResetSeconds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("notes");
        const QString bad = QStringLiteral(": not a number of seconds from 0 to 86400, ignored");
        // Without the key the idle reset is 0, which means off.
        QTest::newRow("no line: off") << QByteArray("port=on\n") << 0 << QStringList();
        QTest::newRow("two minutes") << QByteArray("idle-reset=120\n") << 120 << QStringList();
        QTest::newRow("spaces around") << QByteArray("idle-reset = 45 \n") << 45 << QStringList();
        QTest::newRow("0 is off") << QByteArray("idle-reset=0\n") << 0 << QStringList();
        // The word off gives 0 without a note.
        QTest::newRow("off") << QByteArray("idle-reset=off\n") << 0 << QStringList();
        // 86400, one day, is the largest accepted number of seconds.
        QTest::newRow("a day") << QByteArray("idle-reset=86400\n") << 86400 << QStringList();
        QTest::newRow("more than a day")
            << QByteArray("idle-reset=86401\n") << 0 << QStringList{"idle-reset=86401" + bad};
        QTest::newRow("negative") << QByteArray("idle-reset=-5\n") << 0
                                  << QStringList{"idle-reset=-5" + bad};
        QTest::newRow("with a unit")
            << QByteArray("idle-reset=2min\n") << 0 << QStringList{"idle-reset=2min" + bad};
        // on is no number, though off is accepted.
        QTest::newRow("on is no number")
            << QByteArray("idle-reset=on\n") << 0 << QStringList{"idle-reset=on" + bad};
        // idle-reset inside [input] is not read.
        QTest::newRow("in a group it is none of ours")
            << QByteArray("[input]\nidle-reset=30\n") << 0 << QStringList();
    }
    void idleResetSeconds() {
        QFETCH(QByteArray, text);
        QFETCH(int, seconds);
        QFETCH(QStringList, notes);
        const SettingsFile file(text);
        const StationSettings settings = file.read();
        QCOMPARE(settings.idleResetSeconds, seconds);
        QCOMPARE(settings.notes, file.notes(notes));
    }

    // The station's output and input: a name the sound server could hold is taken as written,
    // anything else is said once and leaves the server's default; the push buttons' [input]
    // group beside them keeps its own keys.
    void outputAndInputNameDevices_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("notes");
        const QStringList none;

        // Empty names leave the sound server's default in place.
        QTest::newRow("neither: the defaults") << QByteArray("port=on\n") << "" << "" << none;
        QTest::newRow("a sink") << QByteArray("output=alsa_output.usb-Card-00.analog-stereo\n")
                                << "alsa_output.usb-Card-00.analog-stereo" << "" << none;
        QTest::newRow("a source") << QByteArray("input=station_mic.monitor\n") << ""
                                  << "station_mic.monitor" << none;
        // Spaces around the names are trimmed.
        QTest::newRow("both, spaces around")
            << QByteArray("output = speakers \ninput= mic\n") << "speakers" << "mic" << none;
        QTest::newRow("empty: the defaults") << QByteArray("output=\ninput=\n") << "" << ""
                                             << none;
        // A space inside a name is rejected and said.
        QTest::newRow("a space inside") << QByteArray("output=my speakers\n") << "" << ""
                                        << QStringList{"output=my speakers: not a sink or source "
                                                       "name, ignored"};
        QTest::newRow("a colon") << QByteArray("input=hw:1\n") << "" << ""
                                 << QStringList{"input=hw:1: not a sink or source name, ignored"};
        // The list "a, b" is rejected; its note shows it as "a,b", without the space.
        QTest::newRow("a list") << QByteArray("output=a, b\n") << "" << ""
                                << QStringList{"output=a,b: not a sink or source name, ignored"};
        // 129 characters is one too many; 128 below is the longest accepted name.
        QTest::newRow("129 characters")
            << QByteArray("output=" + QByteArray(129, 'x') + "\n") << "" << ""
            << QStringList{"output=" + QString(129, QLatin1Char('x')) +
                           ": not a sink or source name, ignored"};
        QTest::newRow("128 characters") << QByteArray("output=" + QByteArray(128, 'x') + "\n")
                                        << QString(128, QLatin1Char('x')) << "" << none;
        // A top-level input= sets the source while the [input] group keeps its own device key.
        QTest::newRow("beside the input group")
            << QByteArray("input=mic\n[input]\ndevice=/dev/input/event3\n") << "" << "mic"
            << none;
        // input inside [input] is not the source and is ignored without a note.
        QTest::newRow("in the input group, not the source")
            << QByteArray("[input]\ninput=mic\n") << "" << "" << none;
    }
    void outputAndInputNameDevices() {
        QFETCH(QByteArray, text);
        QFETCH(QString, output);
        QFETCH(QString, input);
        QFETCH(QStringList, notes);
        const SettingsFile file(text);
        const StationSettings settings = file.read();
        QCOMPARE(settings.outputSink, output);
        QCOMPARE(settings.inputSource, input);
        QCOMPARE(settings.notes, file.notes(notes));
    }

    // One entry beside a good one: the entry maps or is said and skipped, and the good one
    // always counts.
    void switchEntriesMapOrAreSaidAndSkipped_data() {
        QTest::addColumn<QByteArray>("text");
        // The name is turned into a code with keyCode or deviceCode, the same lookup the reader
        // uses, then looked up in the map.
        QTest::addColumn<QString>("name");  // looked up in the group's map
        QTest::addColumn<int>("expected");
        // The note the entry should give; empty when it maps.
        QTest::addColumn<QString>("problem");  // empty: none
        QTest::newRow("key by short name") << QByteArray("[keys]\nF1=3\n") << "F1" << 3 << "";
        // A Qt key name with its Key_ prefix is accepted and maps like the short name "Space".
        QTest::newRow("key by Qt name")
            << QByteArray("[keys]\nKey_Space=16\n") << "Space" << 16 << "";
        // Key names are read without regard to case: w maps as W.
        QTest::newRow("key in lower case") << QByteArray("[keys]\nw=2\n") << "W" << 2 << "";
        // A ';' after the value starts a comment, which is dropped.
        QTest::newRow("a comment after the value")
            << QByteArray("[keys]\nF2=4 ; the help key\n") << "F2" << 4 << "";
        QTest::newRow("spaces around") << QByteArray("[keys]\nA = 7 \n") << "A" << 7 << "";
        QTest::newRow("unknown key") << QByteArray("[keys]\nNope=3\n") << "Nope" << 0
                                     << "[keys] Nope=3: unknown name \"Nope\", entry skipped";
        // Switches run from 1 to 16; 17 is skipped and said.
        QTest::newRow("switch 17")
            << QByteArray("[keys]\nW=17\n") << "W" << 0
            << "[keys] W=17: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("switch 0") << QByteArray("[keys]\nW=0\n") << "W" << 0
                                  << "[keys] W=0: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("not a number")
            << QByteArray("[keys]\nE=x\n") << "E" << 0
            << "[keys] E=x: not a switch number from 1 to 16, entry skipped";
        // Two numbers are no switch number.
        QTest::newRow("two numbers")
            << QByteArray("[keys]\nE=1,2\n") << "E" << 0
            << "[keys] E=1,2: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("empty value")
            << QByteArray("[keys]\nE=\n") << "E" << 0
            << "[keys] E=: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("button by name")
            << QByteArray("[buttons]\nBTN_TRIGGER=5\n") << "BTN_TRIGGER" << 5 << "";
        // A button can be given by its decimal code; the row expects it to equal the code for the
        // name BTN_THUMB2.
        QTest::newRow("button by number")
            << QByteArray("[buttons]\n290=9\n") << "BTN_THUMB2" << 9 << "";
        // A hexadecimal code is accepted the same way.
        QTest::newRow("button by hex")
            << QByteArray("[buttons]\n0x12f=1\n") << "BTN_DEAD" << 1 << "";
        // KEY_ names of an input device are accepted in [buttons] too.
        QTest::newRow("key of a device")
            << QByteArray("[buttons]\nKEY_A=4\n") << "KEY_A" << 4 << "";
        // An unknown name is said with its quoted name and the entry skipped.
        QTest::newRow("unknown button")
            << QByteArray("[buttons]\nBTN_NOPE=1\n") << "BTN_NOPE" << 0
            << "[buttons] BTN_NOPE=1: unknown name \"BTN_NOPE\", entry skipped";
        // The number range applies to buttons as it does to keys.
        QTest::newRow("button switch 99")
            << QByteArray("[buttons]\nBTN_THUMB=99\n") << "BTN_THUMB" << 0
            << "[buttons] BTN_THUMB=99: not a switch number from 1 to 16, entry skipped";
    }
    void switchEntriesMapOrAreSaidAndSkipped() {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(int, expected);
        QFETCH(QString, problem);
        // Every row starts with its group header, which chooses the map and the lookup.
        const bool keys = text.startsWith("[keys]");
        // Adds one good entry after the row's own; each row's text ends with a newline, so it
        // forms its own line.
        const SettingsFile file(text + (keys ? "M=15\n" : "BTN_TOP=15\n"));
        const StationSettings settings = file.read();
        const SwitchMap& map = keys ? settings.input.keys : settings.input.buttons;
        // An unknown name gives no code, and then 0 is expected.
        const auto code = keys ? SwitchMap::keyCode(name) : SwitchMap::deviceCode(name);
        // A skipped entry maps to nothing, so 0 is expected for it.
        QCOMPARE(code ? map.switchFor(*code) : 0, expected);
        QCOMPARE(settings.notes,
                 file.notes(problem.isEmpty() ? QStringList() : QStringList{problem}));
        // The added good entry maps to switch 15 whatever happened to the row's own entry.
        QCOMPARE(map.switchFor(keys ? int(Qt::Key_M) : 291), 15);
        // Two entries when the row's maps, one when it is skipped, so the group replaced the
        // default map and the bad entry took nothing else with it.
        QCOMPARE(map.size(), expected == 0 ? 1 : 2);
    }

    void withoutTheGroupsTheDefaultMapsHold() {
        // A file with only a top-level key leaves every input setting at its default.
        const StationSettings settings = SettingsFile("port=on\n").read();
        QVERIFY(settings.input.keys == SwitchMap::defaultKeys());
        QVERIFY(settings.input.buttons == SwitchMap::defaultDeviceCodes());
        QVERIFY(settings.input.devices.isEmpty());
        // Grab defaults to on.
        QVERIFY(settings.input.grab);
        QVERIFY(settings.notes.isEmpty());
    }

    // A station that maps its own keys frees the default ones, for typing or for nothing.
    void aGroupReplacesItsDefaultMapWhole() {
        // Each group holds a single entry, so every default entry of both maps is gone.
        const StationSettings settings = SettingsFile("[keys]\nF1=1\n[buttons]\nKEY_A=1\n").read();
        QCOMPARE(settings.input.keys.switchFor(Qt::Key_F1), 1);
        // Default key mappings such as 1 and Q no longer map once [keys] is given.
        QCOMPARE(settings.input.keys.switchFor(Qt::Key_1), 0);
        QCOMPARE(settings.input.keys.switchFor(Qt::Key_Q), 0);
        // The one [buttons] entry maps to switch 1; codes the test checks outside it map to
        // nothing.
        QCOMPARE(settings.input.buttons.switchFor(30), 1);
        QCOMPARE(settings.input.buttons.switchFor(288), 0);
        QCOMPARE(settings.input.buttons.switchFor(2), 0);
    }

    // A file that cannot be taken as a whole gives no room any of its values, and is said once.
    void aFileThatCannotBeReadIsIgnoredWhole_data() {
        // Empty text makes the path a folder instead of a file.
        QTest::addColumn<QByteArray>("text");  // empty: the path is a folder
        QTest::addColumn<QString>("note");
        QTest::newRow("a folder") << QByteArray() << "cannot be read, ignored";
        // The bad group header comes after good top-level, [input] and [keys] lines, and none of
        // them may count.
        QTest::newRow("malformed after good lines")
            << QByteArray(
                   "library=/srv/lib/\nport=on\n[input]\ngrab=false\ndevice=/dev/x\n"
                   "[keys]\nF1=1\n[buttons\nnonsense\n")
            << "not a settings file (INI), ignored";
    }
    void aFileThatCannotBeReadIsIgnoredWhole() {
        QFETCH(QByteArray, text);
        QFETCH(QString, note);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("soundboard.conf"));
        // An empty row turns the settings path into a folder, which cannot be read as a file.
        if (text.isEmpty()) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        const StationSettings settings = readStationSettings(path);
        // Exactly one note, path first, naming why the whole file was dropped.
        QCOMPARE(settings.notes, QStringList{path + QStringLiteral(": ") + note});
        // Every value is at its default, so nothing from before the bad line was kept.
        QVERIFY(settings.library.isEmpty());
        QVERIFY(!settings.portOn);
        QVERIFY(settings.input.keys == SwitchMap::defaultKeys());
        QVERIFY(settings.input.buttons == SwitchMap::defaultDeviceCodes());
        QVERIFY(settings.input.devices.isEmpty());
        QVERIFY(settings.input.grab);
    }
};

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(StationSettingsTest)
#include "station_settings_test.moc"
