#include <QtTest>
#include <map>
#include <utility>

#include "app/station_wiring.h"
#include "platform/audio/audio_engine.h"
#include "platform/port/port_switch_source.h"
#include "support/fake_port.h"
#include "support/scripted_random.h"

// The window's components on the engine: each part the live one where the engine has two, and
// the port and generator those given. Needs no sound server.
class StationWiringTest : public QObject {
    Q_OBJECT

private slots:
    void eachPartIsTheEnginesOwn_data();
    void eachPartIsTheEnginesOwn();
    void onlyTheBoardsPartsAreSet();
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

QTEST_GUILESS_MAIN(StationWiringTest)
#include "station_wiring_test.moc"
