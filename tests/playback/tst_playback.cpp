/*
 * Drives Playback's handlers for the file panel (start, stop, end of playback, file selection and
 * volume) against fakes of the file chooser, wave file, volume stage and output. The checks look
 * at the buttons, the shared StateFlags and the ordered CallLog. Rig wires one Playback to real Qt
 * widgets and the fakes, and run replays a comma-separated script of actions. The fakes append
 * their calls to log, and log.observe, when set, adds a snapshot of state to each entry, so a test
 * sees what held at the moment of each call.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "flags/state_flags.h"
#include "platform/controls/wheel.h"
#include "playback/playback.h"
#include "support/fake_audio.h"

// The file panel's handlers against test doubles of the wave file and the output device.
class PlaybackTest : public QObject {
    Q_OBJECT

    struct Rig {
        // Declared first because the fakes and the playback callback write to it.
        CallLog log;
        QPushButton cmdPlayFile;
        QPushButton cmdStopFile;
        QCheckBox chkLoop;
        Wheel ctrlVolume;
        FakeFileChooser dialog;
        FakeWaveFile wavFile{log};
        FakeVolumeStage volumeStage;
        FakeWaveOutput wavOut{log};
        StateFlags flags;
        // Members are built in declaration order, so Playback must come after everything it is
        // handed; the last argument logs "fileView" each time Playback calls it.
        Playback playback{
            cmdPlayFile, cmdStopFile, chkLoop, ctrlVolume, dialog,
            wavFile,     volumeStage, wavOut,  flags,      [this] { log.add("fileView"); }};

        Rig() {
            // The window's start state of the two buttons.
            cmdPlayFile.setEnabled(false);
            cmdStopFile.setEnabled(false);
            // Tristate lets loopGrey set PartiallyChecked, which must not count as looping.
            chkLoop.setTristate(true);
        }

        void run(const QString& actions) {
            // Empty items are skipped, so an empty script runs nothing and leaves the start-up
            // state.
            for (const QString& a : actions.split(',', Qt::SkipEmptyParts)) {
                // liveStop and gameOn only change flags: liveStop sets userStopped without calling
                // stopPlayback, and gameOn sets mysteryActive.
                if (a == "start")
                    playback.startPlayback();
                else if (a == "stop")
                    playback.stopPlayback();
                else if (a == "end")
                    playback.onPlaybackEnded();
                else if (a == "liveStop")
                    flags.userStopped = true;
                else if (a == "loopOn")
                    chkLoop.setCheckState(Qt::Checked);
                else if (a == "loopOff")
                    chkLoop.setCheckState(Qt::Unchecked);
                else if (a == "loopGrey")
                    chkLoop.setCheckState(Qt::PartiallyChecked);
                else if (a == "gameOn")
                    flags.mysteryActive = true;
                else
                    QFAIL(qPrintable("unknown action " + a));
            }
        }
    };

private slots:
    void startPlaybackStepsInOrder() {
        Rig rig;
        // userStopped starts set, so the snapshots show when startPlayback clears it.
        rig.flags.userStopped = true;
        rig.wavFile.rate = 44100;
        rig.log.observe = [&rig] {
            return QString(" play=%1 stop=%2 rate=%3 userStopped=%4 busy=%5")
                .arg(rig.cmdPlayFile.isEnabled())
                .arg(rig.cmdStopFile.isEnabled())
                .arg(rig.flags.sampleRate)
                .arg(rig.flags.userStopped)
                .arg(rig.flags.busy);
        };
        rig.playback.startPlayback();
        // At fileView the buttons are already swapped but the rate is still the old 22050; the
        // file's rate is stored before wavOut.start, and userStopped stays set until that call
        // returns.
        QCOMPARE(rig.log.calls,
                 QStringList({"fileView play=0 stop=1 rate=22050 userStopped=1 busy=0",
                              "wavOut.start play=0 stop=1 rate=44100 userStopped=1 busy=0"}));
        // After the start, userStopped is clear and busy is set.
        QCOMPARE(rig.flags.userStopped, false);
        QCOMPARE(rig.flags.busy, true);
    }

    void stopPlaybackSetsUserStoppedBeforeStopping() {
        Rig rig;
        rig.run("start");
        rig.log.calls.clear();
        rig.log.observe = [&rig] { return QString(" userStopped=%1").arg(rig.flags.userStopped); };
        rig.playback.stopPlayback();
        // The only call is wavOut.stop, and userStopped is already set when it is made.
        QCOMPARE(rig.log.calls, QStringList({"wavOut.stop userStopped=1"}));
        QCOMPARE(rig.flags.busy, true);  // a stop alone does not release the port
    }

    void buttonsAndFlags_data() {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("playEnabled");
        QTest::addColumn<bool>("stopEnabled");
        QTest::addColumn<bool>("busy");
        // Counts every "wavOut.start" entry, so each loop restart adds one.
        QTest::addColumn<int>("starts");  // wavOut.start calls, loops included

        QTest::newRow("start-up") << "" << false << false << false << 0;
        QTest::newRow("playing") << "start" << false << true << true << 1;
        QTest::newRow("stopped") << "start,stop" << true << false << true << 1;
        // busy is cleared only by an end, and not while mysteryActive is set.
        QTest::newRow("ended") << "start,end" << true << false << false << 1;
        QTest::newRow("stopped then ended") << "start,stop,end" << true << false << false << 1;
        QTest::newRow("loops at its end") << "loopOn,start,end" << false << true << true << 2;
        QTest::newRow("loops again and again")
            << "loopOn,start,end,end,end" << false << true << true << 4;
        QTest::newRow("checked while playing") << "start,loopOn,end" << false << true << true << 2;
        // Unchecking during a loop lets the current pass finish, and the next end stops for good.
        QTest::newRow("unchecked: last pass")
            << "loopOn,start,end,loopOff,end" << true << false << false << 2;
        QTest::newRow("stop ends a loop for good")
            << "loopOn,start,stop,end" << true << false << false << 1;
        QTest::newRow("live stop ends a loop")
            << "loopOn,start,liveStop,end" << true << false << false << 1;
        QTest::newRow("grey box does not loop")
            << "loopGrey,start,end" << true << false << false << 1;
        QTest::newRow("end inside a game keeps busy")
            << "gameOn,start,end" << true << false << true << 1;
        // The second start clears userStopped, so the loop checked earlier resumes: two starts
        // plus one loop restart make 3.
        QTest::newRow("a new start clears the stop")
            << "loopOn,start,stop,start,end" << false << true << true << 3;
    }

    void buttonsAndFlags() {
        QFETCH(QString, actions);
        Rig rig;
        rig.run(actions);
        QTEST(rig.cmdPlayFile.isEnabled(), "playEnabled");
        QTEST(rig.cmdStopFile.isEnabled(), "stopEnabled");
        QTEST(rig.flags.busy, "busy");
        QTEST(int(rig.log.calls.count("wavOut.start")), "starts");
    }

    void loopRewindsOpensAndStartsOnly() {
        Rig rig;
        rig.run("loopOn,start");
        // Changing the fake's rate here would show up in sampleRate if the loop restart read it.
        rig.wavFile.rate = 8000;  // a loop restart must not read the rate again
        rig.log.calls.clear();
        rig.run("end");
        QCOMPARE(rig.log.calls,
                 QStringList({"wavFile.setPosition(0)", "wavOut.open", "wavOut.start"}));
        // Still the rate read at the first start.
        QCOMPARE(rig.flags.sampleRate, 22050);
    }

    void selectFileCancelledChangesNothing() {
        Rig rig;
        rig.run("start");
        rig.log.calls.clear();
        rig.dialog.accept = false;
        // A cancelled dialog must not touch the file, the output or the buttons.
        rig.playback.selectFile();
        QCOMPARE(rig.dialog.runs, 1);
        QVERIFY(rig.log.calls.isEmpty());
        QVERIFY(rig.cmdStopFile.isEnabled());
    }

    void selectFileLoadsAndPlaysWithoutStopping() {
        Rig rig;
        rig.run("start");
        rig.log.calls.clear();
        rig.dialog.accept = true;
        rig.dialog.chosen = "/sounds/whale.wav";
        rig.wavFile.rates["/sounds/whale.wav"] = 48000;
        rig.playback.selectFile();
        // No wavOut.stop appears: the new file starts over the one playing, and its rate of 48000
        // is taken.
        QCOMPARE(rig.log.calls, QStringList({"wavFile.setFileName(/sounds/whale.wav)", "fileView",
                                             "wavOut.start"}));
        QCOMPARE(rig.flags.sampleRate, 48000);
    }

    void volumePassesTheWheelValueUnchanged_data() {
        QTest::addColumn<int>("value");
        QTest::newRow("maximum") << 32768;
        QTest::newRow("silent") << 0;
        QTest::newRow("odd") << 12345;
    }

    void volumePassesTheWheelValueUnchanged() {
        QFETCH(int, value);
        Rig rig;
        // -1 is never a wheel value, so a handler that set nothing would fail the compare.
        rig.volumeStage.setLevel(-1);
        rig.ctrlVolume.setValue(value);
        rig.playback.onVolumeChanged();
        QCOMPARE(rig.volumeStage.level(), value);
    }
};

// QTEST_MAIN builds the application object that the widgets in Rig need.
QTEST_MAIN(PlaybackTest)
#include "tst_playback.moc"
