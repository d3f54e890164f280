#include <sys/socket.h>
#include <unistd.h>

#include <QtTest>
#include <map>
#include <thread>
#include <utility>

#include "app/station_wiring.h"
#include "platform/audio/audio_engine.h"
#include "platform/input/input_device_reader.h"
#include "platform/port/port_switch_source.h"
#include "support/board_fixture.h"
#include "support/fake_port.h"
#include "support/input_events.h"
#include "support/scripted_random.h"

// The window's components on the engine: each part the live one where the engine has two, and
// the port and generator those given. Needs no sound server.
class StationWiringTest : public QObject {
    Q_OBJECT

private slots:
    void eachPartIsTheEnginesOwn_data();
    void eachPartIsTheEnginesOwn();
    void onlyTheBoardsPartsAreSet();
    void aDevicePressReachesTheBoardAtOnce_data();
    void aDevicePressReachesTheBoardAtOnce();
};

void StationWiringTest::eachPartIsTheEnginesOwn_data() {
    QTest::addColumn<QString>("part");
    for (const char* part : {"wave file", "volume stage", "output", "input", "live connector",
                             "live feed", "file feed", "port", "random"}) {
        QTest::newRow(part) << QString::fromLatin1(part);
    }
}

void StationWiringTest::eachPartIsTheEnginesOwn() {
    QFETCH(QString, part);
    AudioEngine engine;
    FakePort port;
    PortSwitchSource portSwitches(port);
    ScriptedRandom random;
    const SoundBoardWindow::Components c = engineComponents(engine, portSwitches, random);
    const BoardModel::Devices& d = c.devices;

    // What the window got, and what it should have got.
    const std::map<QString, std::pair<const void*, const void*>> parts{
        {"wave file", {&d.wavFile, &engine.wavFile()}},
        {"volume stage", {&d.volumeStage, &engine.volumeStage()}},
        {"output", {&d.wavOut, &engine.wavOut()}},
        {"input", {&d.waveIn, &engine.waveIn()}},
        {"live connector", {&d.liveConnector, &engine.connector()}},
        {"live feed", {c.liveFeed, &engine.liveFeed()}},
        {"file feed", {c.fileFeed, &engine.fileFeed()}},
        {"port", {&d.port, &portSwitches}},
        {"random", {&d.random, &random}},
    };
    const auto& [given, expected] = parts.at(part);
    QCOMPARE(given, expected);
}

void StationWiringTest::onlyTheBoardsPartsAreSet() {
    AudioEngine engine;
    FakePort port;
    PortSwitchSource portSwitches(port);
    ScriptedRandom random;
    const SoundBoardWindow::Components c = engineComponents(engine, portSwitches, random);

    // The keys, the other sources, the chooser and the root are the caller's to give.
    QVERIFY(c.devices.switches.empty());
    QCOMPARE(c.keys, nullptr);
    QCOMPARE(c.fileChooser, nullptr);
    QCOMPARE(c.libraryRoot, QString());
}

void StationWiringTest::aDevicePressReachesTheBoardAtOnce_data() {
    QTest::addColumn<QList<int>>("values");  // the button's records, in order
    QTest::addColumn<int>("acts");           // the presses the board was woken for
    QTest::addColumn<int>("starts");
    QTest::newRow("a press") << QList<int>{1} << 1 << 1;
    QTest::newRow("a press and its release") << QList<int>{1, 0} << 1 << 1;
    QTest::newRow("a bounce within the debounce") << QList<int>{1, 0, 1, 0, 1} << 1 << 1;
    QTest::newRow("an autorepeat") << QList<int>{1, 2, 2} << 1 << 1;
    QTest::newRow("a release alone") << QList<int>{0} << 0 << 0;
}

// A device's reader, on its own thread, wakes the board on the UI thread through one queued
// call per press; no tick runs.
void StationWiringTest::aDevicePressReachesTheBoardAtOnce() {
    QFETCH(QList<int>, values);
    QFETCH(int, acts);
    QFETCH(int, starts);

    int ends[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const int writer = ends[1];
    QObject uiThread;
    BoardRig* board = nullptr;
    int woken = 0;
    std::thread::id wokenOn;
    InputDeviceReader::Options options;
    // Long enough that no bounce of the table is let go, whatever the machine's pace.
    options.debounce = std::chrono::milliseconds(60'000);
    options.onPress = queuedPress(uiThread, [&] {
        ++woken;
        wokenOn = std::this_thread::get_id();
        board->board().switchPressed();
    });
    InputDeviceReader box(ends[0], QStringLiteral("usb-Box"), options);
    BoardRig rig(BoardModel::Controls{}, {&box});
    board = &rig;
    rig.board().portCheckChanged(Qt::Checked);
    rig.addCategory(2, QStringLiteral("Two"), {QStringLiteral("two.wav")});

    QByteArray stream;
    for (int value : values) stream += keyReport(BTN_THUMB, value);  // the box's switch 2
    QCOMPARE(::write(writer, stream.constData(), static_cast<size_t>(stream.size())),
             stream.size());
    const auto records = static_cast<std::uint64_t>(2 * values.size());
    QVERIFY(box.waitUntil([&] { return box.recordsRead() >= records; }, std::chrono::seconds(5)));
    QCOMPARE(woken, 0);  // nothing runs on the reader's thread

    QCoreApplication::sendPostedEvents(&uiThread);
    QCOMPARE(woken, acts);
    if (acts > 0) QCOMPARE(wokenOn, std::this_thread::get_id());
    QCOMPARE(int(rig.log.calls.count(QStringLiteral("wavOut.start"))), starts);
    if (starts > 0) QCOMPARE(rig.wavFile.lastSet, rig.soundPath(2, QStringLiteral("two.wav")));
    QCOMPARE(rig.port.reads(), 0);
    ::close(writer);
}

QTEST_GUILESS_MAIN(StationWiringTest)
#include "station_wiring_test.moc"
