/*
 * Exercises the file panel handlers of BoardModel through a Rig that adds a small action script to
 * BoardRig. run maps each comma-separated word to a board call or a simulated end of output, and
 * endWith says whether that pass was heard. Data rows read the play and stop buttons, filePlaying,
 * busy and the count of wavOut.start after each script, so loop, stop and game cases can be
 * compared row by row. Other tests use the call log with an observe hook to pin down the order of
 * button, view and device calls and which sample rate is in force.
 */
#include <QTest>

#include "support/board_fixture.h"

// The file panel's handlers: Select File, Play, Stop, "Loop File", the volume wheel and the
// output device's end of playback.
class PlaybackTest : public QObject {
    Q_OBJECT

    struct Rig : BoardRig {
        void run(const QString& actions) {
            // Skipping empty parts lets "" run nothing, as the start-up row needs; an unknown word
            // fails the test instead of being ignored.
            for (const QString& a : actions.split(',', Qt::SkipEmptyParts)) {
                if (a == "start")
                    board().startPlayback();
                else if (a == "stop")
                    board().stopPlayback();
                else if (a == "end")
                    endWith(true);
                else if (a == "emptyEnd")  // a start that failed or had nothing to play
                    endWith(false);
                else if (a == "liveStop")
                    board().liveStop();
                else if (a == "loopOn")
                    board().loopChanged(Qt::Checked);
                else if (a == "loopOff")
                    board().loopChanged(Qt::Unchecked);
                else if (a == "loopGrey")
                    board().loopChanged(Qt::PartiallyChecked);
                else if (a == "gameOn")
                    startGame();
                else
                    QFAIL(qPrintable("unknown action " + a));
            }
        }
        // Setting played before the end lets loop rows tell a heard pass from one that played
        // nothing.
        void endWith(bool played) {
            wavOut.played = played;
            wavOut.end();
        }
        // A mystery game from the port: its sound is started as any other.
        void startGame() {
            addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
            board().mysteryFromPort();
        }
    };

private slots:
    void startPlaybackStepsInOrder() {
        Rig rig;
        // userStopped is set here so the log shows startPlayback clearing it.
        rig.board().liveStop();  // sets userStopped
        rig.wavFile.rate = 44100;
        rig.log.calls.clear();
        // Each call is logged with the state as it stands when the call is made.
        rig.log.observe = [&rig] {
            return QString(" play=%1 stop=%2 rate=%3 userStopped=%4 busy=%5")
                .arg(rig.view.playEnabled)
                .arg(rig.view.stopEnabled)
                .arg(rig.board().sampleRate())
                .arg(rig.board().userStopped())
                .arg(rig.board().busy());
        };
        // Play is set on first so the logged setPlayEnabled(0) is a real change.
        rig.view.playEnabled = true;
        rig.board().startPlayback();
        // The rate reads 44100 only at wavOut.start, so the file's rate is taken after the buttons
        // and the view switch. Busy is still 0 when the start is called.
        QCOMPARE(
            rig.log.calls,
            QStringList({"view.setPlayEnabled(0) play=1 stop=0 rate=22050 userStopped=1 busy=0",
                         "view.setStopEnabled(1) play=0 stop=0 rate=22050 userStopped=1 busy=0",
                         "view.showFileView play=0 stop=1 rate=22050 userStopped=1 busy=0",
                         "wavOut.start play=0 stop=1 rate=44100 userStopped=1 busy=0"}));
        QCOMPARE(rig.board().userStopped(), false);
        QCOMPARE(rig.board().busy(), true);
        QVERIFY(rig.board().filePlaying());
    }

    void stopPlaybackSetsUserStoppedBeforeStopping() {
        Rig rig;
        rig.run("start");
        rig.log.calls.clear();
        rig.log.observe = [&rig] {
            return QString(" userStopped=%1").arg(rig.board().userStopped());
        };
        // userStopped is already 1 when wavOut.stop runs, so a later end does not restart a loop,
        // as the "stop ends a loop for good" row shows.
        rig.board().stopPlayback();
        QCOMPARE(rig.log.calls,
                 QStringList({"wavOut.stop userStopped=1", "view.setPlayEnabled(1) userStopped=1",
                              "view.setStopEnabled(0) userStopped=1"}));
        QCOMPARE(rig.board().busy(), true);  // a stop alone does not release the port
        QVERIFY(!rig.board().filePlaying());
    }

    void buttonsAndFlags_data() {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("playEnabled");
        QTest::addColumn<bool>("stopEnabled");
        QTest::addColumn<bool>("busy");
        // The expected starts follow from the script: "loopOn,start,end,end,end" gives one start
        // plus one restart for each heard end, 1 + 3 = 4, with busy held.
        QTest::addColumn<int>("starts");  // wavOut.start calls, loops included

        QTest::newRow("start-up") << "" << false << false << false << 0;
        QTest::newRow("playing") << "start" << false << true << true << 1;
        QTest::newRow("stopped") << "start,stop" << true << false << true << 1;
        QTest::newRow("ended") << "start,end" << true << false << false << 1;
        QTest::newRow("stopped then ended") << "start,stop,end" << true << false << false << 1;
        QTest::newRow("loops at its end") << "loopOn,start,end" << false << true << true << 2;
        QTest::newRow("loops again and again")
            << "loopOn,start,end,end,end" << false << true << true << 4;
        QTest::newRow("checked while playing") << "start,loopOn,end" << false << true << true << 2;
        QTest::newRow("unchecked: last pass")
            << "loopOn,start,end,loopOff,end" << true << false << false << 2;
        QTest::newRow("stop ends a loop for good")
            << "loopOn,start,stop,end" << true << false << false << 1;
        QTest::newRow("live stop ends a loop")
            << "loopOn,start,liveStop,end" << true << false << false << 1;
        QTest::newRow("grey box does not loop")
            << "loopGrey,start,end" << true << false << false << 1;
        QTest::newRow("end inside a game keeps busy") << "gameOn,end" << true << false << true << 1;
        // A loop restarts only a playback that was heard; one that played nothing would
        // otherwise restart itself for ever and hold `busy`.
        QTest::newRow("a loop ends on a playback that played nothing")
            << "loopOn,start,emptyEnd" << true << false << false << 1;
        QTest::newRow("a loop ends when a later pass plays nothing")
            << "loopOn,start,end,emptyEnd" << true << false << false << 2;
        QTest::newRow("the next start after an empty end plays and loops")
            << "loopOn,start,emptyEnd,start,end" << false << true << true << 3;
        QTest::newRow("an empty end inside a game keeps busy")
            << "gameOn,emptyEnd" << true << false << true << 1;
        // Two starts plus one loop restart after the second start gives 3; the second start clears
        // the earlier stop, so its end loops.
        QTest::newRow("a new start clears the stop")
            << "loopOn,start,stop,start,end" << false << true << true << 3;
    }

    void buttonsAndFlags() {
        QFETCH(QString, actions);
        Rig rig;
        rig.run(actions);
        QTEST(rig.view.playEnabled, "playEnabled");
        QTEST(rig.view.stopEnabled, "stopEnabled");
        // The stop button's column is reused, so in every row the stop button is enabled exactly
        // when a file plays.
        QTEST(rig.board().filePlaying(), "stopEnabled");
        QTEST(rig.board().busy(), "busy");
        QTEST(int(rig.log.calls.count("wavOut.start")), "starts");
    }

    void loopRewindsAndStartsOnly() {
        Rig rig;
        rig.run("loopOn,start");
        // Changing the rate after the start shows that the loop's end only rewinds and starts, and
        // the rate stays at 22050, the value the first start read.
        rig.wavFile.rate = 8000;  // a loop restart must not read the rate again
        rig.log.calls.clear();
        rig.run("end");
        QCOMPARE(rig.log.calls,
                 QStringList({"wavFile.setPosition(0)", "wavOut.start"}));
        QCOMPARE(rig.board().sampleRate(), 22050);
    }

    void selectFileCancelledChangesNothing() {
        Rig rig;
        rig.run("start");
        rig.log.calls.clear();
        // An empty choice stands for a cancelled dialog: only the dialog call is logged, and
        // playback goes on.
        rig.view.chosenFile.reset();
        rig.board().selectFile();
        QCOMPARE(rig.log.calls, QStringList({"view.chooseWaveFile"}));
        QVERIFY(rig.view.stopEnabled);
    }

    void selectFileLoadsAndPlaysWithoutStopping() {
        Rig rig;
        rig.run("start");
        rig.log.calls.clear();
        rig.view.chosenFile = "/sounds/whale.wav";
        rig.wavFile.rates["/sounds/whale.wav"] = 48000;
        rig.board().selectFile();
        // The new file is started without a wavOut.stop, the view switches only after its name is
        // set, and the rate comes from that file's entry.
        QCOMPARE(rig.log.devices(),
                 QStringList({"wavFile.setFileName(/sounds/whale.wav)", "wavOut.start"}));
        QVERIFY(rig.log.calls.indexOf("view.showFileView") >
                rig.log.calls.indexOf("wavFile.setFileName(/sounds/whale.wav)"));
        QCOMPARE(rig.board().sampleRate(), 48000);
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
        // -1 is a level no row uses, so even the silent row proves that volumeChanged wrote 0.
        rig.volumeStage.setLevel(-1);
        rig.board().volumeChanged(value);
        QCOMPARE(rig.volumeStage.level(), value);
    }
};

QTEST_MAIN(PlaybackTest)
#include "playback_test.moc"
