#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"

// The station's named output and input on the real sound server: a sink (and a source) that is
// there at the start or arrives later, goes away in the middle of a sound or a capture, and comes
// back. Heard at the monitors of the station's sink and of the default sink.

namespace {

constexpr int kRouteLimitMs = 5000;
const QString kStation = QStringLiteral("station");
const QString kStudio = QStringLiteral("studio");

// Runs pactl; its output, or nothing when it failed.
std::optional<QString> pactl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

class StationDevicesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void outputComesAndGoes_data();
    void outputComesAndGoes();
    void inputComesAndGoes_data();
    void inputComesAndGoes();

private:
    // The station's sink, with a loopback that keeps its monitor in real time for a recorder.
    bool loadStation();
    bool unloadStation();
    bool loadStudio();
    bool unloadStudio();
    // Plays `tone_` once to its end; the first recorder must hear it and the second must not.
    void heardOnlyOn(MonitorRecorder& on, MonitorRecorder& notOn);
    // Captures for `ms` and says the loudest sample; -1 when nothing arrived.
    float capturedPeak(int ms);

    QTemporaryDir dir_;
    QString tone_;
    QString longTone_;
    QElapsedTimer clock_;
    QString stationModule_;
    QString loopbackModule_;
    QString studioModule_;
    std::unique_ptr<AudioEngine> engine_;
    std::unique_ptr<MonitorRecorder> board_;
    std::unique_ptr<MonitorRecorder> station_;
};

void StationDevicesTest::init() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no sound server: run scripts/sound-server start and export what it prints");
    clock_.start();
    tone_ = dir_.filePath(QStringLiteral("tone.wav"));
    longTone_ = dir_.filePath(QStringLiteral("long.wav"));
    QVERIFY(writeSine(tone_, 44100, 1000.0, 0.5));
    QVERIFY(writeSine(longTone_, 44100, 1000.0, 3.0));
    board_ = std::make_unique<MonitorRecorder>(clock_);
    QVERIFY(board_->start());
    QVERIFY(board_->recordFor(100));
}

void StationDevicesTest::cleanup() {
    engine_.reset();
    station_.reset();
    board_.reset();
    unloadStation();
    unloadStudio();
}

bool StationDevicesTest::loadStation() {
    stationModule_ =
        pactl({"load-module", "module-null-sink", "sink_name=" + kStation, "rate=44100"})
            .value_or(QString());
    if (stationModule_.isEmpty()) return false;
    loopbackModule_ = pactl({"load-module", "module-loopback", "source=" + kStation + ".monitor",
                             "sink=pace", "latency_msec=20"})
                          .value_or(QString());
    station_ = std::make_unique<MonitorRecorder>(clock_, kStation + ".monitor");
    return station_->start() && station_->recordFor(100);
}

bool StationDevicesTest::unloadStation() {
    // The loopback first: left alone, it would move to the default source and stay.
    if (!loopbackModule_.isEmpty()) pactl({"unload-module", std::exchange(loopbackModule_, {})});
    if (stationModule_.isEmpty()) return true;
    return pactl({"unload-module", std::exchange(stationModule_, {})}).has_value();
}

bool StationDevicesTest::loadStudio() {
    studioModule_ =
        pactl({"load-module", "module-sine-source", "source_name=" + kStudio, "frequency=440"})
            .value_or(QString());
    return !studioModule_.isEmpty();
}

bool StationDevicesTest::unloadStudio() {
    if (studioModule_.isEmpty()) return true;
    return pactl({"unload-module", std::exchange(studioModule_, {})}).has_value();
}

void StationDevicesTest::heardOnlyOn(MonitorRecorder& on, MonitorRecorder& notOn) {
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    const int onFrom = static_cast<int>(on.size() / MonitorRecorder::kBlock);
    const int notOnFrom = static_cast<int>(notOn.size() / MonitorRecorder::kBlock);
    engine_->wavFile().setFileName(tone_);
    engine_->wavOut().start();
    QVERIFY(ended.wait(5000));
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    QVERIFY(on.recordFor(300));
    QVERIFY(notOn.recordFor(300));
    const SoundSpan heard = findSound(on.loudBlocks(), onFrom);
    const SoundSpan elsewhere = findSound(notOn.loudBlocks(), notOnFrom);
    QVERIFY2(heard.loud >= 45, qPrintable(QString("heard %1 blocks of 50").arg(heard.loud)));
    QVERIFY2(elsewhere.loud == 0,
             qPrintable(QString("%1 blocks heard on the other sink").arg(elsewhere.loud)));
}

void StationDevicesTest::outputComesAndGoes_data() {
    QTest::addColumn<bool>("thereAtStart");
    QTest::newRow("there at the start") << true;
    QTest::newRow("missing at the start") << false;
}

void StationDevicesTest::outputComesAndGoes() {
    QFETCH(bool, thereAtStart);
    if (thereAtStart) QVERIFY(loadStation());
    engine_ = std::make_unique<AudioEngine>(AudioRoute{kStation, {}});
    QSignalSpy routes(engine_.get(), &AudioEngine::routeChanged);
    if (!thereAtStart) {
        QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().contains("as station is not there"),
                                 kRouteLimitMs);
        QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
        const int from = static_cast<int>(board_->size() / MonitorRecorder::kBlock);
        engine_->wavFile().setFileName(tone_);
        engine_->wavOut().start();
        QVERIFY(ended.wait(5000));
        QVERIFY(board_->recordFor(300));
        QVERIFY(findSound(board_->loudBlocks(), from).loud >= 45);
        QVERIFY(loadStation());
    }
    QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().startsWith("output: station;"), kRouteLimitMs);
    QVERIFY(routes.count() >= 1);
    heardOnlyOn(*station_, *board_);

    // Gone in the middle of a sound: it carries on on the default or ends there, once.
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    const int stationFrom = static_cast<int>(station_->size() / MonitorRecorder::kBlock);
    engine_->wavFile().setFileName(longTone_);
    engine_->wavOut().start();
    QTRY_VERIFY_WITH_TIMEOUT(findSound(station_->loudBlocks(), stationFrom).loud >= 30, 5000);
    const int boardFrom = static_cast<int>(board_->size() / MonitorRecorder::kBlock);
    QVERIFY(unloadStation());
    QTRY_VERIFY_WITH_TIMEOUT(
        ended.count() == 1 || findSound(board_->loudBlocks(), boardFrom).loud >= 20, 5000);
    QVERIFY(ended.count() == 1 || ended.wait(8000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().contains("as station is not there"),
                             kRouteLimitMs);

    // The next sound goes to the default.
    station_.reset();
    {
        QSignalSpy next(&engine_->wavOut(), &WaveOutput::playbackEnded);
        const int from = static_cast<int>(board_->size() / MonitorRecorder::kBlock);
        engine_->wavFile().setFileName(tone_);
        engine_->wavOut().start();
        QVERIFY(next.wait(5000));
        QVERIFY(engine_->wavOut().lastPlaybackPlayed());
        QVERIFY(board_->recordFor(300));
        const SoundSpan heard = findSound(board_->loudBlocks(), from);
        QVERIFY2(heard.loud >= 45, qPrintable(QString("heard %1 blocks of 50").arg(heard.loud)));
    }

    // Back again: the next sound is heard on it, and only there.
    QVERIFY(loadStation());
    QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().startsWith("output: station;"), kRouteLimitMs);
    heardOnlyOn(*station_, *board_);
}

float StationDevicesTest::capturedPeak(int ms) {
    float buffer[4096];
    SampleFeed& feed = engine_->liveFeed();
    while (feed.pull(buffer, 4096) > 0) {
    }
    // Counted at the connector: a source may deliver in bursts larger than the live feed keeps,
    // and the feed then hands over the newest part only.
    const std::int64_t passedBefore = engine_->connector().frameCount();
    const std::int64_t want = std::int64_t{44100} * ms / 1000 / AudioEngine::kFrameSize;
    std::size_t got = 0;
    float peak = -1.0f;
    const bool enough = QTest::qWaitFor(
        [&] {
            std::size_t n = 0;
            while ((n = feed.pull(buffer, 4096)) > 0) {
                got += n;
                for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(buffer[i]));
            }
            return engine_->connector().frameCount() - passedBefore >= want;
        },
        ms + 5000);
    return enough && got > 0 ? peak : -1.0f;
}

void StationDevicesTest::inputComesAndGoes_data() {
    QTest::addColumn<bool>("thereAtStart");
    QTest::newRow("there at the start") << true;
    QTest::newRow("missing at the start") << false;
}

void StationDevicesTest::inputComesAndGoes() {
    QFETCH(bool, thereAtStart);
    if (thereAtStart) QVERIFY(loadStudio());
    engine_ = std::make_unique<AudioEngine>(AudioRoute{{}, kStudio});
    engine_->waveIn().setSampleRate(44100);
    if (!thereAtStart) {
        QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().contains("as studio is not there"),
                                 kRouteLimitMs);
        // The default input carries what the silent default sink plays.
        engine_->waveIn().start();
        const float peak = capturedPeak(400);
        QVERIFY2(peak >= 0.0f && peak < 0.02f, qPrintable(QString::number(peak)));
        engine_->waveIn().stop();
        QVERIFY(loadStudio());
    }
    QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().endsWith("input: studio"), kRouteLimitMs);
    engine_->waveIn().start();
    float peak = capturedPeak(400);
    QVERIFY2(peak > 0.3f, qPrintable(QString::number(peak)));

    // Gone in the middle of a capture: capture goes on from the default, never stuck.
    QVERIFY(unloadStudio());
    QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().contains("as studio is not there"),
                             kRouteLimitMs);
    peak = capturedPeak(400);
    QVERIFY2(peak >= 0.0f && peak < 0.02f, qPrintable(QString::number(peak)));
    engine_->waveIn().stop();

    // Back again: the next capture takes it.
    QVERIFY(loadStudio());
    QTRY_VERIFY_WITH_TIMEOUT(engine_->routeText().endsWith("input: studio"), kRouteLimitMs);
    engine_->waveIn().start();
    peak = capturedPeak(400);
    QVERIFY2(peak > 0.3f, qPrintable(QString::number(peak)));
    engine_->waveIn().stop();
}

QTEST_GUILESS_MAIN(StationDevicesTest)
#include "station_devices_test.moc"
