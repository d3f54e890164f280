#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <vector>

#include "app/station_wiring.h"
#include "board/board_model.h"
#include "integration/monitor_recorder.h"
#include "platform/audio/audio_engine.h"
#include "platform/port/port_switch_source.h"
#include "shell/sound_board_window.h"
#include "support/fake_port.h"
#include "support/scripted_random.h"

// The whole board on the real sound server: a category click must be heard at the sink's
// monitor, and a live capture must see it.
namespace {

template <typename T = QWidget>
T* find(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control named %s", name);
    return found;
}

QPushButton* button(const QObject& window, const char* name) {
    return find<QPushButton>(window, name);
}

}  // namespace

class BoardOnSoundServerTest : public QObject {
    Q_OBJECT

    // The real window on the real engine, its root box on `root`.
    struct Board {
        explicit Board(const QString& root) { window.setLibraryRoot(root); }
        AudioEngine engine;
        FakePort port;
        PortSwitchSource portSwitches{port};
        ScriptedRandom random;
        SoundBoardWindow window{engineComponents(engine, portSwitches, random)};
    };

    QTemporaryDir library_;

    // Makes category `n` with its label file; the path of its folder, ending in a separator.
    QString addCategory(int n, const QString& label) const {
        const QString folder = library_.path() + QStringLiteral("/Switch_%1/").arg(n);
        QDir().mkpath(folder);
        QFile(folder + label + ".txt").open(QIODevice::WriteOnly);
        return folder;
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the private sound server (scripts/sound-server start)");
        QVERIFY(library_.isValid());
        QVERIFY(writeSine(addCategory(1, "Tones") + "tone.wav", 44100, 1000, 1.0));
        // Sounds that cannot be heard: a valid header with no frames, a rate no sound server
        // takes, and a text saved under a sound's name.
        QVERIFY(writeSine(addCategory(2, "Empty") + "empty.wav", 44100, 1000, 0.0));
        QVERIFY(writeSine(addCategory(3, "Too Fast") + "fast.wav", 768000, 1000, 0.1));
        QFile text(addCategory(4, "Not A Sound") + "notes.wav");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("These are the curator's notes, saved under the wrong name.\n");
    }

    void categoryClickIsHeardAndCaptured() {
        Board board(library_.path() + "/");
        AudioEngine& engine = board.engine;
        SoundBoardWindow& w = board.window;
        QCOMPARE(button(w, "cmdS0")->text(), QString("Tones"));

        QElapsedTimer clock;
        clock.start();
        MonitorRecorder tap(clock);
        QVERIFY(tap.start());
        QTRY_VERIFY_WITH_TIMEOUT(tap.size() > MonitorRecorder::kRate / 10, 5000);

        // Capture beside the playback: the input is the sink's monitor.
        button(w, "btnStart")->click();
        QVERIFY(w.board().busy());
        find<QTimer>(w, "Timer")->stop();  // the test reads out the frames itself, once
        engine.connector().resetFrameCount();

        QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);
        button(w, "cmdS0")->click();
        QCOMPARE(w.board().sampleRate(), 44100);
        QVERIFY(button(w, "cmdStopFile")->isEnabled());
        QVERIFY(ended.wait(10000));
        QVERIFY(button(w, "cmdPlayFile")->isEnabled());
        QVERIFY(!button(w, "cmdStopFile")->isEnabled());

        // One second of 1 kHz, heard whole: 100 blocks of 10 ms.
        QTRY_VERIFY_WITH_TIMEOUT(findSound(tap.loudBlocks(0.1f)).loud >= 90, 3000);
        const SoundSpan span = findSound(tap.loudBlocks(0.1f));
        QVERIFY2(span.length() <= 120, qPrintable(QString::number(span.length())));
        const auto block = static_cast<std::size_t>(MonitorRecorder::kBlock);
        const double hz =
            zeroCrossingHz(tap.samples(), block * static_cast<std::size_t>(span.first),
                           block * static_cast<std::size_t>(span.last + 1), MonitorRecorder::kRate);
        QVERIFY2(std::abs(hz - 1000) < 20, qPrintable(QString::number(hz)));

        // About 43 frames of 512 samples a second at 22050; the capture has run for a while.
        const int frames = engine.connector().frameCount();
        QVERIFY2(frames > 30, qPrintable(QString::number(frames)));
        w.board().framesTick();
        QVERIFY(find<QCheckBox>(w, "ckbFrames")->text().endsWith(" frames/s"));
        QVERIFY(find<QCheckBox>(w, "ckbFrames")->text() != "00 frames/s");
        button(w, "btnStop")->click();
        QVERIFY(w.close());
    }

    // With "Loop File" ticked, a sound that cannot be heard ends the loop at once: the board
    // does not restart it for ever, `busy` is released, and the next click plays.
    void aLoopedSoundThatCannotPlayEndsTheLoop_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("ends");  // a file that does not open never starts, so never ends
        QTest::newRow("no frames") << "cmdS1" << 1;
        QTest::newRow("a rate no server takes") << "cmdS2" << 1;
        QTest::newRow("not a sound file at all") << "cmdS3" << 0;
    }

    void aLoopedSoundThatCannotPlayEndsTheLoop() {
        QFETCH(QString, category);
        QFETCH(int, ends);
        Board board(library_.path() + "/");
        AudioEngine& engine = board.engine;
        SoundBoardWindow& w = board.window;
        find<QCheckBox>(w, "chkLoop")->setChecked(true);
        QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);

        button(w, qPrintable(category))->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), ends, 5000);
        QVERIFY(!w.board().busy());
        // Play offers the loaded file again; with nothing loaded there is nothing to offer.
        QCOMPARE(button(w, "cmdPlayFile")->isEnabled(), ends == 1);
        QVERIFY(!button(w, "cmdStopFile")->isEnabled());
        QTest::qWait(300);
        QCOMPARE(ended.count(), ends);  // no restart followed

        // The loop stays ticked, and the next sound plays and loops.
        button(w, "cmdS0")->click();
        QTRY_VERIFY_WITH_TIMEOUT(engine.fileConnector().frameCount() > 4, 5000);
        QVERIFY(w.board().busy());
        QVERIFY(button(w, "cmdStopFile")->isEnabled());
        button(w, "cmdStopFile")->click();
        QVERIFY(w.close());
    }

    // A click while a sound plays stops it and starts the next one at once: the end of the
    // stopped sound must not hand the buttons back while the new one plays.
    void aClickDuringASoundKeepsTheNewSoundsButtons() {
        Board board(library_.path() + "/");
        AudioEngine& engine = board.engine;
        SoundBoardWindow& w = board.window;
        QSignalSpy ended(&engine.wavOut(), &WaveOutput::playbackEnded);

        button(w, "cmdS0")->click();
        // The first sound is being heard.
        QTRY_VERIFY_WITH_TIMEOUT(engine.fileConnector().frameCount() > 4, 5000);
        button(w, "cmdS0")->click();
        QVERIFY(!ended.wait(500));  // the stopped sound's end was dropped
        QVERIFY(button(w, "cmdStopFile")->isEnabled());
        QVERIFY(!button(w, "cmdPlayFile")->isEnabled());
        QVERIFY(w.board().busy());

        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.count(), 1);
        QVERIFY(button(w, "cmdPlayFile")->isEnabled());
        QVERIFY(!w.board().busy());
        QVERIFY(w.close());
    }
};

QTEST_MAIN(BoardOnSoundServerTest)
#include "board_on_sound_server_test.moc"
