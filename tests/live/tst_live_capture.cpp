/*
 * Checks LiveCapture, which starts and stops a wave input, lights overflow LEDs and updates a
 * frames-per-second caption, using fakes that record their calls. CallLog collects call names, and
 * its observe hook appends a flag snapshot to each entry. That snapshot shows whether a flag
 * changed before or after a given call. The StateFlags object is shared: tests set sampleRate and
 * lastFrames in it and read busy, userStopped, liveTimed and overflowLit back.
 */
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include "flags/state_flags.h"
#include "live/live_capture.h"
#include "platform/controls/led.h"
#include "support/fake_audio.h"

class LiveCaptureTest : public QObject {
    Q_OBJECT

    struct Rig {
        CallLog log;
        Led pcmLed1, gainLed1, pcmLed2, gainLed2;
        // This initial caption stays in place whenever a tick does not update it, which several
        // framesReadOut rows depend on.
        QCheckBox ckbFrames{"00 frames/s"};
        // timedStart must start this timer and keep the 5000 ms interval set below.
        QTimer SoundBoard;
        FakeWaveInput WaveIn{log};
        FakeFrameConnector Connector;
        StateFlags flags;
        LiveCapture live{
            {pcmLed1, gainLed1, pcmLed2, gainLed2}, ckbFrames, SoundBoard, WaveIn, Connector, flags,
            [this] { log.add("liveView"); }};

        Rig() {
            SoundBoard.setInterval(5000);
            ckbFrames.setTristate(true);
            ckbFrames.setCheckState(Qt::Checked);
        }
        QString leds() const {
            return QString("%1%2%3%4")
                .arg(pcmLed1.isLit())
                .arg(gainLed1.isLit())
                .arg(pcmLed2.isLit())
                .arg(gainLed2.isLit());
        }
    };

private slots:
    void startRunsAtTheLastFileRate_data() {
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("before any file") << 22050;
        QTest::newRow("after a 44100 file") << 44100;
    }

    void startRunsAtTheLastFileRate() {
        QFETCH(int, sampleRate);
        Rig rig;
        rig.flags.sampleRate = sampleRate;
        // Every entry reads busy=0, so start calls the live view, sets the rate from
        // flags.sampleRate and starts the input, all before it sets busy.
        rig.log.observe = [&rig] { return QString(" busy=%1").arg(rig.flags.busy); };
        rig.live.start();
        QCOMPARE(rig.log.calls,
                 QStringList({"liveView busy=0",
                              QString("WaveIn.setSampleRate(%1) busy=0").arg(sampleRate),
                              "WaveIn.start busy=0"}));
        QVERIFY(rig.flags.busy);
        QVERIFY(!rig.flags.userStopped);
        QVERIFY(!rig.flags.liveTimed);
    }

    void stopLeavesBusySet() {
        Rig rig;
        rig.live.start();
        rig.log.calls.clear();
        // The entry shows userStopped=0, so the input is stopped before the flag is set, and busy
        // stays set afterwards.
        rig.log.observe = [&rig] { return QString(" userStopped=%1").arg(rig.flags.userStopped); };
        rig.live.stop();
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.stop userStopped=0"}));
        QVERIFY(rig.flags.userStopped);
        QVERIFY(rig.flags.busy);
    }

    void timedCaptureRunsForOneTimerTick() {
        Rig rig;
        rig.live.timedStart();
        QVERIFY(rig.flags.liveTimed);
        QVERIFY(rig.flags.busy);
        QVERIFY(rig.SoundBoard.isActive());
        QCOMPARE(rig.SoundBoard.interval(), 5000);
        QCOMPARE(rig.log.calls.last(), QString("WaveIn.start"));

        rig.log.calls.clear();
        // timedEnd stops only the input, then clears busy and liveTimed and stops the timer.
        rig.live.timedEnd();
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.stop"}));
        QVERIFY(!rig.flags.liveTimed);
        QVERIFY(!rig.flags.busy);
        QVERIFY(!rig.SoundBoard.isActive());
    }

    void stopDuringATimedCaptureKeepsItsEnd() {
        Rig rig;
        rig.live.timedStart();
        // A plain stop here leaves the timer running and busy set, so only timedEnd ends a timed
        // capture.
        rig.live.stop();
        QVERIFY(rig.flags.busy);
        QVERIFY(rig.flags.liveTimed);
        QVERIFY(rig.SoundBoard.isActive());
        rig.live.timedEnd();
        QVERIFY(!rig.flags.busy);
    }

    void overflowLedSequence() {
        Rig rig;
        rig.gainLed1.setLit(true);  // only a frame after an overflow darkens these
        rig.live.onFrame();
        QCOMPARE(rig.leds(), QString("0100"));

        // An overflow lights both PCM LEDs and the first gain LED but not the second, and a
        // repeated overflow changes nothing.
        rig.live.onOverflow();
        QCOMPARE(rig.leds(), QString("1110"));
        QVERIFY(rig.flags.overflowLit);
        rig.live.onOverflow();
        QCOMPARE(rig.leds(), QString("1110"));

        rig.live.onFrame();
        QCOMPARE(rig.leds(), QString("0000"));
        QVERIFY(!rig.flags.overflowLit);
    }

    void framesReadOut_data() {
        QTest::addColumn<Qt::CheckState>("box");
        QTest::addColumn<QList<int>>("counts");  // the connector's readings, in order
        QTest::addColumn<int>("lastFramesBefore");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("lastFrames");

        using L = QList<int>;
        // The caption changes only when the box is not unchecked and the count differs from
        // lastFrames. Non-negative counts are shown after two spaces and negative ones after one.
        // With two queued readings, the test expects the second one to be shown and stored.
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
        Rig rig;
        rig.ckbFrames.setCheckState(box);
        rig.flags.lastFrames = lastFramesBefore;
        for (int c : counts) rig.Connector.counts << c;
        rig.live.onFramesTick();
        QTEST(rig.ckbFrames.text(), "caption");
        QTEST(int(rig.flags.lastFrames), "lastFrames");
        QCOMPARE(rig.Connector.resets, 1);  // reset on every tick, whatever was shown
    }
};

QTEST_MAIN(LiveCaptureTest)
#include "tst_live_capture.moc"
