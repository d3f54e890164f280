#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"
#include "support/faulty_source.h"

// Playback from a disk that stalls, fails or loses the file while it plays, heard at the default
// sink's monitor: a stall within the read-ahead is not heard, a longer one is heard as silence
// and the sound carries on, a failure ends the sound cleanly once, and the next play works.

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 3.0;
constexpr int kFileBlocks = 300;

struct Stall {
    double at;  // seconds into the file
    int ms;
};

}  // namespace

Q_DECLARE_METATYPE(std::vector<Stall>)

class FileReadFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stalls_data();
    void stalls();
    void failures_data();
    void failures();

private:
    // Plays the loaded file to its end; the blocks heard from the start on.
    SoundSpan playToEnd(int limitMs);
    void nextPlayIsHeard();

    QTemporaryDir dir_;
    QString tone_;
    QElapsedTimer clock_;
    std::unique_ptr<AudioEngine> engine_;
    std::unique_ptr<MonitorRecorder> recorder_;
};

void FileReadFaultsTest::init() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no sound server: run scripts/sound-server start and export what it prints");
    clock_.start();
    tone_ = dir_.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeSine(tone_, kRate, 1000.0, kSeconds));
    engine_ = std::make_unique<AudioEngine>();
    recorder_ = std::make_unique<MonitorRecorder>(clock_);
    QVERIFY(recorder_->start());
    QVERIFY(recorder_->recordFor(100));
}

void FileReadFaultsTest::cleanup() {
    recorder_.reset();
    engine_.reset();
}

SoundSpan FileReadFaultsTest::playToEnd(int limitMs) {
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    const int from = static_cast<int>(recorder_->size() / MonitorRecorder::kBlock);
    engine_->wavOut().start();
    if (!ended.wait(limitMs)) return {};
    // The tail that arrived is looked at either way.
    static_cast<void>(recorder_->recordFor(300));
    // One end only, however the sound ended.
    if (ended.count() != 1) return {};
    return findSound(recorder_->loudBlocks(), from);
}

void FileReadFaultsTest::nextPlayIsHeard() {
    engine_->setFrameSourceFilter(nullptr);
    const QString good = dir_.filePath(QStringLiteral("good.wav"));
    QVERIFY(writeSine(good, kRate, 1000.0, 0.5));
    engine_->wavFile().setFileName(good);
    const SoundSpan span = playToEnd(5000);
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    QVERIFY2(span.loud >= 45, qPrintable(QString("next play: %1 blocks of 50").arg(span.loud)));
}

void FileReadFaultsTest::stalls_data() {
    QTest::addColumn<std::vector<Stall>>("stalls");
    QTest::addColumn<bool>("gapHeard");
    // The reader runs a second ahead of what is heard, so a stall at 2 s into the file comes
    // about a second into the sound, with a full second read ahead.
    QTest::newRow("200 ms") << std::vector<Stall>{{2.0, 200}} << false;
    QTest::newRow("500 ms") << std::vector<Stall>{{2.0, 500}} << false;
    QTest::newRow("two of 400 ms, a refill between them")
        << std::vector<Stall>{{1.5, 400}, {2.5, 400}} << false;
    QTest::newRow("1800 ms, longer than the read-ahead") << std::vector<Stall>{{1.5, 1800}} << true;
}

void FileReadFaultsTest::stalls() {
    QFETCH(std::vector<Stall>, stalls);
    QFETCH(bool, gapHeard);
    std::vector<FaultySource::Fault> faults;
    int stalledMs = 0;
    for (const Stall& s : stalls) {
        faults.push_back(FaultySource::stall(static_cast<std::int64_t>(s.at * kRate), s.ms));
        stalledMs += s.ms;
    }
    engine_->setFrameSourceFilter([faults](std::unique_ptr<FrameSource> file) {
        return std::make_unique<FaultySource>(std::move(file), faults);
    });
    engine_->wavFile().setFileName(tone_);
    const SoundSpan span = playToEnd(static_cast<int>(kSeconds * 1000) + stalledMs + 5000);
    QVERIFY(engine_->wavOut().lastPlaybackPlayed());
    // All of the file is heard, stall or not.
    QVERIFY2(span.loud >= kFileBlocks - 3 && span.loud <= kFileBlocks + 5,
             qPrintable(QString("heard %1 blocks of %2").arg(span.loud).arg(kFileBlocks)));
    if (gapHeard) {
        QVERIFY2(span.gaps >= 20, qPrintable(QString("a gap of %1 blocks").arg(span.gaps)));
    } else {
        QVERIFY2(span.gaps == 0, qPrintable(QString("%1 quiet blocks inside").arg(span.gaps)));
    }
    nextPlayIsHeard();
}

void FileReadFaultsTest::failures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("minBlocks");
    QTest::addColumn<int>("maxBlocks");
    QTest::addColumn<bool>("said");
    QTest::newRow("a read fails at 1 s") << "fail" << 95 << 105 << true;
    QTest::newRow("the first read fails") << "fail at start" << 0 << 0 << true;
    QTest::newRow("the file cut to 2 s on disk while playing") << "truncate" << 190 << 210 << true;
    // The open file is still read to its end: removing its name does not take its data.
    QTest::newRow("the file removed while playing")
        << "remove" << kFileBlocks - 3 << kFileBlocks + 5 << false;
}

void FileReadFaultsTest::failures() {
    QFETCH(QString, kind);
    QFETCH(int, minBlocks);
    QFETCH(int, maxBlocks);
    QFETCH(bool, said);
    if (kind.startsWith("fail")) {
        const std::int64_t at = kind == "fail" ? kRate : 0;
        engine_->setFrameSourceFilter([at](std::unique_ptr<FrameSource> file) {
            return std::make_unique<FaultySource>(std::move(file),
                                                  std::vector{FaultySource::fail(at)});
        });
    }
    if (said) QTest::ignoreMessage(QtInfoMsg, QRegularExpression("could not be read to its end"));
    engine_->wavFile().setFileName(tone_);
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    const int from = static_cast<int>(recorder_->size() / MonitorRecorder::kBlock);
    engine_->wavOut().start();
    if (kind == "truncate" || kind == "remove") {
        // As soon as it is heard: the reader is then about a second into the file.
        QTRY_VERIFY_WITH_TIMEOUT(findSound(recorder_->loudBlocks(), from).loud >= 2, 5000);
        if (kind == "truncate")
            QVERIFY(QFile::resize(tone_, 44 + 2 * kRate * 2));
        else
            QVERIFY(QFile::remove(tone_));
    }
    QVERIFY(ended.wait(static_cast<int>(kSeconds * 1000) + 5000));
    QVERIFY(recorder_->recordFor(300));
    QCOMPARE(ended.count(), 1);
    const SoundSpan span = findSound(recorder_->loudBlocks(), from);
    QVERIFY2(span.loud >= minBlocks && span.loud <= maxBlocks,
             qPrintable(QString("heard %1 blocks").arg(span.loud)));
    QCOMPARE(engine_->wavOut().lastPlaybackPlayed(), maxBlocks > 0);
    nextPlayIsHeard();
}

QTEST_GUILESS_MAIN(FileReadFaultsTest)
#include "file_read_faults_test.moc"
