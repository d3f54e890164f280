/*
 * Table-driven checks of SwitchMap: turning Qt key names and kernel input-event names or numbers
 * into codes, looking those codes up in the default key and device maps, keeping switch numbers
 * within 1..16, and parsing one settings entry through mapKeyEntry or mapButtonEntry. Each data
 * function feeds rows to the slot of the same name without the _data suffix, which QFETCHes the
 * columns by name. A lookup of an absent code returns 0, and the rows use -1 as a code that no
 * name resolves to, so rows with unknown names still check that switchFor gives 0.
 */
#include <QtTest>

#include "platform/input/input_settings.h"
#include "platform/input/switch_map.h"

class SwitchMapTest : public QObject {
    Q_OBJECT

private slots:
    void keyNamesMapToSwitches_data() {
        QTest::addColumn<QString>("name");
        // keyCode's empty result is compared as -1 through value_or, so this column must hold -1
        // for every name it rejects.
        QTest::addColumn<int>("key");  // -1: no such key
        QTest::addColumn<int>("expected");
        QTest::newRow("1 is switch 1") << "1" << int(Qt::Key_1) << 1;
        QTest::newRow("9 is switch 9") << "9" << int(Qt::Key_9) << 9;
        // The default keys run 1..9, 0, Q, W, E, R, M, L for switches 1 to 16, so 0 is the tenth
        // switch and Q the eleventh.
        QTest::newRow("0 is switch 10") << "0" << int(Qt::Key_0) << 10;
        QTest::newRow("Q is switch 11") << "Q" << int(Qt::Key_Q) << 11;
        QTest::newRow("lower case q") << "q" << int(Qt::Key_Q) << 11;
        // Qt's enum spelling with the Key_ prefix is accepted as well as the short name.
        QTest::newRow("Qt's full name") << "Key_W" << int(Qt::Key_W) << 12;
        QTest::newRow("E") << "E" << int(Qt::Key_E) << 13;
        QTest::newRow("R") << "r" << int(Qt::Key_R) << 14;
        QTest::newRow("M the mystery") << "M" << int(Qt::Key_M) << 15;
        QTest::newRow("L the timed capture") << "L" << int(Qt::Key_L) << 16;
        QTest::newRow("a key not in the map") << "A" << int(Qt::Key_A) << 0;
        QTest::newRow("Enter keeps its meaning") << "Return" << int(Qt::Key_Return) << 0;
        // Surrounding spaces are trimmed before the lookup: " F1 " still resolves to Qt::Key_F1,
        // which the default map then leaves unmapped.
        QTest::newRow("a function key") << " F1 " << int(Qt::Key_F1) << 0;
        QTest::newRow("unknown name") << "Nope" << -1 << 0;
        // Kernel-style names belong to deviceCode and keyCode rejects them; the reverse is checked
        // by the "a Qt name is no kernel name" row below.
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
        // Joystick buttons 288 to 303 give switches 1 to 16 in order, code minus 287, so BTN_BASE6
        // at 299 is switch 12 and the unnamed 300 is switch 13.
        QTest::newRow("joystick button 1") << "BTN_TRIGGER" << 288 << 1;
        QTest::newRow("lower case") << "btn_thumb" << 289 << 2;
        QTest::newRow("joystick button 12") << "BTN_BASE6" << 299 << 12;
        QTest::newRow("joystick button 16") << "BTN_DEAD" << 303 << 16;
        QTest::newRow("a number") << "288" << 288 << 1;
        // Numbers are read in decimal, or in hex with a 0x prefix: 0x121 is 289, the same code as
        // BTN_THUMB, switch 2.
        QTest::newRow("a hex number") << "0x121" << 289 << 2;
        QTest::newRow("an unnamed joystick button") << "300" << 300 << 13;
        // Gamepad buttons form a second block mapped the same way, 304 as switch 1 up to 319 as
        // switch 16; BTN_A names the same code as BTN_SOUTH.
        QTest::newRow("gamepad button 1") << "BTN_SOUTH" << 304 << 1;
        QTest::newRow("gamepad alias") << "BTN_A" << 304 << 1;
        QTest::newRow("gamepad button 16") << "0x13f" << 319 << 16;
        // BTN_TRIGGER_HAPPY1 resolves to 704, but the default map gives it no switch.
        QTest::newRow("joystick button 17") << "BTN_TRIGGER_HAPPY1" << 704 << 0;
        // Keyboard codes follow the order of the Qt key map where shown: KEY_1 (2) is switch 1,
        // KEY_0 (11) is 10, KEY_Q is 11, KEY_M is 15, KEY_L is 16.
        QTest::newRow("keyboard 1") << "KEY_1" << 2 << 1;
        QTest::newRow("keyboard 0") << "KEY_0" << 11 << 10;
        QTest::newRow("keyboard Q") << "KEY_Q" << 16 << 11;
        QTest::newRow("keyboard M") << "KEY_M" << 50 << 15;
        QTest::newRow("keyboard L") << "KEY_L" << 38 << 16;
        QTest::newRow("a key not in the map") << "KEY_A" << 30 << 0;
        QTest::newRow("an alias of a key") << "KEY_HANGUEL" << 122 << 0;
        QTest::newRow("mouse button") << "BTN_LEFT" << 272 << 0;
        // 0x2ff (767) is the largest code accepted; 0x300 and negative numbers give no code at
        // all.
        QTest::newRow("the highest code") << "0x2ff" << 767 << 0;
        QTest::newRow("beyond the highest") << "0x300" << -1 << 0;
        QTest::newRow("negative") << "-1" << -1 << 0;
        // A limit name such as KEY_MAX is not taken as a code even though it is a kernel name.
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
        // set returns false and leaves the map untouched for a switch outside 1..16.
        QVERIFY(!map.set(5, 0));
        QVERIFY(!map.set(5, 17));
        QVERIFY(!map.set(5, -1));
        QVERIFY(map.isEmpty());
        QVERIFY(map.set(5, 16));
        // Setting a code that is already mapped replaces its switch instead of adding a second
        // entry, so size stays 1.
        QVERIFY(map.set(5, 1));
        QCOMPARE(map.switchFor(5), 1);
        QCOMPARE(map.size(), 1);
    }

    // One entry of [keys] or [buttons] beside a mapped one: the entry maps, or says why it is
    // skipped and leaves the map as it was.
    void entriesMapOrSayWhyTheyAreSkipped_data() {
        QTest::addColumn<bool>("keys");  // else buttons
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");  // where the entry maps
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("why");  // empty: mapped
        // The value must be one whole integer after trimming, so "1,2", "1.5", "x" and an empty
        // value all give the same message as an out-of-range number.
        const QString skipped = QStringLiteral("not a switch number from 1 to 16, entry skipped");
        const int f1 = Qt::Key_F1;
        QTest::newRow("key by short name") << true << "F1" << f1 << "3" << 3 << "";
        QTest::newRow("key by Qt name") << true << "Key_F1" << f1 << "3" << 3 << "";
        QTest::newRow("key in lower case") << true << "f1" << f1 << "3" << 3 << "";
        QTest::newRow("spaces around the number") << true << "F1" << f1 << " 7 " << 7 << "";
        QTest::newRow("the first switch") << true << "F1" << f1 << "1" << 1 << "";
        QTest::newRow("the last switch") << true << "F1" << f1 << "16" << 16 << "";
        QTest::newRow("switch 0") << true << "F1" << f1 << "0" << 0 << skipped;
        QTest::newRow("switch 17") << true << "F1" << f1 << "17" << 0 << skipped;
        QTest::newRow("a negative switch") << true << "F1" << f1 << "-1" << 0 << skipped;
        QTest::newRow("not a number") << true << "F1" << f1 << "x" << 0 << skipped;
        QTest::newRow("two numbers") << true << "F1" << f1 << "1,2" << 0 << skipped;
        QTest::newRow("a fraction") << true << "F1" << f1 << "1.5" << 0 << skipped;
        QTest::newRow("empty value") << true << "F1" << f1 << "" << 0 << skipped;
        // The message quotes the name as it was written in the entry.
        QTest::newRow("unknown key")
            << true << "Nope" << -1 << "3" << 0 << "unknown name \"Nope\", entry skipped";
        QTest::newRow("a kernel name is no key name")
            << true << "KEY_QQ" << -1 << "3" << 0 << "unknown name \"KEY_QQ\", entry skipped";
        QTest::newRow("button by name") << false << "BTN_TRIGGER" << 288 << "5" << 5 << "";
        QTest::newRow("button by number") << false << "290" << 290 << "9" << 9 << "";
        QTest::newRow("button by hex") << false << "0x12f" << 303 << "1" << 1 << "";
        // Button entries take any device code, keyboard codes included, not only BTN_ names.
        QTest::newRow("key of a device") << false << "KEY_A" << 30 << "4" << 4 << "";
        QTest::newRow("button switch 99") << false << "BTN_THUMB" << 289 << "99" << 0 << skipped;
        QTest::newRow("unknown button")
            << false << "BTN_NOPE" << -1 << "1" << 0 << "unknown name \"BTN_NOPE\", entry skipped";
        QTest::newRow("a Qt name is no button name")
            << false << "F1" << -1 << "1" << 0 << "unknown name \"F1\", entry skipped";
    }
    void entriesMapOrSayWhyTheyAreSkipped() {
        QFETCH(bool, keys);
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QString, value);
        QFETCH(int, expected);
        QFETCH(QString, why);
        // A code mapped beforehand shows that a skipped entry leaves the map as it was, and that a
        // mapped entry adds exactly one entry beside it.
        const int mapped = keys ? int(Qt::Key_M) : 291;
        SwitchMap map;
        QVERIFY(map.set(mapped, 15));
        QCOMPARE(keys ? mapKeyEntry(map, name, value) : mapButtonEntry(map, name, value), why);
        QCOMPARE(map.switchFor(code), expected);
        QCOMPARE(map.switchFor(mapped), 15);
        // A mapped row adds one entry beside the first; a skipped row leaves only the first.
        QCOMPARE(map.size(), expected == 0 ? 1 : 2);
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication; no widgets are used here.
QTEST_GUILESS_MAIN(SwitchMapTest)
#include "switch_map_test.moc"
