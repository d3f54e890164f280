#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"

// The engine against a sound server of its own that the test starts, kills outright (as a
// crash or an out-of-memory kill would) and starts again: the program keeps running, every
// playback ends, and sound comes back by itself.
class AudioServerFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void killedMidPlayThenRestarted();
    void killedMidCaptureThenStopAndStart();
    void noServerAtStartThenOneStarted();
    void defaultSinkChangedBetweenPlays();

private:
    static bool pactl(const QStringList& arguments);
    bool startServer();
    void killServer();
    // Plays `seconds` of tone and checks that all of it is heard and the playback ends played.
    void playIsHeard(double seconds);

    QTemporaryDir dir_;
    QString serverDir_;
    QString tone_;
    QElapsedTimer clock_;
    std::unique_ptr<AudioEngine> engine_;
    std::unique_ptr<MonitorRecorder> recorder_;
};

void AudioServerFaultsTest::initTestCase() {
    if (!QFile::exists(QStringLiteral(SOUNDBOARD_SOURCE_DIR "/scripts/sound-server")))
        QSKIP("the sound server script is not at hand");
    // Short: the server's socket path must fit a socket address.
    serverDir_ = dir_.filePath(QStringLiteral("srv"));
    tone_ = dir_.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeSine(tone_, 44100, 1000.0, 4.0));
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + serverDir_ + "/pulse/native"));
    qputenv("PULSE_AUTOSPAWN", "0");
    clock_.start();
}

void AudioServerFaultsTest::cleanup() {
    recorder_.reset();
    engine_.reset();
    killServer();
}

bool AudioServerFaultsTest::startServer() {
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOUNDBOARD_PULSE_DIR"), serverDir_);
    script.setProcessEnvironment(env);
    script.start(QStringLiteral(SOUNDBOARD_SOURCE_DIR "/scripts/sound-server"),
                 {QStringLiteral("start")});
    if (!script.waitForFinished(20000) || script.exitCode() != 0) return false;
    const QString exports = QString::fromUtf8(script.readAllStandardOutput());
    const auto runtime =
        QRegularExpression(QStringLiteral("XDG_RUNTIME_DIR=(\\S+)")).match(exports);
    if (runtime.hasMatch()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.captured(1)));
    return true;
}

void AudioServerFaultsTest::killServer() {
    QFile pidFile(serverDir_ + "/pulse/pid");
    if (!pidFile.open(QIODevice::ReadOnly)) return;
    const pid_t pid = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
    pidFile.close();
    pidFile.remove();  // a stale one would keep the next server from starting
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    // Gone once it no longer exists or is only a zombie waiting to be reaped.
    const bool gone = QTest::qWaitFor(
        [pid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) return true;
            const QByteArray s = stat.readAll();
            const auto close = s.lastIndexOf(')');
            return close < 0 || s.mid(close + 2, 1) == "Z";
        },
        5000);
    if (!gone) qWarning("the sound server outlived SIGKILL");
}

void AudioServerFaultsTest::playIsHeard(double seconds) {
    recorder_ = std::make_unique<MonitorRecorder>(clock_);
    QVERIFY(recorder_->start());
    QTRY_VERIFY_WITH_TIMEOUT(recorder_->size() > MonitorRecorder::kRate / 10, 5000);
    const std::size_t from = recorder_->size();
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(tone_);
    engine_->wavFile().setPosition(static_cast<std::int64_t>((4.0 - seconds) * 44100));
    engine_->wavOut().start();
    QVERIFY(ended.wait(static_cast<int>(seconds * 1000) + 5000));
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    QTRY_VERIFY_WITH_TIMEOUT(recorder_->size() > from + MonitorRecorder::kRate * 3 / 10 +
                                                     static_cast<std::size_t>(seconds * 44100),
                             5000);
    const auto span = findSound(recorder_->loudBlocks(), static_cast<int>(from / 441));
    const int blocks = static_cast<int>(seconds * 100);
    QVERIFY2(span.loud >= blocks - 3,
             qPrintable(QString("heard %1 of %2 blocks").arg(span.loud).arg(blocks)));
}

void AudioServerFaultsTest::killedMidPlayThenRestarted() {
    QVERIFY(startServer());
    engine_ = std::make_unique<AudioEngine>();
    recorder_ = std::make_unique<MonitorRecorder>(clock_);
    QVERIFY(recorder_->start());
    QTRY_VERIFY_WITH_TIMEOUT(recorder_->size() > MonitorRecorder::kRate / 10, 5000);
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    const std::size_t from = recorder_->size();
    engine_->wavFile().setFileName(tone_);
    engine_->wavOut().start();
    QTRY_VERIFY_WITH_TIMEOUT(
        findSound(recorder_->loudBlocks(), static_cast<int>(from / 441)).loud >= 20, 5000);
    killServer();
    // The playback ends, so the buttons and the flags are free again (perhaps while the test
    // was still waiting for the server to go).
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    recorder_.reset();

    // A start while there is no server ends at once, having played nothing.
    engine_->wavFile().setPosition(0);
    engine_->wavOut().start();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 3000);
    QVERIFY(!engine_->wavOut().lastPlaybackPlayed());

    QVERIFY(startServer());
    playIsHeard(0.5);
}

void AudioServerFaultsTest::killedMidCaptureThenStopAndStart() {
    QVERIFY(startServer());
    engine_ = std::make_unique<AudioEngine>();
    engine_->waveIn().setSampleRate(22050);
    engine_->waveIn().start();
    QTRY_VERIFY_WITH_TIMEOUT(engine_->connector().frameCount() > 10, 5000);
    killServer();
    // Whatever the live panel does next returns normally.
    engine_->waveIn().stop();
    engine_->waveIn().start();
    engine_->waveIn().stop();
    engine_->waveIn().start();
    QTest::qWait(200);
    QVERIFY(!engine_->isConnected());
    // The capture still wanted comes back with the server.
    QVERIFY(startServer());
    const std::int32_t before = engine_->connector().frameCount();
    QTRY_VERIFY_WITH_TIMEOUT(engine_->connector().frameCount() > before + 10, 10000);
    engine_->waveIn().stop();
}

void AudioServerFaultsTest::noServerAtStartThenOneStarted() {
    engine_ = std::make_unique<AudioEngine>();
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(tone_);
    engine_->wavOut().start();
    QVERIFY(ended.wait(3000));
    QVERIFY(!engine_->wavOut().lastPlaybackPlayed());
    QVERIFY(startServer());
    // The next trigger plays, whether or not the engine has found the server by itself yet.
    playIsHeard(0.5);
}

QTEST_GUILESS_MAIN(AudioServerFaultsTest)
bool AudioServerFaultsTest::pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A sink added and made the default while the program runs (headphones plugged in, a desktop's
// sound settings): the next playback goes to it.
void AudioServerFaultsTest::defaultSinkChangedBetweenPlays() {
    QVERIFY(startServer());
    engine_ = std::make_unique<AudioEngine>();
    playIsHeard(0.5);
    recorder_.reset();

    QVERIFY(pactl({"load-module", "module-null-sink", "sink_name=second", "rate=44100"}));
    // Paced by the server's real-time sink, as the first one is.
    QVERIFY(pactl({"load-module", "module-loopback", "source=second.monitor", "sink=pace",
                   "latency_msec=20"}));
    QVERIFY(pactl({"set-default-sink", "second"}));
    playIsHeard(0.5);  // recorded at the default sink's monitor: now the second sink's
}

#include "audio_server_faults_test.moc"
