/*
 * Checks SoundBoardWindow against fakes. It covers the start-up state and timers, widget
 * placement, how the panels stack in the file and live views, captions read from a temporary
 * library, the handlers behind controls, Enter handling and the shutdown order. Each test builds a
 * fresh Rig. Its fakes write to one CallLog, so a test can read which audio calls the window made
 * and in what order. initTestCase builds the library once for every test.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "mystery/mystery_game.h"
#include "platform/controls/led.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/controls/number_box.h"
#include "platform/controls/panel.h"
#include "platform/controls/wheel.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "shell/sound_board_window.h"
#include "support/fake_audio.h"
#include "support/fake_port.h"
#include "support/scripted_random.h"

namespace {

// A failed open is recorded as a failure but returns only from this helper, so the calling test
// carries on.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

}  // namespace

class SoundBoardWindowTest : public QObject {
    Q_OBJECT

    struct Rig {
        // The wave-file, output and input fakes share this log, so their calls appear in one list
        // in the order they were made.
        CallLog log;
        FakeWaveFile wavFile{log};
        FakeVolumeStage volumeStage;
        FakeWaveOutput wavOut{log};
        FakeWaveInput WaveIn{log};
        FakeFrameConnector Connector;
        FakeFrameConnector fileConnector;
        FakePort port;
        ScriptedRandom random;
        FakeFileChooser dialog;
        // Declared after every fake it refers to, so they are built before the window and
        // destroyed after it.
        SoundBoardWindow window{{.wavFile = wavFile,
                                 .volumeStage = volumeStage,
                                 .wavOut = wavOut,
                                 .WaveIn = WaveIn,
                                 .Connector = Connector,
                                 .fileConnector = fileConnector,
                                 .port = port,
                                 .random = random,
                                 .OpenDialog = &dialog}};
    };

    // Created once for the class and removed together with the test object.
    QTemporaryDir library_;

    // The trailing '/' matters: captionsFollowTheRootText shows that without it no folder is
    // found.
    QString root() const { return library_.path() + "/"; }

private slots:
    // Switch_2's caption file has an upper-case .TXT, and Switch_20 holds only a .wav, so it has
    // no caption.
    void initTestCase() {
        QVERIFY(library_.isValid());
        const QDir dir(library_.path());
        for (const char* folder : {"Switch_1", "Switch_2", "Switch_20"}) dir.mkdir(folder);
        touch(root() + "Switch_1/Whales.txt");
        touch(root() + "Switch_1/song.wav");
        touch(root() + "Switch_2/Dolphins.TXT");
        touch(root() + "Switch_20/clicks.wav");
    }

    void startUpState() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        QCOMPARE(w.windowTitle(), QString("wavFile.Wave.FileName"));
        QCOMPARE(w.width(), 1058);
        QVERIFY(w.height() < 480);
        QVERIFY(w.height() >= 400);

        const StateFlags& f = w.flags;
        QCOMPARE(f.lastFrames, 0);
        // Every flag starts clear; the later tests rely on busy being false until a sound or
        // capture starts.
        QVERIFY(!f.overflowLit && !f.userStopped && !f.busy && !f.liveTimed && !f.mysteryActive);
        QVERIFY(f.categoryName.isEmpty() && f.soundFileName.isEmpty());
        QCOMPARE(f.sampleRate, 22050);
        QCOMPARE(w.Spectrogram->sampleRate(), 22050);

        QVERIFY(w.cmdSelectFile->isEnabled());
        QVERIFY(!w.cmdPlayFile->isEnabled());
        QVERIFY(!w.cmdStopFile->isEnabled());
        QVERIFY(!w.cmdSoundBoard->isEnabled());
        QVERIFY(!w.chkLoop->isChecked());
        QVERIFY(!w.chkParPort->isChecked());
        QCOMPARE(w.portVal->value(), 0);
        QCOMPARE(w.ansWait->value(), 5);
        QCOMPARE(w.ctrlVolume->value(), 16384);
        // Frames are shown as two digits before any count arrives.
        QCOMPARE(w.ckbFrames->text(), QString("00 frames/s"));
        QVERIFY(w.ckbFrames->isChecked());
        for (QCheckBox* box : w.chkS) QVERIFY(box->isChecked());
        for (Led* led : {w.pcmLed1, w.gainLed1, w.pcmLed2, w.gainLed2}) QVERIFY(!led->isLit());
        QCOMPARE(w.fftLenSpin->value(), 512);
        QCOMPARE(w.ampScaleSpin->value(), 30);
        QCOMPARE(w.sensitivitySpin->value(), -90);
        QCOMPARE(w.paletteSwitch->position(), 1);
        QVERIFY(w.pelagonFolder->text().endsWith('/'));

        // Start-up applies draw scale and scroll only.
        for (SpectrogramDisplay* s : {w.Spectrogram, w.SpectrogramWav}) {
            QVERIFY(s->drawScale() && s->scroll());
            QVERIFY(!s->accelerate());
        }
        for (OscilloscopeDisplay* o : {w.Oscope, w.OscopeWav}) {
            QVERIFY(o->drawScale() && o->scroll());
            QCOMPARE(o->mode(), 3);
        }
        QCOMPARE(w.Spectrum->mode(), 5);
        QCOMPARE(w.SpectrumWav->mode(), 5);

        // Nothing is opened or started at start-up.
        QVERIFY(rig.log.calls.isEmpty());
    }

    // Only Timer and portTimer run from start-up; the Mystery timers and SoundBoard wait to be
    // started.
    void timersAtStartUp_data() {
        QTest::addColumn<QString>("timer");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("active");
        QTest::newRow("Timer") << "Timer" << 1000 << true;
        QTest::newRow("portTimer") << "portTimer" << 100 << true;
        QTest::newRow("MysteryTimer1") << "MysteryTimer1" << 2500 << false;
        QTest::newRow("MysteryTimer2") << "MysteryTimer2" << 2500 << false;
        QTest::newRow("MysteryTimer3") << "MysteryTimer3" << 3000 << false;
        QTest::newRow("SoundBoard") << "SoundBoard" << 5000 << false;
    }

    void timersAtStartUp() {
        QFETCH(QString, timer);
        Rig rig;
        SoundBoardWindow& w = rig.window;
        // Maps each row name to its timer, so one body can check every timer.
        const std::map<QString, QTimer*> timers{{"Timer", &w.Timer},
                                                {"portTimer", &w.portTimer},
                                                {"MysteryTimer1", &w.MysteryTimer1},
                                                {"MysteryTimer2", &w.MysteryTimer2},
                                                {"MysteryTimer3", &w.MysteryTimer3},
                                                {"SoundBoard", &w.SoundBoard}};
        QTEST(timers.at(timer)->interval(), "interval");
        QTEST(timers.at(timer)->isActive(), "active");
    }

    // The expected rects fit a grid nine rows deep with columns 72 px apart and rows 48 px apart:
    // cmdS[17] is column 1, row 8 (x 744+72, y 8+384), and cmdS[29] is column 3, row 2 (x 744+216,
    // y 8+96).
    void categoryGridPlaces() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        QCOMPARE(w.cmdS[0]->geometry(), QRect(744, 8, 49, 41));
        QCOMPARE(w.cmdS[17]->geometry(), QRect(744 + 72, 8 + 48 * 8, 49, 41));
        QCOMPARE(w.cmdS[29]->geometry(), QRect(744 + 216, 8 + 96, 49, 41));
        QCOMPARE(w.chkS[29]->geometry(), QRect(792 + 216, 24 + 96, 17, 17));
        QCOMPARE(w.clearChk[2]->geometry(), QRect(784 + 144, 440, 33, 17));
        QCOMPARE(w.portVal->geometry(), QRect(992, 520, 33, 21));
        QCOMPARE(w.chkParPort->pos(), QPoint(992, 560));  // captions may widen a box
        QCOMPARE(w.cmdSoundBoard->geometry(), QRect(824, 512, 57, 41));
    }

    // The two views swap the panels: the file view puts the wave-file panel at the top and the
    // live panel at y 480, and the live view does the reverse, with a narrower wave-file panel.
    void views_data() {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QRect>("livePanel");
        QTest::addColumn<QRect>("wavPanel");
        QTest::newRow("file view") << false << QRect(0, 480, 889, 441) << QRect(0, 0, 1035, 470);
        QTest::newRow("live view") << true << QRect(0, 0, 889, 441) << QRect(0, 480, 900, 441);
    }

    void views() {
        QFETCH(bool, live);
        Rig rig;
        SoundBoardWindow& w = rig.window;
        // Clicking Start is enough to switch to the live view.
        if (live) w.btnStart->click();
        QTEST(w.soundBoardPanel->geometry(), "livePanel");
        QTEST(w.wavFilePanel->geometry(), "wavPanel");
    }

    // Stopping a capture leaves the live view in place; only a category click brings back the file
    // view.
    void viewsFollowStarts() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        w.btnStart->click();
        w.btnStop->click();
        QCOMPARE(w.soundBoardPanel->geometry().top(), 0);  // stays in the live view
        // Sets the root so that cmdS[0] has a sound to play.
        w.pelagonFolder->setText(root());
        w.cmdS[0]->click();
        QCOMPARE(w.soundBoardPanel->geometry().top(), 480);
        QCOMPARE(w.wavFilePanel->geometry().top(), 0);
    }

    // The live panel covers the first two columns of the grid and leaves the others visible;
    // in the file view the grid lies over the wave-file panel.
    void stacking_data() {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("buttonOnTop");
        QTest::newRow("file view, column 1") << false << 0 << true;
        QTest::newRow("file view, column 2") << false << 12 << true;
        QTest::newRow("live view, column 1") << true << 0 << false;
        QTest::newRow("live view, column 2") << true << 17 << false;
        QTest::newRow("live view, column 3") << true << 18 << true;
        QTest::newRow("live view, column 4") << true << 29 << true;
    }

    // childAt returns the topmost widget at a point, so it shows which of the button and the panel
    // is in front. A check box may be hit on one of its children, hence the isAncestorOf test. By
    // the nine-row grid, k 12 and 17 lie in column 2 and k 18 in column 3.
    void stacking() {
        QFETCH(bool, live);
        QFETCH(int, k);
        Rig rig;
        SoundBoardWindow& w = rig.window;
        live ? w.showLiveView() : w.showFileView();
        const QPoint centre = w.cmdS[k]->geometry().center();
        QWidget* top = w.childAt(centre);
        QVERIFY(top != nullptr);
        QTEST(top == w.cmdS[k], "buttonOnTop");
        const QWidget* box = w.childAt(w.chkS[k]->geometry().center());
        QTEST(box == w.chkS[k] || (box != nullptr && w.chkS[k]->isAncestorOf(box)), "buttonOnTop");
    }

    // The caption is the .txt file's base name, and "Dolphins.TXT" still gives "Dolphins", so the
    // extension is matched in any case.
    void captionsFollowTheRootText() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        w.pelagonFolder->setText(root());
        QCOMPARE(w.cmdS[0]->text(), QString("Whales"));
        QCOMPARE(w.cmdS[1]->text(), QString("Dolphins"));
        QCOMPARE(w.cmdS[19]->text(), QString());
        // Without the trailing separator no folder is found.
        w.pelagonFolder->setText(library_.path());
        QCOMPARE(w.cmdS[0]->text(), QString());
    }

    // A root that does not exist leaves every caption empty without failing.
    void missingLibraryStillStarts() {
        Rig rig;
        rig.window.pelagonFolder->setText("/nonexistent/library/");
        for (QPushButton* b : rig.window.cmdS) QCOMPARE(b->text(), QString());
    }

    // Emitting playbackEnded by hand stands in for the end of the sound and must give back Play
    // and clear busy.
    void controlsReachTheirHandlers() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        w.pelagonFolder->setText(root());

        w.cmdS[0]->click();
        QCOMPARE(rig.log.calls.last(), QString("wavOut.start"));
        QVERIFY(w.cmdStopFile->isEnabled());
        QCOMPARE(w.WAVfileName->text(), QString("song.wav"));

        emit rig.wavOut.playbackEnded();
        QVERIFY(w.cmdPlayFile->isEnabled());
        QVERIFY(!w.flags.busy);

        w.ctrlVolume->setValue(32768);
        QCOMPARE(rig.volumeStage.level(), 32768);

        // clearChk[1] clears the second column, boxes 9 through 17, and leaves box 18 in the third
        // column checked.
        w.clearChk[1]->click();
        QVERIFY(!w.chkS[9]->isChecked() && !w.chkS[17]->isChecked() && w.chkS[18]->isChecked());

        w.ckbScroll->setChecked(false);
        QCOMPARE(w.OscopeWav->mode(), 0);
        w.ckbEmbossed->setChecked(true);
        QVERIFY(w.SpectrogramWav->embossed());

        w.paletteSwitch->setPosition(4);
        QCOMPARE(w.SpectrogramWav->paletteIndex(), 4);

        // The wait maps to 500 ms per unit: the default 5 gives 2500 ms and 10 gives 5000 ms.
        w.ansWait->setValue(10);
        QCOMPARE(w.MysteryTimer1.interval(), 5000);
        QCOMPARE(w.MysteryTimer2.interval(), 5000);

        // An overflow lights both PCM LEDs; the next frame passed through the connector puts out
        // pcmLed1.
        emit w.Spectrogram->overflow();
        QVERIFY(w.pcmLed1->isLit() && w.pcmLed2->isLit());
        rig.Connector.pass();
        QVERIFY(!w.pcmLed1->isLit());
    }

    // Return starts a live capture from an empty focus or from the folder field, but on
    // cmdSelectFile it presses that button and runs the file dialog instead.
    void enterStartsALiveCaptureUnlessAButtonHasTheFocus() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // At first no command button has the focus.
        QVERIFY(qobject_cast<QPushButton*>(w.focusWidget()) == nullptr);
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        QVERIFY(rig.log.calls.contains("WaveIn.start"));
        QVERIFY(w.flags.busy);

        rig.log.calls.clear();
        w.pelagonFolder->setFocus();
        QTest::keyClick(w.pelagonFolder, Qt::Key_Return);
        QVERIFY(rig.log.calls.contains("WaveIn.start"));

        rig.log.calls.clear();
        w.cmdSelectFile->setFocus();
        QTest::keyClick(w.cmdSelectFile, Qt::Key_Return);
        QCOMPARE(rig.dialog.runs, 1);
        QVERIFY(!rig.log.calls.contains("WaveIn.start"));
    }

    // The random values make the Mystery game reach every folder. observe adds the window's state
    // to each logged call, so the single expected entry shows that, when WaveIn.close ran, Timer
    // was already stopped and the answer window still existed; the answer window is gone after
    // close.
    void shutDownOrder() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        w.pelagonFolder->setText(root());
        rig.random.setValues({0.0, 0.4, 0.8});  // reaches every folder whatever the listing order
        w.show();
        w.cmdMystery->click();
        QVERIFY(w.mystery().answerWindow() != nullptr);
        QVERIFY(w.mystery().answerWindow()->isVisible());
        // The expected entry shows that the log appends this text to the call's name.
        rig.log.observe = [&w] {
            return QString(" Timer=%1 answer=%2")
                .arg(w.Timer.isActive())
                .arg(w.mystery().answerWindow() != nullptr);
        };
        rig.log.calls.clear();
        QSignalSpy closed(&w, &SoundBoardWindow::closed);
        QVERIFY(w.close());
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.close Timer=0 answer=1"}));
        QVERIFY(w.mystery().answerWindow() == nullptr);
        QCOMPARE(closed.count(), 1);
    }

    // Closing with nothing started still closes the wave input, and that is the only call made.
    void shutDownWithoutAGame() {
        Rig rig;
        rig.window.show();
        QVERIFY(rig.window.close());
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.close"}));
    }
};

QTEST_MAIN(SoundBoardWindowTest)
#include "tst_sound_board_window.moc"
