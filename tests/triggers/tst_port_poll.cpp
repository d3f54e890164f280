/*
 * Checks PortPoll's tick: when the port checkbox is on it reads one byte from a FakePort and shows
 * byte / 8 in the NumberBox. Unless the shared busy flag is set, that value then plays a sound
 * from its switch's category, starts the mystery on 15 or the live capture on 16. Room wires the
 * poll to a Board's library, player and playback doubles and to two lambdas that count the other
 * starts. Tests set the port byte, call onTick once or more, and read back counters, widget values
 * and tooltips.
 */
#include <QtTest>

#include "platform/controls/number_box.h"
#include "support/fake_port.h"
#include "triggers/board_fixture.h"
#include "triggers/port_poll.h"

class TestPortPoll : public QObject {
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

// The poll with a real library and the doubles at its edges; the mystery and live starts
// set `busy` as the real ones do when they start something.
struct Room {
    // Switches 1 and 14 get one file each, which the table rows for values 1 and 14 expect to
    // play.
    Room() {
        chkParPort.setChecked(true);
        board.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
        board.addCategory(14, QStringLiteral("Fourteen"), {QStringLiteral("fourteen.wav")});
    }

    Board board;
    QCheckBox chkParPort;
    NumberBox portVal;
    FakePort port;
    int mysteryStarts = 0;
    int liveStarts = 0;
    // poll is declared last, so every object it refers to, including this Room captured by the
    // lambdas, is already constructed.
    PortPoll poll{chkParPort,
                  portVal,
                  port,
                  board.flags,
                  *board.library,
                  board.wavFile,
                  board.playback.startFn(),
                  [this] {
                      ++mysteryStarts;
                      board.flags.busy = true;
                  },
                  [this] {
                      ++liveStarts;
                      board.flags.busy = true;
                  }};

    // Lists which starts happened, in the fixed order play, mystery, live, or "none", so one
    // QCOMPARE checks all three.
    QString actions() const {
        QStringList done;
        if (board.playback.starts > 0) done << QStringLiteral("play");
        if (mysteryStarts > 0) done << QStringLiteral("mystery");
        if (liveStarts > 0) done << QStringLiteral("live");
        return done.isEmpty() ? QStringLiteral("none") : done.join(QLatin1Char(','));
    }
};

}  // namespace

void TestPortPoll::portValueTable_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("played");

    for (int byte = 0; byte <= 7; ++byte) {
        // Bytes 0 to 7 give value 0, which starts nothing and leaves the player untouched.
        QTest::addRow("byte %d", byte) << byte << 0 << "none" << QString();
    }
    QTest::newRow("byte 8 (0x08)") << 8 << 1 << "play"
                                   << "Switch_1/one.wav";
    QTest::newRow("byte 15 (0x0F)") << 15 << 1 << "play"
                                    << "Switch_1/one.wav";
    QTest::newRow("byte 112 (0x70)") << 112 << 14 << "play"
                                     << "Switch_14/fourteen.wav";
    // Values 15 and 16 start the mystery and the live capture; 17 and 31 (byte 255) have no
    // category in this Room and start nothing.
    QTest::newRow("byte 120 (0x78)") << 120 << 15 << "mystery" << QString();
    QTest::newRow("byte 128 (0x80)") << 128 << 16 << "live" << QString();
    QTest::newRow("byte 136 (0x88)") << 136 << 17 << "none" << QString();
    QTest::newRow("byte 255 (0xFF)") << 255 << 31 << "none" << QString();
}

void TestPortPoll::portValueTable() {
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QString, action);
    QFETCH(QString, played);

    Room room;
    room.port.setByte(static_cast<std::uint8_t>(byte));
    // Presetting 9, a value no row produces, shows the tick overwrites portVal even when the
    // result is 0.
    room.portVal.setValue(9);

    room.poll.onTick();

    // The tick makes a single read, at address 889.
    QCOMPARE(room.port.addresses(), std::vector<std::uint32_t>{889});
    QCOMPARE(room.portVal.value(), value);
    QCOMPARE(room.portVal.text(), QString::number(value));
    QCOMPARE(room.actions(), action);
    if (!played.isEmpty()) {
        QCOMPARE(room.board.wavFile.lastSet(), room.board.dir.path() + QLatin1Char('/') + played);
    } else {
        QCOMPARE(room.board.wavFile.sets(), 0);
    }
    // busy ends set exactly when something was started: play, mystery or live.
    QCOMPARE(room.board.flags.busy, action != QLatin1String("none"));
}

void TestPortPoll::checkBoxGatesTheRead_data() {
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<bool>("reads");
    QTest::newRow("unchecked") << Qt::Unchecked << false;
    QTest::newRow("grey counts as on") << Qt::PartiallyChecked << true;
    QTest::newRow("checked") << Qt::Checked << true;
}

void TestPortPoll::checkBoxGatesTheRead() {
    QFETCH(Qt::CheckState, state);
    QFETCH(bool, reads);

    Room room;
    // Tristate lets the box take the partial state; with byte 8 a read shows as value 1 and one
    // play, while no read leaves the preset 5 and no play.
    room.chkParPort.setTristate(true);
    room.chkParPort.setCheckState(state);
    room.portVal.setValue(5);
    room.port.setByte(8);

    room.poll.onTick();

    QCOMPARE(room.port.reads(), reads ? 1 : 0);
    QCOMPARE(room.portVal.value(), reads ? 1 : 5);
    QCOMPARE(room.board.playback.starts, reads ? 1 : 0);
}

void TestPortPoll::busyIgnoresEveryValueWhilePortValFollows() {
    Room room;
    room.board.flags.busy = true;

    // Every byte is read and shown as byte / 8, e.g. 255 gives 31, yet with busy set nothing
    // starts and the random source is never drawn.
    for (int byte = 0; byte <= 255; ++byte) {
        room.port.setByte(static_cast<std::uint8_t>(byte));
        room.poll.onTick();
        QCOMPARE(room.portVal.value(), byte / 8);
    }

    QCOMPARE(room.port.reads(), 256);
    QCOMPARE(room.actions(), QStringLiteral("none"));
    QCOMPARE(room.board.wavFile.sets(), 0);
    QCOMPARE(room.board.random.draws(), 0);
    QVERIFY(room.board.flags.busy);
}

void TestPortPoll::heldSwitchRetriggersAfterBusyClears() {
    Room room;
    Board& b = room.board;
    b.addCategory(3, QStringLiteral("Three"), {QStringLiteral("a.wav"), QStringLiteral("b.wav")});
    // The draws 0.0 then 0.9 make the two plays pick different files of the two-file category.
    b.random.setValues({0.0, 0.9});
    // 3 * 8 = 24 reads as value 3.
    room.port.setByte(3 * 8);

    room.poll.onTick();
    QCOMPARE(b.playback.starts, 1);
    const QString first = b.wavFile.lastSet();
    QVERIFY(first.startsWith(b.library->categoryFolder(3) + QLatin1Char('/')));

    room.poll.onTick();  // the sound still plays: the held switch is ignored
    room.poll.onTick();
    QCOMPARE(b.playback.starts, 1);
    QCOMPARE(b.wavFile.sets(), 1);

    // Ending the playback clears busy while the switch stays held at 3.
    b.playback.end();
    QVERIFY(!b.flags.busy);
    room.poll.onTick();  // the first tick after the end plays the next sound of the category

    QCOMPARE(b.playback.starts, 2);
    QCOMPARE(b.wavFile.sets(), 2);
    QVERIFY(b.wavFile.lastSet() != first);
    QVERIFY(b.wavFile.lastSet().startsWith(b.library->categoryFolder(3) + QLatin1Char('/')));
    QCOMPARE(b.playback.stops, 0);
}

void TestPortPoll::categoryWithoutSoundIsRescannedEachTick() {
    Room room;
    Board& b = room.board;
    b.addCategory(2, QStringLiteral("Empty"), {});
    b.WAVfileName.setText(QStringLiteral("kept.wav"));
    room.port.setByte(2 * 8);

    // With no file nothing becomes busy, so every tick draws again and sets the player to an empty
    // name once more.
    for (int tick = 1; tick <= 3; ++tick) {
        room.poll.onTick();
        QCOMPARE(b.random.draws(), tick);
        QCOMPARE(b.wavFile.sets(), tick);
    }

    QCOMPARE(b.wavFile.lastSet(), QString());
    QCOMPARE(b.playback.starts, 0);
    QVERIFY(!b.flags.busy);
    QCOMPARE(b.flags.categoryName, QStringLiteral("Empty"));
    QCOMPARE(b.WAVfileName.text(), QStringLiteral("kept.wav"));
}

void TestPortPoll::switchNeitherStopsNorConsultsBoxes() {
    Room room;
    Board& b = room.board;
    // A sound that outlasted a game still plays with `busy` clear.
    b.cmdStopFile.setEnabled(true);
    // Box 0 belongs to switch 1; unchecking it must not keep the port from playing.
    b.box(0).setChecked(false);
    room.port.setByte(8);

    room.poll.onTick();

    QCOMPARE(b.playback.stops, 0);
    QCOMPARE(b.playback.starts, 1);
    QCOMPARE(b.wavFile.lastSet(), b.soundPath(1, QStringLiteral("one.wav")));
    // A port play does not reseed the random source.
    QCOMPARE(b.random.reseeds(), 0);
}

void TestPortPoll::unreadablePortActsOnNothingAndSaysWhy() {
    Room room;
    Board& b = room.board;
    room.port.setByte(17 * 8);
    room.poll.onTick();
    QCOMPARE(room.portVal.value(), 17);
    QCOMPARE(room.portVal.toolTip(), QString());

    // From here each read fails and the port reports this message.
    room.port.disconnect(QStringLiteral("Cannot open /dev/parport0"));
    room.poll.onTick();
    room.poll.onTick();

    // A read is still tried on every tick (one good, two failed), while portVal keeps the last
    // good 17 and both controls show the message as tooltip.
    QCOMPARE(room.port.reads(), 3);
    QCOMPARE(room.portVal.value(), 17);
    QCOMPARE(room.portVal.toolTip(), QStringLiteral("Cannot open /dev/parport0"));
    QCOMPARE(room.chkParPort.toolTip(), QStringLiteral("Cannot open /dev/parport0"));
    QCOMPARE(room.actions(), QStringLiteral("none"));
    QCOMPARE(b.wavFile.sets(), 0);

    // A layer that cannot say why still leaves the user a reason.
    room.port.disconnect(QString());
    room.poll.onTick();
    QCOMPARE(room.portVal.toolTip(), QStringLiteral("No parallel port found"));

    // A good byte again clears both tooltips, and playing resumes.
    room.port.setByte(8);
    room.poll.onTick();

    QCOMPARE(room.portVal.value(), 1);
    QCOMPARE(room.portVal.toolTip(), QString());
    QCOMPARE(room.chkParPort.toolTip(), QString());
    QCOMPARE(b.playback.starts, 1);
}

QTEST_MAIN(TestPortPoll)
#include "tst_port_poll.moc"
