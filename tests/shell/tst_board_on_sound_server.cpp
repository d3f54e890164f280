#include <sndfile.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

#include "live/live_capture.h"
#include "platform/audio/audio_engine.h"
#include "shell/sound_board_window.h"
#include "support/fake_port.h"
#include "support/scripted_random.h"

// The whole board on the real sound server: a category click must be heard at the sink's
// monitor, and a live capture must see it.
namespace {

constexpr int kRecordRate = 44100;

void writeTone(const QString& path, int rate, double seconds, double hz) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    QVERIFY(file != nullptr);
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// What the default sink plays, as mono floats, read from parec while the test runs.
class MonitorTap {
public:
    MonitorTap() {
        QObject::connect(&parec_, &QProcess::readyReadStandardOutput, &parec_, [this] {
            const QByteArray bytes = parec_.readAllStandardOutput();
            pending_.append(bytes);
            const auto whole = pending_.size() / 2 * 2;
            const auto* s = reinterpret_cast<const qint16*>(pending_.constData());
            for (qsizetype i = 0; i < whole / 2; ++i) samples.push_back(s[i] / 32768.0f);
            pending_.remove(0, whole);
        });
        parec_.start("parec",
                     {"--latency-msec=20", "-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le",
                      "--channels=1", QString("--rate=%1").arg(kRecordRate)});
    }
    ~MonitorTap() {
        parec_.kill();
        parec_.waitForFinished(2000);
    }
    bool started() { return parec_.waitForStarted(5000); }

    // Seconds of sound louder than `threshold`, counted in 10 ms blocks.
    double loudSeconds(float threshold = 0.1f) const {
        int loud = 0;
        const std::size_t block = kRecordRate / 100;
        for (std::size_t i = 0; i + block <= samples.size(); i += block) {
            float peak = 0;
            for (std::size_t j = i; j < i + block; ++j) peak = std::max(peak, std::abs(samples[j]));
            loud += peak > threshold;
        }
        return loud / 100.0;
    }

    // The loud part's pitch from its rising zero crossings.
    double pitch(float threshold = 0.1f) const {
        std::size_t first = 0, last = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(samples[i]) > threshold) {
                if (first == 0) first = i;
                last = i;
            }
        }
        int crossings = 0;
        for (std::size_t i = first + 1; i < last; ++i)
            crossings += samples[i - 1] < 0 && samples[i] >= 0;
        return last > first ? crossings * double(kRecordRate) / double(last - first) : 0;
    }

    std::vector<float> samples;

private:
    QProcess parec_;
    QByteArray pending_;
};

}  // namespace

class BoardOnSoundServerTest : public QObject {
    Q_OBJECT

    QTemporaryDir library_;

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the private sound server (scripts/sound-server start)");
        QVERIFY(library_.isValid());
        QDir(library_.path()).mkdir("Switch_1");
        QFile(library_.path() + "/Switch_1/Tones.txt").open(QIODevice::WriteOnly);
        writeTone(library_.path() + "/Switch_1/tone.wav", 44100, 1.0, 1000);
    }

    void categoryClickIsHeardAndCaptured() {
        AudioEngine engine;
        FakePort port;
        ScriptedRandom random;
        SoundBoardWindow w(SoundBoardWindow::componentsOf(engine, port, random));
        w.pelagonFolder->setText(library_.path() + "/");
        QCOMPARE(w.cmdS[0]->text(), QString("Tones"));

        MonitorTap tap;
        QVERIFY(tap.started());
        QTRY_VERIFY_WITH_TIMEOUT(tap.samples.size() > kRecordRate / 10, 5000);

        // Capture beside the playback: the input is the sink's monitor.
        w.btnStart->click();
        QVERIFY(w.flags.busy);
        w.Timer.stop();  // the test reads out the frames itself, once
        engine.connector().resetFrameCount();

        QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
        w.cmdS[0]->click();
        QCOMPARE(w.flags.sampleRate, 44100);
        QVERIFY(w.cmdStopFile->isEnabled());
        QVERIFY(ended.wait(10000));
        QVERIFY(w.cmdPlayFile->isEnabled());
        QVERIFY(!w.cmdStopFile->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(tap.loudSeconds() >= 0.9, 3000);
        QVERIFY2(tap.loudSeconds() <= 1.2, qPrintable(QString::number(tap.loudSeconds())));
        QVERIFY2(std::abs(tap.pitch() - 1000) < 20, qPrintable(QString::number(tap.pitch())));

        // About 43 frames of 512 samples a second at 22050; the capture has run for a while.
        const int frames = engine.connector().frameCount();
        QVERIFY2(frames > 30, qPrintable(QString::number(frames)));
        w.live().onFramesTick();
        QVERIFY(w.ckbFrames->text().endsWith(" frames/s"));
        QVERIFY(w.ckbFrames->text() != "00 frames/s");
        w.btnStop->click();
        QVERIFY(w.close());
    }

    // A click while a sound plays stops it and starts the next one at once: the end of the
    // stopped sound must not hand the buttons back while the new one plays.
    void aClickDuringASoundKeepsTheNewSoundsButtons() {
        AudioEngine engine;
        FakePort port;
        ScriptedRandom random;
        SoundBoardWindow w(SoundBoardWindow::componentsOf(engine, port, random));
        w.pelagonFolder->setText(library_.path() + "/");
        QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);

        w.cmdS[0]->click();
        // The first sound is being heard.
        QTRY_VERIFY_WITH_TIMEOUT(engine.fileConnector().frameCount() > 4, 5000);
        w.cmdS[0]->click();
        QVERIFY(!ended.wait(500));  // the stopped sound's end was dropped
        QVERIFY(w.cmdStopFile->isEnabled());
        QVERIFY(!w.cmdPlayFile->isEnabled());
        QVERIFY(w.flags.busy);

        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.count(), 1);
        QVERIFY(w.cmdPlayFile->isEnabled());
        QVERIFY(!w.flags.busy);
        QVERIFY(w.close());
    }
};

QTEST_MAIN(BoardOnSoundServerTest)
#include "tst_board_on_sound_server.moc"
