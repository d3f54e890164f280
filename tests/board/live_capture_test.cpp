#include <QProperty>
#include <QTest>

#include "support/board_fixture.h"

// Live capture, its timed variant, the overflow LEDs and the frames read-out.
class LiveCaptureTest : public QObject {
    Q_OBJECT

    static QString leds(const FakeView& view) {
        return QString("%1%2%3%4")
            .arg(view.leds[0])
            .arg(view.leds[1])
            .arg(view.leds[2])
            .arg(view.leds[3]);
    }

private slots:
    void startRunsAtTheLastFileRate_data() {
        QTest::addColumn<int>("fileRate");  // 0: no file started
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("before any file") << 0 << 22050;
        QTest::newRow("after a 44100 file, stopped at once") << 44100 << 44100;
        // A rate no sound card takes leaves the capture at the start rate; the file's own
        // rate is still what the next capture would follow once a card could take it.
        QTest::newRow("lowest card rate") << 8000 << 8000;
        QTest::newRow("highest card rate") << 192000 << 192000;
        QTest::newRow("a 1 Hz file") << 1 << 22050;
        QTest::newRow("just below the cards") << 7999 << 22050;
        QTest::newRow("just above the cards") << 192001 << 22050;
        QTest::newRow("a 768 kHz file") << 768000 << 22050;
    }

    void startRunsAtTheLastFileRate() {
        QFETCH(int, fileRate);
        QFETCH(int, sampleRate);
        BoardRig rig;
        rig.board().startUp();
        if (fileRate > 0) {
            rig.wavFile.rate = fileRate;
            rig.board().startPlayback();
            rig.board().stopPlayback();
            rig.wavOut.end();
        }
        rig.log.calls.clear();
        rig.log.observe = [&rig] { return QString(" busy=%1").arg(rig.board().busy()); };
        rig.board().liveStart();
        QCOMPARE(rig.log.calls,
                 QStringList({"view.showLiveView busy=0",
                              QString("WaveIn.setSampleRate(%1) busy=0").arg(sampleRate),
                              "WaveIn.start busy=0"}));
        QVERIFY(rig.board().busy());
        QCOMPARE(rig.board().userStopped(), fileRate > 0);
        QVERIFY(!rig.board().liveTimed());
        // The live spectrogram keeps the rate start-up gave it.
        QCOMPARE(rig.view.at(DisplayView::Kind::Spectrogram).sampleRate, 22050);
    }

    void stopLeavesBusySet() {
        BoardRig rig;
        rig.board().liveStart();
        rig.log.calls.clear();
        rig.log.observe = [&rig] {
            return QString(" userStopped=%1").arg(rig.board().userStopped());
        };
        rig.board().liveStop();
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.stop userStopped=0"}));
        QVERIFY(rig.board().userStopped());
        QVERIFY(rig.board().busy());
        QVERIFY(rig.view.liveView);  // the window stays in the live view
    }

    void timedCaptureRunsForOneTimerTick() {
        BoardRig rig;
        QTimer& soundBoard = rig.timer("SoundBoard");
        QVERIFY(!soundBoard.isActive());
        rig.board().timedLiveStart();
        QVERIFY(rig.board().liveTimed());
        QVERIFY(rig.board().busy());
        QVERIFY(soundBoard.isActive());
        QCOMPARE(soundBoard.interval(), 5000);
        QCOMPARE(rig.log.calls.last(), QString("WaveIn.start"));

        rig.log.calls.clear();
        rig.board().timedLiveEnd();
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.stop"}));
        QVERIFY(!rig.board().liveTimed());
        QVERIFY(!rig.board().busy());
        QVERIFY(!soundBoard.isActive());
        QVERIFY(rig.view.liveView);
    }

    // Value 16 again while a timed capture's time still runs keeps that capture's end, as the
    // game's timers are enabled again without a restart; once it has ended, the next starts
    // afresh.
    void aSecondTimedCaptureKeepsTheFirstsEnd_data() {
        QTest::addColumn<bool>("firstEnded");
        QTest::addColumn<int>("timerChanges");  // stops and starts of "SoundBoard" at the second
        QTest::newRow("while the first's time runs: its count goes on") << false << 0;
        QTest::newRow("after the first ended: started afresh") << true << 1;
    }
    void aSecondTimedCaptureKeepsTheFirstsEnd() {
        QFETCH(bool, firstEnded);
        BoardRig rig;
        rig.board().portCheckChanged(Qt::Checked);
        rig.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
        QTimer& soundBoard = rig.timer("SoundBoard");
        rig.port.setByte(16 * 8);
        rig.board().portTick();
        QVERIFY(soundBoard.isActive());
        // A click plays beside the capture; its end releases `busy` while the timer runs.
        rig.board().categoryClicked(0);
        rig.wavOut.end();
        QVERIFY(!rig.board().busy());
        if (firstEnded) rig.board().timedLiveEnd();

        // A restart would stop the timer and start it again: two changes of its activity.
        int changes = 0;
        const auto watch = soundBoard.bindableActive().onValueChanged([&] { ++changes; });
        rig.board().portTick();
        QTEST(changes, "timerChanges");
        QVERIFY(rig.board().liveTimed());
        QVERIFY(rig.board().busy());
        QVERIFY(soundBoard.isActive());
        QCOMPARE(soundBoard.interval(), BoardModel::kTimedLiveMs);
        QCOMPARE(rig.log.calls.count(QStringLiteral("WaveIn.start")), 2);

        rig.board().timedLiveEnd();
        QVERIFY(!rig.board().liveTimed());
        QVERIFY(!rig.board().busy());
        QVERIFY(!soundBoard.isActive());
    }

    void stopDuringATimedCaptureKeepsItsEnd() {
        BoardRig rig;
        rig.board().timedLiveStart();
        rig.board().liveStop();
        QVERIFY(rig.board().busy());
        QVERIFY(rig.board().liveTimed());
        QVERIFY(rig.timer("SoundBoard").isActive());
        rig.board().timedLiveEnd();
        QVERIFY(!rig.board().busy());
    }

    void timedEndWhileAFilePlaysLeavesBusyClear() {
        BoardRig rig;
        rig.board().timedLiveStart();
        rig.board().startPlayback();
        rig.board().timedLiveEnd();
        QVERIFY(!rig.board().busy());
        QVERIFY(rig.board().filePlaying());
        // An end of the timer tick without a timed capture does nothing.
        rig.log.calls.clear();
        rig.board().timedLiveEnd();
        QVERIFY(rig.log.calls.isEmpty());
    }

    void overflowLedSequence() {
        BoardRig rig;
        rig.view.leds[1] = true;  // only a frame after an overflow darkens these
        rig.liveConnector.pass();
        QCOMPARE(leds(rig.view), QString("0100"));

        rig.board().overflow();
        QCOMPARE(leds(rig.view), QString("1110"));
        QVERIFY(rig.board().overflowLit());
        rig.board().overflow();
        QCOMPARE(leds(rig.view), QString("1110"));

        rig.liveConnector.pass();
        QCOMPARE(leds(rig.view), QString("0000"));
        QVERIFY(!rig.board().overflowLit());
    }

    void framesReadOut_data() {
        QTest::addColumn<Qt::CheckState>("box");
        QTest::addColumn<QList<int>>("counts");  // the connector's readings, in order
        QTest::addColumn<int>("lastFramesBefore");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("lastFrames");

        using L = QList<int>;
        QTest::newRow("nothing passes") << Qt::Checked << L{0} << 0 << "00 frames/s" << 0;
        QTest::newRow("25 frames") << Qt::Checked << L{25} << 0 << "  25 frames/s" << 25;
        QTest::newRow("back to 0") << Qt::Checked << L{0} << 25 << "  0 frames/s" << 0;
        QTest::newRow("unchanged count") << Qt::Checked << L{25} << 25 << "00 frames/s" << 25;
        QTest::newRow("box off freezes") << Qt::Unchecked << L{25} << 0 << "00 frames/s" << 0;
        QTest::newRow("grey counts as on")
            << Qt::PartiallyChecked << L{43} << 0 << "  43 frames/s" << 43;
        QTest::newRow("second reading shown")
            << Qt::Checked << L{25, 26} << 0 << "  26 frames/s" << 26;
        QTest::newRow("negative count") << Qt::Checked << L{-3} << 0 << " -3 frames/s" << -3;
    }

    void framesReadOut() {
        QFETCH(Qt::CheckState, box);
        QFETCH(QList<int>, counts);
        QFETCH(int, lastFramesBefore);
        BoardRig rig;
        if (lastFramesBefore != 0) {
            rig.liveConnector.counts << lastFramesBefore;
            rig.board().framesTick();
            QCOMPARE(rig.board().lastFrames(), lastFramesBefore);
            rig.view.framesCaption = QStringLiteral("00 frames/s");
            rig.liveConnector.resets = 0;
        }
        rig.board().framesReadOutChanged(box);
        rig.liveConnector.counts.clear();
        for (int c : counts) rig.liveConnector.counts << c;
        rig.board().framesTick();
        QTEST(rig.view.framesCaption, "caption");
        QTEST(int(rig.board().lastFrames()), "lastFrames");
        QCOMPARE(rig.liveConnector.resets, 1);  // reset on every tick, whatever was shown
    }
};

QTEST_MAIN(LiveCaptureTest)
#include "live_capture_test.moc"
