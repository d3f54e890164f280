/*
 * Drives the board's port poll through BoardRig fakes and checks what each tick reads, shows and
 * starts. Each test builds a Room, sets the byte the fake port will return, calls portTick and
 * then inspects the fake view, the call log, the generator and the board's busy flag. The tables
 * show that the value shown is the byte divided by 8, so the low three bits never matter. They
 * also fix which values play a category, start a mystery game, start a live capture or do nothing,
 * and show that a busy board or a failing port acts on nothing.
 */
#include <QtTest>

#include "support/board_fixture.h"

// The poll of the push buttons wired to the parallel port's status lines.
class PortPollTest : public QObject {
    Q_OBJECT

private slots:
    void portValueTable_data();
    void portValueTable();
    void checkBoxGatesTheRead_data();
    void checkBoxGatesTheRead();
    void busyIgnoresEveryValueWhilePortValFollows();
    void heldSwitchRetriggersAfterBusyClears();
    void categoryWithoutSoundIsRescannedEachTick();
    void switchNeitherStopsNorConsultsBoxes();
    void unreadablePortActsOnNothingAndSaysWhy();
};

namespace {

// The poll with the port check box on and two categories with one sound each.
struct Room {
    // The box is checked first because checkBoxGatesTheRead shows that with it unchecked portTick
    // reads nothing at all.
    Room() {
        rig.board().portCheckChanged(Qt::Checked);
        rig.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
        rig.addCategory(14, QStringLiteral("Fourteen"), {QStringLiteral("fourteen.wav")});
    }

    // What the ticks started: a playback, a mystery game (its answer window), a live capture.
    QString actions() const {
        QStringList done;
        // A mystery game also starts a playback, so it is reported instead of "play" rather than
        // beside it, while a live capture is reported in addition to either.
        if (rig.board().mysteryActive()) {
            done << QStringLiteral("mystery");
        } else if (rig.log.calls.contains(QStringLiteral("wavOut.start"))) {
            done << QStringLiteral("play");
        }
        if (rig.log.calls.contains(QStringLiteral("WaveIn.start"))) done << QStringLiteral("live");
        return done.isEmpty() ? QStringLiteral("none") : done.join(QLatin1Char(','));
    }
    int starts() const { return int(rig.log.calls.count(QStringLiteral("wavOut.start"))); }

    // Mutable so that the const helpers can reach the board and the call log through it.
    mutable BoardRig rig;
};

}  // namespace

void PortPollTest::portValueTable_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("played");

    // Bytes 0 to 7 all divide to value 0, which starts and plays nothing.
    for (int byte = 0; byte <= 7; ++byte) {
        QTest::addRow("byte %d", byte) << byte << 0 << "none" << QString();
    }
    QTest::newRow("byte 8 (0x08)") << 8 << 1 << "play"
                                   << "Switch_1/one.wav";
    QTest::newRow("byte 15 (0x0F)") << 15 << 1 << "play"
                                    << "Switch_1/one.wav";
    // 112 / 8 = 14 plays the one sound of Switch_14, 120 / 8 = 15 starts a mystery game and 128 /
    // 8 = 16 starts a live capture.
    QTest::newRow("byte 112 (0x70)") << 112 << 14 << "play"
                                     << "Switch_14/fourteen.wav";
    QTest::newRow("byte 120 (0x78)") << 120 << 15 << "mystery" << QString();
    QTest::newRow("byte 128 (0x80)") << 128 << 16 << "live" << QString();
    // Values from 17 up to 255 / 8 = 31 are still shown but start nothing.
    QTest::newRow("byte 136 (0x88)") << 136 << 17 << "none" << QString();
    QTest::newRow("byte 255 (0xFF)") << 255 << 31 << "none" << QString();
}

void PortPollTest::portValueTable() {
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QString, action);
    QFETCH(QString, played);

    Room room;
    BoardRig& rig = room.rig;
    rig.port.setByte(static_cast<std::uint8_t>(byte));
    // A stale value that no row expects, so every row proves the tick overwrote it.
    rig.view.portValue = 9;

    rig.board().portTick();

    // Each tick reads exactly one address, 889.
    QCOMPARE(rig.port.addresses(), std::vector<std::uint32_t>{889});
    QCOMPARE(rig.view.portValue, value);
    QCOMPARE(room.actions(), action);
    if (!played.isEmpty()) {
        QCOMPARE(rig.wavFile.lastSet, rig.root() + played);
        QCOMPARE(rig.wavFile.sets, 1);
    } else if (action != QLatin1String("mystery")) {
        QCOMPARE(rig.wavFile.sets, 0);
    }
    // Anything started leaves the board busy, and only the live capture arms the SoundBoard timer.
    QCOMPARE(rig.board().busy(), action != QLatin1String("none"));
    QCOMPARE(rig.board().liveTimed(), action == QLatin1String("live"));
    QCOMPARE(rig.timer("SoundBoard").isActive(), action == QLatin1String("live"));
    // A port game neither reseeds nor stops anything.
    QCOMPARE(rig.random.reseeds(), 0);
}

void PortPollTest::checkBoxGatesTheRead_data() {
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<bool>("reads");
    QTest::newRow("unchecked") << Qt::Unchecked << false;
    // Unlike the selection boxes of the mystery draw, a partly checked port box still lets the
    // port be read.
    QTest::newRow("grey counts as on") << Qt::PartiallyChecked << true;
    QTest::newRow("checked") << Qt::Checked << true;
}

void PortPollTest::checkBoxGatesTheRead() {
    QFETCH(Qt::CheckState, state);
    QFETCH(bool, reads);

    Room room;
    BoardRig& rig = room.rig;
    rig.board().portCheckChanged(state);
    // Byte 8 is value 1, which plays category 1 whenever a read happens.
    rig.port.setByte(8);

    rig.board().portTick();

    QCOMPARE(rig.port.reads(), reads ? 1 : 0);
    QCOMPARE(rig.view.portValue, reads ? 1 : 0);
    QCOMPARE(room.starts(), reads ? 1 : 0);
}

void PortPollTest::busyIgnoresEveryValueWhilePortValFollows() {
    Room room;
    BoardRig& rig = room.rig;
    rig.board().liveStart();  // a capture that nothing on its own path ends
    // Cleared so the later checks see only what the ticks cause.
    rig.log.calls.clear();

    for (int byte = 0; byte <= 255; ++byte) {
        rig.port.setByte(static_cast<std::uint8_t>(byte));
        rig.board().portTick();
        // The shown value follows every byte even while busy, though no device and no generator is
        // touched.
        QCOMPARE(rig.view.portValue, byte / 8);
    }

    QCOMPARE(rig.port.reads(), 256);
    QCOMPARE(rig.log.devices(), QStringList());
    QCOMPARE(rig.random.draws(), 0);
    QVERIFY(rig.board().busy());
}

void PortPollTest::heldSwitchRetriggersAfterBusyClears() {
    Room room;
    BoardRig& rig = room.rig;
    rig.addCategory(3, QStringLiteral("Three"), {QStringLiteral("a.wav"), QStringLiteral("b.wav")});
    // With two sounds, 0.0 picks the first listed and 0.9 the second, whatever their names, so the
    // two picks must differ.
    rig.random.setValues({0.0, 0.9});
    rig.port.setByte(3 * 8);

    rig.board().portTick();
    QCOMPARE(room.starts(), 1);
    const QString first = rig.wavFile.lastSet;
    QVERIFY(first.startsWith(rig.folder(3) + QLatin1Char('/')));

    rig.board().portTick();  // the sound still plays: the held switch is ignored
    rig.board().portTick();
    QCOMPARE(room.starts(), 1);
    QCOMPARE(rig.wavFile.sets, 1);

    // Ending the playback is what clears busy, and no stop call is made at any point.
    rig.wavOut.end();
    QVERIFY(!rig.board().busy());
    rig.board().portTick();  // the first tick after the end plays the next sound of the category

    QCOMPARE(room.starts(), 2);
    QCOMPARE(rig.wavFile.sets, 2);
    QVERIFY(rig.wavFile.lastSet != first);
    QVERIFY(rig.wavFile.lastSet.startsWith(rig.folder(3) + QLatin1Char('/')));
    QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.stop")), 0);
}

void PortPollTest::categoryWithoutSoundIsRescannedEachTick() {
    Room room;
    BoardRig& rig = room.rig;
    rig.addCategory(2, QStringLiteral("Empty"), {});
    rig.view.fileName = QStringLiteral("kept.wav");
    rig.port.setByte(2 * 8);

    // Each tick draws one value and sets an empty file name without starting playback, so busy
    // stays clear and the next tick scans the folder again. The label is still taken, while the
    // shown file name is left as it was.
    for (int tick = 1; tick <= 3; ++tick) {
        rig.board().portTick();
        QCOMPARE(rig.random.draws(), tick);
        QCOMPARE(rig.wavFile.sets, tick);
    }

    QCOMPARE(rig.wavFile.lastSet, QString());
    QCOMPARE(room.starts(), 0);
    QVERIFY(!rig.board().busy());
    QCOMPARE(rig.board().categoryName(), QStringLiteral("Empty"));
    QCOMPARE(rig.view.fileName, QStringLiteral("kept.wav"));
}

void PortPollTest::switchNeitherStopsNorConsultsBoxes() {
    Room room;
    BoardRig& rig = room.rig;
    // A sound that outlasted a game still plays with `busy` clear.
    rig.random.setValues({0.0, 0.0});
    // A mystery game whose sound keeps playing after the game ends leaves filePlaying true with
    // busy clear.
    rig.board().mysteryFromButton();
    rig.runMysteryToEnd();
    QVERIFY(rig.board().filePlaying() && !rig.board().busy());
    // Clearing box 0, the box of switch 1, shows that the port ignores the selection boxes.
    rig.board().selectionBoxChanged(0, Qt::Unchecked);
    rig.log.calls.clear();
    rig.port.setByte(8);

    rig.board().portTick();

    // Exactly these three device calls and in this order, with no stop of the sound still playing.
    QCOMPARE(rig.log.devices(), QStringList({"random.next",
                                             "wavFile.setFileName(" +
                                                 rig.soundPath(1, QStringLiteral("one.wav")) + ")",
                                             "wavOut.start"}));
}

void PortPollTest::unreadablePortActsOnNothingAndSaysWhy() {
    Room room;
    BoardRig& rig = room.rig;
    // 17 * 8 gives value 17, which starts nothing, so this first tick only sets a known shown
    // value.
    rig.port.setByte(17 * 8);
    rig.board().portTick();
    QCOMPARE(rig.view.portValue, 17);
    QCOMPARE(rig.view.portProblem, QString());

    rig.port.disconnect(QStringLiteral("Cannot open /dev/parport0"));
    rig.log.calls.clear();
    rig.board().portTick();
    rig.board().portTick();

    // A read is still tried on every tick while the port fails, and the shown value keeps the last
    // good read.
    QCOMPARE(rig.port.reads(), 3);
    QCOMPARE(rig.view.portValue, 17);
    // Said once, not at every tick.
    QCOMPARE(rig.log.calls, QStringList({"view.setPortProblem(Cannot open /dev/parport0)"}));
    QCOMPARE(room.actions(), QStringLiteral("none"));
    QCOMPARE(rig.wavFile.sets, 0);

    // A layer that cannot say why still leaves the user a reason.
    rig.port.disconnect(QString());
    // An empty reason from the port layer is replaced by fixed text.
    rig.board().portTick();
    QCOMPARE(rig.view.portProblem, QStringLiteral("No parallel port found"));

    // A good read again clears the problem text and acts on the same tick.
    rig.port.setByte(8);
    rig.board().portTick();

    QCOMPARE(rig.view.portValue, 1);
    QCOMPARE(rig.view.portProblem, QString());
    QCOMPARE(room.starts(), 1);
}

QTEST_MAIN(PortPollTest)
#include "port_poll_test.moc"
