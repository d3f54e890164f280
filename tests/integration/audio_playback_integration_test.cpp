#include <sndfile.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"
#include "support/wave_fixtures.h"

// Playback and capture through the real sound server, heard at the default sink's monitor.

// A command takes effect within this many 10 ms blocks of the recording made when it was given:
// the sink's own latency and the recorder's, far less than what the server holds of the file.
constexpr int kPromptBlocks = 8;
class AudioPlaybackIntegrationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playsTheToneForItsLength_data();
    void playsTheToneForItsLength();
    void stopCutsTheSound();
    void loopPlaysTwice();
    void replacingTheFileWhilePlayingSwitches();
    void rapidCallsSettleOnTheLastOne_data();
    void rapidCallsSettleOnTheLastOne();
    void volumeScalesTheSound();
    void volumeTurnIsHeardAtOnce();
    void lastPlaybackPlayedSaysWhetherSoundWentOut_data();
    void lastPlaybackPlayedSaysWhetherSoundWentOut();
    void manyChannelFilePlaysWithinTheUsualBuffers();
    void captureCountsFramesAndFeedsTheTone();
    void unplayableFilesEndAtOnce_data();
    void unplayableFilesEndAtOnce();
    void fileTapWaitsUntilTheSoundIsHeard();

private:
    // Starts the recorder and waits until it delivers, so the sound that follows is caught.
    bool startRecorder();

    QTemporaryDir dir_;
    QElapsedTimer clock_;
    std::unique_ptr<AudioEngine> engine_;
    std::unique_ptr<MonitorRecorder> recorder_;
};

void AudioPlaybackIntegrationTest::init() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no sound server: run scripts/sound-server start and export what it prints");
    clock_.start();
    engine_ = std::make_unique<AudioEngine>();
    QVERIFY(startRecorder());
}

void AudioPlaybackIntegrationTest::cleanup() {
    recorder_.reset();
    engine_.reset();
}

bool AudioPlaybackIntegrationTest::startRecorder() {
    recorder_ = std::make_unique<MonitorRecorder>(clock_);
    if (!recorder_->start()) return false;
    return recorder_->recordFor(100);
}

void AudioPlaybackIntegrationTest::playsTheToneForItsLength_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("seconds");
    QTest::newRow("22050 Hz") << 22050 << 1.0;
    QTest::newRow("44100 Hz") << 44100 << 1.0;
    QTest::newRow("short click at 44100 Hz") << 44100 << 0.1;
}

void AudioPlaybackIntegrationTest::playsTheToneForItsLength() {
    QFETCH(int, rate);
    QFETCH(double, seconds);
    const QString path = dir_.filePath(QString("tone_%1_%2.wav").arg(rate).arg(seconds));
    QVERIFY(writeSine(path, rate, 1000.0, seconds));
    engine_->wavFile().setFileName(path);
    QCOMPARE(engine_->wavFile().sampleRate(), rate);
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    QSignalSpy frames(&engine_->fileConnector(), &FrameConnector::frame);

    const std::size_t before = recorder_->size();
    const qint64 startedMs = clock_.elapsed();
    engine_->wavOut().start();
    QVERIFY(ended.wait(5000 + static_cast<int>(seconds * 1000)));
    const qint64 endedMs = clock_.elapsed();
    QVERIFY(recorder_->recordFor(300));

    const auto& x = recorder_->samples();
    const auto onset = onsetIndex(x, before);
    QVERIFY2(onset >= 0, "nothing was heard");
    const auto last = lastLoudIndex(x, static_cast<std::size_t>(onset));
    const auto span =
        findSound(recorder_->loudBlocks(), static_cast<int>(before / MonitorRecorder::kBlock));
    const int expectedBlocks = static_cast<int>(std::lround(seconds * 100));
    // All of the file, once: a lost tail or a second round is far outside the edge blocks.
    QVERIFY2(span.loud >= expectedBlocks - 2 && span.loud <= expectedBlocks * 11 / 10 + 3,
             qPrintable(
                 QString("heard %1 loud blocks, file has %2").arg(span.loud).arg(expectedBlocks)));
    // A starved server may insert a dropout now and then; that stretches, it never shortens.
    QVERIFY2(span.length() <= expectedBlocks + std::max(10, expectedBlocks / 5),
             qPrintable(QString("sound spread over %1 blocks").arg(span.length())));

    // Pitch and purity over the tone's middle, window by window; played at the wrong rate it
    // would be an octave off.
    const auto edge = static_cast<std::ptrdiff_t>(MonitorRecorder::kRate / 50);
    const ToneReport tone =
        analyseTone(x, static_cast<std::size_t>(onset + edge),
                    static_cast<std::size_t>(last - edge), 1000.0, MonitorRecorder::kRate);
    QVERIFY2(tone.windows >= 1, "the tone is too short to measure");
    QVERIFY2(std::abs(tone.medianHz - 1000.0) < 10.0,
             qPrintable(QString("tone at %1 Hz").arg(tone.medianHz)));
    QVERIFY2(tone.tonalWindows >= 0.8 && tone.share > 0.8,
             qPrintable(QString("%1 of the windows at 1 kHz, share %2")
                            .arg(tone.tonalWindows)
                            .arg(tone.share)));

    // The end comes only once the whole file has been played out in real time, and soon after
    // the last sound reached the monitor.
    QVERIFY2(endedMs - startedMs >= static_cast<qint64>(seconds * 1000) - 5,
             qPrintable(QString("ended %1 ms after start").arg(endedMs - startedMs)));
    const qint64 lastHeardMs = recorder_->arrivalMs(static_cast<std::size_t>(last));
    QVERIFY2(endedMs <= lastHeardMs + 300,
             qPrintable(QString("ended %1 ms after the last sound").arg(endedMs - lastHeardMs)));
    QCOMPARE(ended.count(), 1);
    QVERIFY(frames.count() > 0);
    const int blocksPlayed = static_cast<int>(seconds * rate) / AudioEngine::kFrameSize;
    QCOMPARE(engine_->fileConnector().frameCount(), blocksPlayed);
    QCOMPARE(engine_->fileFeed().sampleRate(), rate);
}

void AudioPlaybackIntegrationTest::stopCutsTheSound() {
    const QString path = dir_.filePath("long.wav");
    QVERIFY(writeSine(path, 22050, 1000.0, 5.0));
    engine_->wavFile().setFileName(path);
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    const std::size_t before = recorder_->size();
    const int fromBlock = static_cast<int>(before / MonitorRecorder::kBlock);
    const qint64 startedMs = clock_.elapsed();
    engine_->wavOut().start();
    QTRY_VERIFY_WITH_TIMEOUT(findSound(recorder_->loudBlocks(), fromBlock).length() >= 30, 5000);
    const qint64 stoppedMs = clock_.elapsed();
    const std::size_t stoppedAt = recorder_->size();
    engine_->wavOut().stop();
    QVERIFY(ended.wait(2000));
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    QVERIFY(recorder_->recordFor(500));
    const auto span = findSound(recorder_->loudBlocks(), fromBlock);
    // Silent within the sink's own latency and the recorder's, not after the quarter second the
    // server holds of the file: Stop drops it.
    const auto tail =
        findSound(recorder_->loudBlocks(), static_cast<int>(stoppedAt / MonitorRecorder::kBlock));
    QVERIFY2(tail.length() <= kPromptBlocks,
             qPrintable(QString("%1 blocks heard after Stop").arg(tail.length())));
    // Heard no longer than it had played when stopped, plus the way through a loaded server;
    // the file itself would go on for 500 blocks.
    const auto playedBlocks = static_cast<int>((stoppedMs - startedMs) / 10);
    QVERIFY2(span.length() <= playedBlocks + 40 && span.length() < 400,
             qPrintable(QString("sound went on for %1 blocks, stopped after %2")
                            .arg(span.length())
                            .arg(playedBlocks)));
    QVERIFY(recorder_->loudBlocks().size() - static_cast<std::size_t>(span.last) >
            40);  // silent since
    QCOMPARE(ended.count(), 1);
}

void AudioPlaybackIntegrationTest::loopPlaysTwice() {
    const QString path = dir_.filePath("loop.wav");
    QVERIFY(writeSine(path, 44100, 1000.0, 0.5));
    engine_->wavFile().setFileName(path);
    int rounds = 0;
    connect(&engine_->wavOut(), &WaveOutput::playbackEnded, this, [this, &rounds] {
        if (++rounds < 2) {
            engine_->wavFile().setPosition(0);
            engine_->wavOut().start();
        }
    });
    const int fromBlock = static_cast<int>(recorder_->size() / MonitorRecorder::kBlock);
    engine_->wavOut().start();
    QTRY_COMPARE_WITH_TIMEOUT(rounds, 2, 8000);
    QVERIFY(recorder_->recordFor(300));
    const auto span = findSound(recorder_->loudBlocks(), fromBlock);
    // Two rounds of 50 blocks; the restart between them waits on the UI thread, which a loaded
    // machine may delay, but not for a second.
    QVERIFY2(span.loud >= 96 && span.loud <= 114,
             qPrintable(QString("heard %1 blocks").arg(span.loud)));
    QVERIFY2(span.gaps <= 100,
             qPrintable(QString("%1 quiet blocks between rounds").arg(span.gaps)));
    QCOMPARE(rounds, 2);
}

void AudioPlaybackIntegrationTest::replacingTheFileWhilePlayingSwitches() {
    const QString first = dir_.filePath("first.wav");
    const QString second = dir_.filePath("second.wav");
    QVERIFY(writeSine(first, 22050, 1000.0, 3.0));
    QVERIFY(writeSine(second, 44100, 2000.0, 0.5));
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(first);
    const int fromBlock = static_cast<int>(recorder_->size() / MonitorRecorder::kBlock);
    engine_->wavOut().start();
    QTRY_VERIFY_WITH_TIMEOUT(findSound(recorder_->loudBlocks(), fromBlock).length() >= 20, 5000);
    engine_->wavFile().setFileName(second);
    const std::size_t switchedAt = recorder_->size();
    engine_->wavOut().start();
    QVERIFY(ended.wait(5000));
    QVERIFY(recorder_->recordFor(300));
    QCOMPARE(ended.count(), 1);  // the replaced playback never reports an end
    const auto span =
        findSound(recorder_->loudBlocks(), static_cast<int>(switchedAt / MonitorRecorder::kBlock));
    QVERIFY(span.first >= 0);
    // The last 300 ms heard are the second file; the first stopped when it was replaced.
    const auto end = static_cast<std::size_t>(span.last) * MonitorRecorder::kBlock;
    const auto begin = end - 30 * MonitorRecorder::kBlock;
    const ToneReport tone =
        analyseTone(recorder_->samples(), begin, end, 2000.0, MonitorRecorder::kRate);
    QVERIFY2(std::abs(tone.medianHz - 2000.0) < 20.0,
             qPrintable(QString("heard %1 Hz after the switch").arg(tone.medianHz)));
    // 50 blocks of the second file, and what of the first was still on its way when the switch
    // was made; the first file would have gone on for 250 more.
    QVERIFY2(span.length() < 100,
             qPrintable(QString("%1 blocks after the switch").arg(span.length())));
}

void AudioPlaybackIntegrationTest::rapidCallsSettleOnTheLastOne_data() {
    QTest::addColumn<bool>("capture");
    QTest::newRow("output") << false;
    QTest::newRow("input and output") << true;
}

void AudioPlaybackIntegrationTest::rapidCallsSettleOnTheLastOne() {
    QFETCH(bool, capture);
    const QString low = dir_.filePath("rapid_low.wav");
    const QString high = dir_.filePath("rapid_high.wav");
    QVERIFY(writeSine(low, 22050, 1000.0, 0.6));
    QVERIFY(writeSine(high, 44100, 2000.0, 0.6));
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    // Each start replaces the stream before the server has finished setting up the last one, so
    // the server's callbacks for a replaced stream keep arriving after it is gone.
    for (int i = 0; i < 12; ++i) {
        engine_->wavFile().setFileName(i % 2 ? high : low);
        engine_->wavOut().start();
        if (i % 3 == 2) engine_->wavOut().stop();
        if (capture) {
            engine_->waveIn().start();
            if (i % 2 == 0) engine_->waveIn().stop();
        }
    }
    engine_->wavFile().setFileName(high);
    const std::size_t lastStartAt = recorder_->size();
    engine_->wavOut().start();
    QVERIFY(ended.wait(5000));
    QVERIFY(recorder_->recordFor(300));
    QCOMPARE(ended.count(), 1);  // only the last start reports an end

    // The last file is heard to its end, and nothing after it.
    const auto span =
        findSound(recorder_->loudBlocks(), static_cast<int>(lastStartAt / MonitorRecorder::kBlock));
    QVERIFY2(span.first >= 0, "the last start was not heard");
    const auto end = static_cast<std::size_t>(span.last) * MonitorRecorder::kBlock;
    const ToneReport tone = analyseTone(recorder_->samples(), end - 30 * MonitorRecorder::kBlock,
                                        end, 2000.0, MonitorRecorder::kRate);
    QVERIFY2(std::abs(tone.medianHz - 2000.0) < 20.0,
             qPrintable(QString("the last sound was at %1 Hz").arg(tone.medianHz)));
    QVERIFY(recorder_->recordFor(300));
    QCOMPARE(findSound(recorder_->loudBlocks(), span.last + 1).loud, 0);
    if (capture) {
        // The one capture still running delivers frames.
        const std::int32_t framesBefore = engine_->connector().frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(engine_->connector().frameCount() > framesBefore + 10, 5000);
    }
}

void AudioPlaybackIntegrationTest::volumeScalesTheSound() {
    const QString path = dir_.filePath("volume.wav");
    QVERIFY(writeSine(path, 44100, 1000.0, 0.4, 0.4));
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(path);
    QList<float> peaks;
    for (const int level : {16384, 8192, 32768}) {
        engine_->volumeStage().setLevel(level);
        engine_->wavFile().setPosition(0);
        const std::size_t from = recorder_->size();
        engine_->wavOut().start();
        QVERIFY(ended.wait(5000));
        QVERIFY(recorder_->recordFor(200));
        float peak = 0.0f;
        for (std::size_t i = from; i < recorder_->size(); ++i)
            peak = std::max(peak, std::abs(recorder_->samples()[i]));
        peaks << peak;
    }
    QVERIFY2(std::abs(peaks[0] - 0.4f) < 0.02f, qPrintable(QString::number(peaks[0])));
    QVERIFY2(std::abs(peaks[1] - 0.2f) < 0.02f, qPrintable(QString::number(peaks[1])));
    QVERIFY2(std::abs(peaks[2] - 0.8f) < 0.03f, qPrintable(QString::number(peaks[2])));
}

void AudioPlaybackIntegrationTest::volumeTurnIsHeardAtOnce() {
    const QString path = dir_.filePath("turn.wav");
    QVERIFY(writeSine(path, 44100, 1000.0, 3.0, 0.4));
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(path);
    const int fromBlock = static_cast<int>(recorder_->size() / MonitorRecorder::kBlock);
    engine_->wavOut().start();
    QTRY_VERIFY_WITH_TIMEOUT(findSound(recorder_->loudBlocks(), fromBlock).length() >= 30, 5000);
    const std::size_t turnedAt = recorder_->size();
    engine_->volumeStage().setLevel(4096);
    QVERIFY(recorder_->recordFor(400));
    engine_->wavOut().stop();
    QVERIFY(ended.wait(2000));
    const auto peakOf = [&](std::size_t from, std::size_t to) {
        float peak = 0.0f;
        for (std::size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(recorder_->samples()[i]));
        return peak;
    };
    const std::size_t block = MonitorRecorder::kBlock;
    const float before = peakOf(turnedAt - 20 * block, turnedAt - 5 * block);
    const float after =
        peakOf(turnedAt + kPromptBlocks * block, turnedAt + (kPromptBlocks + 25) * block);
    QVERIFY2(std::abs(before - 0.4f) < 0.03f, qPrintable(QString::number(before)));
    QVERIFY2(
        std::abs(after - 0.1f) < 0.02f,
        qPrintable(
            QString("%1 of full scale %2 ms after the turn").arg(after).arg(kPromptBlocks * 10)));
}

void AudioPlaybackIntegrationTest::lastPlaybackPlayedSaysWhetherSoundWentOut_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("played");
    QTest::newRow("played to its end") << "tone" << true;
    QTest::newRow("stopped while sounding") << "stopped" << true;
    QTest::newRow("a rate the server refuses") << "768 kHz" << false;
    QTest::newRow("no samples") << "empty" << false;
    QTest::newRow("position past the end") << "past" << false;
}

// What a looping board asks before it starts the same file again.
void AudioPlaybackIntegrationTest::lastPlaybackPlayedSaysWhetherSoundWentOut() {
    QFETCH(QString, kind);
    QFETCH(bool, played);
    const QString path = dir_.filePath("played.wav");
    const int rate = kind == "768 kHz" ? 768000 : 44100;
    if (kind == "empty") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wavHeaderWithoutSamples());
    } else {
        QVERIFY(writeSine(path, rate, 1000.0, kind == "stopped" ? 2.0 : 0.2));
    }
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(path);
    if (kind == "past") engine_->wavFile().setPosition(10 * rate);
    // Three rounds, as a loop would go; each answers alike.
    for (int round = 0; round < 3; ++round) {
        const int fromBlock = static_cast<int>(recorder_->size() / MonitorRecorder::kBlock);
        engine_->wavOut().start();
        if (kind == "stopped") {
            QTRY_VERIFY_WITH_TIMEOUT(findSound(recorder_->loudBlocks(), fromBlock).loud >= 5, 5000);
            engine_->wavOut().stop();
        }
        QVERIFY(ended.wait(5000));
        QCOMPARE(engine_->wavOut().lastPlaybackPlayed(), played);
        engine_->wavFile().setPosition(kind == "past" ? 10 * rate : 0);
    }
    QCOMPARE(ended.count(), 3);
}

void AudioPlaybackIntegrationTest::manyChannelFilePlaysWithinTheUsualBuffers() {
    const std::size_t usual = engine_->bufferBytes();
    const QString path = dir_.filePath("channels.wav");
    {
        constexpr int kChannels = 1024;
        constexpr int kRate = 8000;
        std::vector<float> samples;
        samples.reserve(static_cast<std::size_t>(kChannels * (kRate / 2)));
        for (int i = 0; i < kRate / 2; ++i)
            samples.insert(samples.end(), kChannels,
                           0.5f * static_cast<float>(std::sin(2.0 * M_PI * 500.0 * i / kRate)));
        QVERIFY(writeWave(path, samples, kChannels, kRate, SF_FORMAT_PCM_16));
    }
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(path);
    const int fromBlock = static_cast<int>(recorder_->size() / MonitorRecorder::kBlock);
    engine_->wavOut().start();
    QVERIFY(ended.wait(5000));
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    QVERIFY(recorder_->recordFor(300));
    const auto span = findSound(recorder_->loudBlocks(), fromBlock);
    QVERIFY2(span.loud >= 45, qPrintable(QString("heard %1 blocks of 50").arg(span.loud)));
    QCOMPARE(engine_->bufferBytes(), usual);
}

void AudioPlaybackIntegrationTest::captureCountsFramesAndFeedsTheTone() {
    const QString path = dir_.filePath("capture.wav");
    QVERIFY(writeSine(path, 44100, 1000.0, 2.0));
    engine_->wavFile().setFileName(path);
    QSignalSpy frames(&engine_->connector(), &FrameConnector::frame);
    engine_->waveIn().setSampleRate(engine_->wavFile().sampleRate());
    engine_->waveIn().start();
    engine_->wavOut().start();
    QVERIFY(frames.wait(3000));
    QTRY_VERIFY_WITH_TIMEOUT(engine_->connector().frameCount() >= 40, 5000);
    QCOMPARE(engine_->liveFeed().sampleRate(), 44100);

    // The live feed carries the captured tone.
    std::vector<float> captured;
    std::vector<float> buf(4096);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const std::size_t n = engine_->liveFeed().pull(buf.data(), buf.size());
            captured.insert(captured.end(), buf.begin(), buf.begin() + static_cast<long>(n));
            return captured.size() >= 44100 / 2 && toneShare(captured, captured.size() - 8192,
                                                             captured.size(), 1000.0, 44100) > 0.8;
        }(),
        5000);
}

void AudioPlaybackIntegrationTest::unplayableFilesEndAtOnce_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray header = wavHeaderWithoutSamples();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("corrupt") << QByteArray(3000, '\x33');
    QTest::newRow("truncated header") << header.left(26);
    QTest::newRow("header without data") << header;
}

void AudioPlaybackIntegrationTest::unplayableFilesEndAtOnce() {
    QFETCH(QByteArray, content);
    const QString path =
        dir_.filePath(QString("bad_%1.wav").arg(QTest::currentDataTag()).replace(' ', '_'));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    engine_->wavFile().setFileName(path);
    const qint64 t0 = clock_.elapsed();
    engine_->wavOut().start();
    QVERIFY(ended.wait(2000));
    // At once: no device is opened, whatever a loaded machine does to the threads.
    QVERIFY2(clock_.elapsed() - t0 < 500, "the end took long");
    QCOMPARE(ended.count(), 1);
}

QTEST_GUILESS_MAIN(AudioPlaybackIntegrationTest)
// The file feed hands on a sound only about when it is heard, not when it is queued in the
// sink: a tone after half a second of silence is written to the sink some 70 ms before it
// sounds. The feed is polled on a 1 ms timer; the monitor's arrival time is late by the
// recorder's own latency, which the bound leaves room for.
void AudioPlaybackIntegrationTest::fileTapWaitsUntilTheSoundIsHeard() {
    const QString path = dir_.filePath("late_tone.wav");
    {
        std::vector<double> data(44100, 0.0);
        for (std::size_t i = 22050; i < data.size(); ++i)
            data[i] = 0.5 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0);
        QVERIFY(writeWave(path, data, 1, 44100, SF_FORMAT_PCM_16));
    }
    engine_->wavFile().setFileName(path);
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);

    qint64 releasedMs = -1;
    std::vector<float> pulled(8192);
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::size_t n = engine_->fileFeed().pull(pulled.data(), pulled.size());
        for (std::size_t i = 0; i < n && releasedMs < 0; ++i)
            if (std::abs(pulled[i]) > 0.05f) releasedMs = clock_.elapsed();
    });
    poll.start();
    const std::size_t before = recorder_->size();
    engine_->wavOut().start();
    QVERIFY(ended.wait(6000));
    QVERIFY(recorder_->recordFor(200));
    poll.stop();

    const auto onset = onsetIndex(recorder_->samples(), before);
    QVERIFY2(onset >= 0, "nothing was heard");
    QVERIFY2(releasedMs >= 0, "the feed never handed on the tone");
    const qint64 heardMs = recorder_->arrivalMs(static_cast<std::size_t>(onset));
    QVERIFY2(
        releasedMs >= heardMs - 40,
        qPrintable(
            QString("handed on %1 ms before it reached the monitor").arg(heardMs - releasedMs)));
}

#include "audio_playback_integration_test.moc"
