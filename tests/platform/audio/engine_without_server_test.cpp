#include <sndfile.h>
#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/stream_taps.h"
#include "support/wave_fixtures.h"

// The engine with no sound server to talk to: every call returns, nothing crashes, and every
// start is followed by an end so the window's buttons cannot stick.
class EngineWithoutServerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsOfEveryKindEnd_data();
    void startsOfEveryKindEnd();
    void stopThenStartDeliversOnlyTheNewEnd();
    void stopWithoutPlaybackRaisesNothing();
    void captureCallsReturn();
    void startingComponentValues();
    void destroyedWhilePlaying();
    void failuresAreSaidOncePerCause();
    void connectorPollsOnlyWhileWatchedAndHeard();
    void audioThreadTicksWithoutServer();

private:
    QString writeTone(const QString& name);
    QTemporaryDir dir_;
};

void EngineWithoutServerTest::initTestCase() {
    // Point the client at a socket nobody listens on, whatever server the shell may have.
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + dir_.filePath("no-server")));
    qputenv("PULSE_AUTOSPAWN", "0");
}

QString EngineWithoutServerTest::writeTone(const QString& name) {
    const QString path = dir_.filePath(name);
    if (!writeWave(path, std::vector<short>(22050, 1000), 1, 22050, SF_FORMAT_PCM_16)) return {};
    return path;
}

void EngineWithoutServerTest::startsOfEveryKindEnd_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a good file, no device") << "good";
    QTest::newRow("nothing loaded") << "none";
    QTest::newRow("a corrupt file") << "corrupt";
    QTest::newRow("position past the end") << "past";
}

void EngineWithoutServerTest::startsOfEveryKindEnd() {
    QFETCH(QString, kind);
    AudioEngine engine;
    const QString tone = writeTone("tone.wav");
    QVERIFY(!tone.isEmpty());
    if (kind == "good" || kind == "past") engine.wavFile().setFileName(tone);
    if (kind == "past") engine.wavFile().setPosition(1'000'000);
    if (kind == "corrupt") {
        QFile f(dir_.filePath("corrupt.wav"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF\x10\0\0\0WAVEfmt garbage", 24);
        f.close();
        engine.wavFile().setFileName(f.fileName());
    }
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    engine.wavOut().start();
    QCOMPARE(ended.count(), 0);  // the end arrives as a notification, never inside start
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!engine.wavOut().lastPlaybackPlayed());
}

void EngineWithoutServerTest::stopThenStartDeliversOnlyTheNewEnd() {
    AudioEngine engine;
    engine.wavFile().setFileName(writeTone("tone.wav"));
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    engine.wavOut().start();
    engine.wavOut().stop();
    engine.wavOut().start();
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!ended.wait(300));  // the first playback's end never follows
}

void EngineWithoutServerTest::stopWithoutPlaybackRaisesNothing() {
    AudioEngine engine;
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    engine.wavOut().stop();
    engine.wavOut().start();  // nothing loaded: ends at once
    QVERIFY(ended.wait(5000));
    engine.wavOut().stop();  // already ended: no second end
    QVERIFY(!ended.wait(300));
    QCOMPARE(ended.count(), 1);
}

void EngineWithoutServerTest::captureCallsReturn() {
    AudioEngine engine;
    engine.waveIn().stop();  // never started
    engine.waveIn().setSampleRate(22050);
    engine.waveIn().start();
    engine.waveIn().start();
    engine.waveIn().setSampleRate(-3);
    engine.waveIn().stop();
    engine.waveIn().stop();
    engine.waveIn().start();
    engine.waveIn().stop();
    QCOMPARE(engine.connector().frameCount(), 0);
    QCOMPARE(engine.liveFeed().sampleRate(), 0);
}

void EngineWithoutServerTest::startingComponentValues() {
    AudioEngine engine;
    QCOMPARE(engine.volumeStage().level(), 16384);
    engine.volumeStage().setLevel(32768);
    QCOMPARE(engine.volumeStage().level(), 32768);
    QCOMPARE(engine.wavFile().sampleRate(), 22050);
    QVERIFY(engine.wavFile().fileName().isEmpty());
    QCOMPARE(engine.fileConnector().frameCount(), 0);
    QCOMPARE(engine.fileFeed().sampleRate(), 0);
    float buf[16];
    QCOMPARE(engine.fileFeed().pull(buf, 16), std::size_t{0});
    QVERIFY(&engine.connector() != &engine.fileConnector());
}

void EngineWithoutServerTest::destroyedWhilePlaying() {
    auto engine = std::make_unique<AudioEngine>();
    engine->wavFile().setFileName(writeTone("tone.wav"));
    engine->wavOut().start();
    engine->waveIn().start();
    // Destroyed with a playback and a capture asked for and no server to take them: the mainloop
    // thread must stop cleanly (a hang or a crash fails the test).
    engine.reset();
}

namespace {
QStringList* said = nullptr;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (said) said->append(message);
}
}  // namespace

// A looping board starts the same broken file many times a second: the console hears of each
// cause once, not once per attempt.
void EngineWithoutServerTest::failuresAreSaidOncePerCause() {
    AudioEngine engine;
    const QString tone = writeTone("tone.wav");
    QFile corrupt(dir_.filePath("corrupt.wav"));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("RIFF\x10\0\0\0WAVEfmt garbage", 24);
    corrupt.close();
    QStringList lines;
    said = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
    for (int i = 0; i < 10; ++i) {
        engine.wavFile().setFileName(corrupt.fileName());
        engine.wavOut().start();
        QVERIFY(ended.wait(5000));
        engine.wavFile().setFileName(tone);
        engine.wavOut().start();
        QVERIFY(ended.wait(5000));
        QVERIFY(!engine.wavOut().lastPlaybackPlayed());
    }
    qInstallMessageHandler(previous);
    said = nullptr;
    QCOMPARE(lines.filter("not a readable sound file").size(), 1);
    QCOMPARE(lines.filter("no sound server").size(), 1);
    QVERIFY2(lines.size() <= 3, qPrintable(lines.join('\n')));
}

// Frames are told without waking the UI thread for them: polling rides on the event loop's
// own waits and runs only while a device runs that something listens to; the last frames
// are still told when it stops.
void EngineWithoutServerTest::connectorPollsOnlyWhileWatchedAndHeard() {
    EngineConnector connector(512);
    connector.setWatching(true);
    QVERIFY(!connector.polling());  // nobody listens
    connector.setWatching(false);
    int heard = 0;
    QObject::connect(&connector, &FrameConnector::frame, [&] { ++heard; });
    QVERIFY(!connector.polling());  // not watching
    connector.setWatching(true);
    QVERIFY(connector.polling());
    // Frames are told when the UI thread is about to wait for its next event.
    connector.addSamples(1024);
    QAbstractEventDispatcher::instance()->aboutToBlock();
    QCOMPARE(heard, 1);
    QAbstractEventDispatcher::instance()->aboutToBlock();
    QCOMPARE(heard, 1);  // nothing new
    connector.addSamples(512);
    connector.setWatching(false);
    QVERIFY(!connector.polling());
    QCOMPARE(heard, 2);
    QCOMPARE(connector.frameCount(), 3);
    // Stopped: the event loop's waits tell nothing more.
    connector.addSamples(512);
    QAbstractEventDispatcher::instance()->aboutToBlock();
    QCOMPARE(heard, 2);
}

// The watchdog's heartbeat asks the audio thread whether it runs; it must answer even with no
// server to talk to, or a station whose server is down would be restarted over and over.
void EngineWithoutServerTest::audioThreadTicksWithoutServer() {
    AudioEngine engine;
    const std::uint64_t first = engine.threadTicks();
    QTRY_VERIFY_WITH_TIMEOUT(engine.threadTicks() > first, 5000);
    const std::uint64_t second = engine.threadTicks();
    QTRY_VERIFY_WITH_TIMEOUT(engine.threadTicks() > second, 5000);
}

QTEST_GUILESS_MAIN(EngineWithoutServerTest)
#include "engine_without_server_test.moc"
