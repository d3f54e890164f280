#include <QTemporaryDir>
#include <QtTest>

#include "platform/input/input_settings.h"
#include "platform/input/switch_map.h"

namespace {

// A settings file in its own folder, read the way the station's file is read.
struct SettingsFile {
    QTemporaryDir dir;
    QString path;
    explicit SettingsFile(const QByteArray& text)
        : path(dir.filePath(QStringLiteral("soundboard.conf"))) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text);
    }
    InputSettings read() const {
        QSettings settings(path, QSettings::IniFormat);
        return readInputSettings(settings);
    }
};

}  // namespace

class SwitchMapTest : public QObject {
    Q_OBJECT

private slots:
    void keyNamesMapToSwitches_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");  // -1: no such key
        QTest::addColumn<int>("expected");
        QTest::newRow("1 is switch 1") << "1" << int(Qt::Key_1) << 1;
        QTest::newRow("9 is switch 9") << "9" << int(Qt::Key_9) << 9;
        QTest::newRow("0 is switch 10") << "0" << int(Qt::Key_0) << 10;
        QTest::newRow("Q is switch 11") << "Q" << int(Qt::Key_Q) << 11;
        QTest::newRow("lower case q") << "q" << int(Qt::Key_Q) << 11;
        QTest::newRow("Qt's full name") << "Key_W" << int(Qt::Key_W) << 12;
        QTest::newRow("E") << "E" << int(Qt::Key_E) << 13;
        QTest::newRow("R") << "r" << int(Qt::Key_R) << 14;
        QTest::newRow("M the mystery") << "M" << int(Qt::Key_M) << 15;
        QTest::newRow("L the timed capture") << "L" << int(Qt::Key_L) << 16;
        QTest::newRow("a key not in the map") << "A" << int(Qt::Key_A) << 0;
        QTest::newRow("Enter keeps its meaning") << "Return" << int(Qt::Key_Return) << 0;
        QTest::newRow("a function key") << " F1 " << int(Qt::Key_F1) << 0;
        QTest::newRow("unknown name") << "Nope" << -1 << 0;
        QTest::newRow("a kernel name is no key name") << "KEY_QQ" << -1 << 0;
        QTest::newRow("empty") << "" << -1 << 0;
    }
    void keyNamesMapToSwitches() {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, expected);
        const std::optional<int> code = SwitchMap::keyCode(name);
        QCOMPARE(code.value_or(-1), key);
        QCOMPARE(SwitchMap::defaultKeys().switchFor(key), expected);
    }

    void deviceCodesMapToSwitches_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");  // -1: no such code
        QTest::addColumn<int>("expected");
        QTest::newRow("joystick button 1") << "BTN_TRIGGER" << 288 << 1;
        QTest::newRow("lower case") << "btn_thumb" << 289 << 2;
        QTest::newRow("joystick button 12") << "BTN_BASE6" << 299 << 12;
        QTest::newRow("joystick button 16") << "BTN_DEAD" << 303 << 16;
        QTest::newRow("a number") << "288" << 288 << 1;
        QTest::newRow("a hex number") << "0x121" << 289 << 2;
        QTest::newRow("an unnamed joystick button") << "300" << 300 << 13;
        QTest::newRow("gamepad button 1") << "BTN_SOUTH" << 304 << 1;
        QTest::newRow("gamepad alias") << "BTN_A" << 304 << 1;
        QTest::newRow("gamepad button 16") << "0x13f" << 319 << 16;
        QTest::newRow("joystick button 17") << "BTN_TRIGGER_HAPPY1" << 704 << 0;
        QTest::newRow("keyboard 1") << "KEY_1" << 2 << 1;
        QTest::newRow("keyboard 0") << "KEY_0" << 11 << 10;
        QTest::newRow("keyboard Q") << "KEY_Q" << 16 << 11;
        QTest::newRow("keyboard M") << "KEY_M" << 50 << 15;
        QTest::newRow("keyboard L") << "KEY_L" << 38 << 16;
        QTest::newRow("a key not in the map") << "KEY_A" << 30 << 0;
        QTest::newRow("an alias of a key") << "KEY_HANGUEL" << 122 << 0;
        QTest::newRow("mouse button") << "BTN_LEFT" << 272 << 0;
        QTest::newRow("the highest code") << "0x2ff" << 767 << 0;
        QTest::newRow("beyond the highest") << "0x300" << -1 << 0;
        QTest::newRow("negative") << "-1" << -1 << 0;
        QTest::newRow("a limit is no code") << "KEY_MAX" << -1 << 0;
        QTest::newRow("unknown name") << "BTN_NOPE" << -1 << 0;
        QTest::newRow("a Qt name is no kernel name") << "Q" << -1 << 0;
        QTest::newRow("kernel names in any case") << "Key_q" << 16 << 11;
        QTest::newRow("empty") << "" << -1 << 0;
    }
    void deviceCodesMapToSwitches() {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(int, expected);
        QCOMPARE(SwitchMap::deviceCode(name).value_or(-1), code);
        QCOMPARE(SwitchMap::defaultDeviceCodes().switchFor(code), expected);
    }

    void onlySwitchNumbersOneToSixteenAreMapped() {
        SwitchMap map;
        QVERIFY(!map.set(5, 0));
        QVERIFY(!map.set(5, 17));
        QVERIFY(!map.set(5, -1));
        QVERIFY(map.isEmpty());
        QVERIFY(map.set(5, 16));
        QVERIFY(map.set(5, 1));
        QCOMPARE(map.switchFor(5), 1);
        QCOMPARE(map.size(), 1);
    }

    // One entry beside a good one: the entry maps or is reported and skipped, and the good one
    // always counts.
    void settingsEntriesMapOrAreReportedAndSkipped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");  // looked up in the group's map
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("problem");  // empty: none
        QTest::newRow("key by short name") << QByteArray("[keys]\nF1=3\n") << "F1" << 3 << "";
        QTest::newRow("key by Qt name")
            << QByteArray("[keys]\nKey_Space=16\n") << "Space" << 16 << "";
        QTest::newRow("key in lower case") << QByteArray("[keys]\nw=2\n") << "W" << 2 << "";
        QTest::newRow("a comment after the value")
            << QByteArray("[keys]\nF2=4 ; the help key\n") << "F2" << 4 << "";
        QTest::newRow("spaces around") << QByteArray("[keys]\nA = 7 \n") << "A" << 7 << "";
        QTest::newRow("unknown key") << QByteArray("[keys]\nNope=3\n") << "Nope" << 0
                                     << "[keys] Nope=3: unknown name \"Nope\", entry skipped";
        QTest::newRow("switch 17")
            << QByteArray("[keys]\nW=17\n") << "W" << 0
            << "[keys] W=17: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("switch 0") << QByteArray("[keys]\nW=0\n") << "W" << 0
                                  << "[keys] W=0: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("not a number")
            << QByteArray("[keys]\nE=x\n") << "E" << 0
            << "[keys] E=x: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("two numbers")
            << QByteArray("[keys]\nE=1,2\n") << "E" << 0
            << "[keys] E=1,2: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("empty value")
            << QByteArray("[keys]\nE=\n") << "E" << 0
            << "[keys] E=: not a switch number from 1 to 16, entry skipped";
        QTest::newRow("button by name")
            << QByteArray("[buttons]\nBTN_TRIGGER=5\n") << "BTN_TRIGGER" << 5 << "";
        QTest::newRow("button by number")
            << QByteArray("[buttons]\n290=9\n") << "BTN_THUMB2" << 9 << "";
        QTest::newRow("button by hex")
            << QByteArray("[buttons]\n0x12f=1\n") << "BTN_DEAD" << 1 << "";
        QTest::newRow("key of a device")
            << QByteArray("[buttons]\nKEY_A=4\n") << "KEY_A" << 4 << "";
        QTest::newRow("unknown button")
            << QByteArray("[buttons]\nBTN_NOPE=1\n") << "BTN_NOPE" << 0
            << "[buttons] BTN_NOPE=1: unknown name \"BTN_NOPE\", entry skipped";
        QTest::newRow("button switch 99")
            << QByteArray("[buttons]\nBTN_THUMB=99\n") << "BTN_THUMB" << 0
            << "[buttons] BTN_THUMB=99: not a switch number from 1 to 16, entry skipped";
    }
    void settingsEntriesMapOrAreReportedAndSkipped() {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(int, expected);
        QFETCH(QString, problem);
        const bool keys = text.startsWith("[keys]");
        const SettingsFile file(text + (keys ? "M=15\n" : "BTN_TOP=15\n"));
        const InputSettings input = file.read();
        const SwitchMap& map = keys ? input.keys : input.buttons;
        const auto code = keys ? SwitchMap::keyCode(name) : SwitchMap::deviceCode(name);
        QCOMPARE(code ? map.switchFor(*code) : 0, expected);
        QCOMPARE(input.problems, problem.isEmpty() ? QStringList() : QStringList{problem});
        QCOMPARE(map.switchFor(keys ? int(Qt::Key_M) : 291), 15);
        QCOMPARE(map.size(), expected == 0 ? 1 : 2);
    }

    void withoutTheGroupsTheDefaultMapsHold() {
        const SettingsFile file("port=on\n");
        const InputSettings input = file.read();
        QVERIFY(input.keys == SwitchMap::defaultKeys());
        QVERIFY(input.buttons == SwitchMap::defaultDeviceCodes());
        QVERIFY(input.devices.isEmpty());
        QVERIFY(input.grab);
        QVERIFY(input.problems.isEmpty());
    }

    // A station that maps its own keys frees the default ones, for typing or for nothing.
    void aGroupReplacesItsDefaultMapWhole() {
        const SettingsFile file("[keys]\nF1=1\n[buttons]\nKEY_A=1\n");
        const InputSettings input = file.read();
        QCOMPARE(input.keys.switchFor(Qt::Key_F1), 1);
        QCOMPARE(input.keys.switchFor(Qt::Key_1), 0);
        QCOMPARE(input.keys.switchFor(Qt::Key_Q), 0);
        QCOMPARE(input.buttons.switchFor(30), 1);
        QCOMPARE(input.buttons.switchFor(288), 0);
        QCOMPARE(input.buttons.switchFor(2), 0);
    }

    void devicesAndGrab_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<bool>("grab");
        QTest::addColumn<QStringList>("problems");
        const QString box = QStringLiteral("/dev/input/by-id/usb-Box-event-joystick");
        QTest::newRow("one device") << QByteArray("[input]\ndevice=" + box.toLatin1() + "\n")
                                    << QStringList{box} << true << QStringList();
        QTest::newRow("two devices")
            << QByteArray("[input]\ndevice=/dev/input/event3, /dev/input/event4\n")
            << QStringList{"/dev/input/event3", "/dev/input/event4"} << true << QStringList();
        QTest::newRow("empty device")
            << QByteArray("[input]\ndevice=\n") << QStringList() << true << QStringList();
        QTest::newRow("grab off") << QByteArray("[input]\ngrab=false\n") << QStringList() << false
                                  << QStringList();
        QTest::newRow("grab on") << QByteArray("[input]\ngrab=on\n") << QStringList() << true
                                 << QStringList();
        QTest::newRow("grab malformed")
            << QByteArray("[input]\ngrab=maybe\n") << QStringList() << true
            << QStringList{"[input] grab=maybe: neither true nor false, grab kept on"};
    }
    void devicesAndGrab() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, devices);
        QFETCH(bool, grab);
        QFETCH(QStringList, problems);
        const InputSettings input = SettingsFile(text).read();
        QCOMPARE(input.devices, devices);
        QCOMPARE(input.grab, grab);
        QCOMPARE(input.problems, problems);
    }
};

QTEST_GUILESS_MAIN(SwitchMapTest)
#include "switch_map_test.moc"
