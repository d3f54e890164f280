#include <sys/socket.h>
#include <unistd.h>

#include <QtTest>
#include <utility>

#include "platform/input/input_device_reader.h"
#include "support/board_fixture.h"
#include "support/fake_switches.h"
#include "support/input_events.h"

// Push buttons beside the parallel port: the window's keys and input devices, polled with the
// port at every tick under the port's own rules.
class SwitchSourcesTest : public QObject {
    Q_OBJECT

private slots:
    void lowestHeldSwitchActs_data();
    void lowestHeldSwitchActs();
    void onlySourcesWithAValueCount_data();
    void onlySourcesWithAValueCount();
    void everySourceIsPolledOncePerTick();
    void theCheckBoxGovernsEverySource();
    void aHeldKeyWaitsForBusyAndRetriggers();
    void summaryNamesTheSourcesAndWhyAnyIsAbsent();
    void aRecordedDeviceStreamDrivesThePoll();
};

namespace {

constexpr int kNoPort = -1;

// The poll with the port check box on, two sources beside the port, and categories 1, 2 and
// 14 with one sound each.
struct Room {
    Room() : rig(BoardModel::Controls{}, {&keys, &device}) {
        rig.board().portCheckChanged(Qt::Checked);
        rig.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
        rig.addCategory(2, QStringLiteral("Two"), {QStringLiteral("two.wav")});
        rig.addCategory(14, QStringLiteral("Fourteen"), {QStringLiteral("fourteen.wav")});
    }
    void setPort(int byte) {
        if (byte == kNoPort)
            rig.port.disconnect();
        else
            rig.port.setByte(static_cast<std::uint8_t>(byte));
    }
    QString played() const {
        if (rig.board().mysteryActive()) return QStringLiteral("mystery");
        if (rig.board().liveTimed()) return QStringLiteral("live");
        if (!rig.log.calls.contains(QStringLiteral("wavOut.start"))) return QStringLiteral("none");
        return rig.wavFile.lastSet.mid(rig.root().size());
    }
    int starts() const { return int(rig.log.calls.count(QStringLiteral("wavOut.start"))); }

    FakeSwitchSource keys{QStringLiteral("Keys of the window")};
    FakeSwitchSource device{QStringLiteral("/dev/input/by-id/usb-Box-event-joystick")};
    mutable BoardRig rig;
};

// Writes one button report into the stream.
bool send(int fd, int code, int value) {
    const QByteArray report = keyReport(code, value);
    return ::write(fd, report.constData(), static_cast<size_t>(report.size())) == report.size();
}

}  // namespace

void SwitchSourcesTest::lowestHeldSwitchActs_data() {
    QTest::addColumn<int>("portByte");  // kNoPort: no port on the machine
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("played");

    QTest::newRow("nothing held") << 0 << 0 << 0 << 0 << "none";
    QTest::newRow("a key alone") << 0 << 2 << 0 << 2 << "Switch_2/two.wav";
    QTest::newRow("a device button alone") << 0 << 0 << 14 << 14 << "Switch_14/fourteen.wav";
    QTest::newRow("the lowest of key and button") << 0 << 14 << 2 << 2 << "Switch_2/two.wav";
    QTest::newRow("a key below the port's switch") << 14 * 8 << 1 << 0 << 1 << "Switch_1/one.wav";
    QTest::newRow("the port's switch below a key") << 1 * 8 << 2 << 0 << 1 << "Switch_1/one.wav";
    QTest::newRow("a key over the port's unused value")
        << 17 * 8 << 2 << 0 << 2 << "Switch_2/two.wav";
    QTest::newRow("no port: the keys still act") << kNoPort << 2 << 0 << 2 << "Switch_2/two.wav";
    QTest::newRow("no port: the device still acts") << kNoPort << 0 << 1 << 1 << "Switch_1/one.wav";
    QTest::newRow("no port, nothing held") << kNoPort << 0 << 0 << 0 << "none";
    QTest::newRow("15 starts the port's game") << 0 << 15 << 0 << 15 << "mystery";
    QTest::newRow("16 starts the timed capture") << 0 << 0 << 16 << 16 << "live";
}

void SwitchSourcesTest::lowestHeldSwitchActs() {
    QFETCH(int, portByte);
    QFETCH(int, keys);
    QFETCH(int, device);
    Room room;
    room.setPort(portByte);
    room.keys.held = keys;
    room.device.held = device;
    room.rig.view.portValue = 9;

    room.rig.board().portTick();

    QTEST(room.rig.view.portValue, "value");
    QTEST(room.played(), "played");
    QCOMPARE(room.rig.board().busy(), room.played() != QLatin1String("none"));
    // A switch never stops anything first.
    QCOMPARE(room.rig.log.calls.count(QStringLiteral("wavOut.stop")), 0);
}

void SwitchSourcesTest::onlySourcesWithAValueCount_data() {
    QTest::addColumn<int>("portByte");  // kNoPort: the port cannot be read
    QTest::addColumn<int>("keys");      // -1: the keys have no value this tick
    QTest::addColumn<int>("device");    // -1: the device has no value this tick
    QTest::addColumn<int>("value");     // 9: the read-out keeps what it showed
    QTest::addColumn<bool>("plays");

    QTest::newRow("nothing has a value: the read-out keeps") << kNoPort << -1 << -1 << 9 << false;
    QTest::newRow("a device holding nothing still counts") << kNoPort << -1 << 0 << 0 << false;
    QTest::newRow("keys without a value silence nothing") << 14 * 8 << -1 << 2 << 2 << true;
    QTest::newRow("a device without a value silences nothing") << 0 << 14 << -1 << 14 << true;
    QTest::newRow("the port alone") << 1 * 8 << -1 << -1 << 1 << true;
    QTest::newRow("the port's unused value alone") << 17 * 8 << -1 << -1 << 17 << false;
}

void SwitchSourcesTest::onlySourcesWithAValueCount() {
    QFETCH(int, portByte);
    QFETCH(int, keys);
    QFETCH(int, device);
    Room room;
    room.setPort(portByte);
    room.keys.readable = keys >= 0;
    room.keys.held = keys >= 0 ? keys : 1;  // what it held before it could not be read
    room.device.readable = device >= 0;
    room.device.held = device >= 0 ? device : 1;
    room.rig.view.portValue = 9;

    room.rig.board().portTick();

    QTEST(room.rig.view.portValue, "value");
    QTEST(room.starts() == 1, "plays");
}

void SwitchSourcesTest::everySourceIsPolledOncePerTick() {
    Room room;
    room.rig.board().portTick();
    room.rig.board().portTick();
    QCOMPARE(room.keys.polls, 2);
    QCOMPARE(room.device.polls, 2);
    QCOMPARE(room.rig.port.reads(), 2);

    // Off, nothing is read: a source is asked only while the poll acts on it.
    room.rig.board().portCheckChanged(Qt::Unchecked);
    room.rig.board().portTick();
    QCOMPARE(room.keys.polls, 2);
    QCOMPARE(room.device.polls, 2);
    QCOMPARE(room.rig.port.reads(), 2);
}

void SwitchSourcesTest::theCheckBoxGovernsEverySource() {
    Room room;
    room.keys.held = 1;
    room.device.held = 2;
    room.rig.board().portCheckChanged(Qt::Unchecked);
    room.rig.board().portTick();
    QCOMPARE(room.played(), QStringLiteral("none"));
    QCOMPARE(room.rig.port.reads(), 0);

    room.rig.board().portCheckChanged(Qt::PartiallyChecked);  // grey counts as on
    room.rig.board().portTick();
    QCOMPARE(room.played(), QStringLiteral("Switch_1/one.wav"));
}

void SwitchSourcesTest::aHeldKeyWaitsForBusyAndRetriggers() {
    Room room;
    room.keys.held = 1;
    room.rig.board().portTick();
    QCOMPARE(room.starts(), 1);

    // Held on while the sound plays: `busy` shuts it out, whatever else is held.
    room.device.held = 2;
    room.rig.board().portTick();
    room.rig.board().portTick();
    QCOMPARE(room.starts(), 1);

    // Let go before the end: nothing more.
    room.keys.held = 0;
    room.device.held = 0;
    room.rig.wavOut.end();
    room.rig.board().portTick();
    QCOMPARE(room.starts(), 1);
    QVERIFY(!room.rig.board().busy());

    // Held through the end: the first tick after it plays again.
    room.keys.held = 1;
    room.rig.board().portTick();
    QCOMPARE(room.starts(), 2);
    room.rig.wavOut.end();
    room.rig.board().portTick();
    QCOMPARE(room.starts(), 3);
}

void SwitchSourcesTest::summaryNamesTheSourcesAndWhyAnyIsAbsent() {
    Room room;
    room.rig.board().startUp();
    QCOMPARE(room.rig.view.triggerSources,
             QStringLiteral("Parallel port\nKeys of the window\n"
                            "/dev/input/by-id/usb-Box-event-joystick"));

    room.rig.port.disconnect(QStringLiteral("Cannot open /dev/parport0"));
    room.device.why = QStringLiteral("Input device usb-Box is unplugged");
    room.rig.board().portTick();
    QCOMPARE(room.rig.view.triggerSources,
             QStringLiteral("Cannot open /dev/parport0\nKeys of the window\n"
                            "Input device usb-Box is unplugged"));

    room.rig.port.reconnect();
    room.device.why.clear();
    room.rig.board().portTick();
    QCOMPARE(room.rig.view.triggerSources,
             QStringLiteral("Parallel port\nKeys of the window\n"
                            "/dev/input/by-id/usb-Box-event-joystick"));
}

// A button box as the kernel reports it, through a socket instead of a device node: its
// presses reach the poll; when the stream ends (the box unplugged) the others go on.
void SwitchSourcesTest::aRecordedDeviceStreamDrivesThePoll() {
    int ends[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const int writer = ends[1];
    InputDeviceReader::Options options;
    options.ownThread = false;
    InputDeviceReader box(ends[0], QStringLiteral("usb-Box"), options);
    FakeSwitchSource keys(QStringLiteral("Keys of the window"));
    BoardRig rig(BoardModel::Controls{}, {&keys, &box});
    rig.board().portCheckChanged(Qt::Checked);
    rig.addCategory(2, QStringLiteral("Two"), {QStringLiteral("two.wav")});
    rig.addCategory(3, QStringLiteral("Three"), {QStringLiteral("three.wav")});

    QVERIFY(send(writer, BTN_THUMB, 1));  // the box's second button: switch 2
    box.step();
    rig.board().portTick();
    QCOMPARE(rig.view.portValue, 2);
    QCOMPARE(rig.wavFile.lastSet, rig.soundPath(2, QStringLiteral("two.wav")));

    QVERIFY(send(writer, BTN_THUMB, 0));
    box.step();
    rig.wavOut.end();
    rig.board().portTick();
    QCOMPARE(rig.view.portValue, 0);
    QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.start")), 1);

    // Unplugged with its button down: it holds nothing, says why, and the keys still act.
    QVERIFY(send(writer, BTN_THUMB, 1));
    ::close(writer);
    box.step();
    QVERIFY(!box.problem().isEmpty());
    keys.held = 3;
    rig.board().portTick();
    QCOMPARE(rig.view.portValue, 3);
    QCOMPARE(rig.wavFile.lastSet, rig.soundPath(3, QStringLiteral("three.wav")));
    QVERIFY(rig.view.triggerSources.endsWith(box.problem()));
}

QTEST_GUILESS_MAIN(SwitchSourcesTest)
#include "switch_sources_test.moc"
