/*
 * Tests SoundBoardWindow in its normal, non-kiosk form over FakeWindowDevices. It covers the state
 * and timers the window starts with, where its category grid, panels and controls sit, and which
 * of them lies on top in each view. It checks how category captions follow the root text and that
 * each control reaches the board or display it drives. It also covers Enter starting a live
 * capture, file selection and playback, and the close path that stops capture and ends a running
 * mystery game. Each test builds a fresh Rig, while the shared temporary library is filled once in
 * initTestCase and reached through root().
 */
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "board/board_model.h"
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
#include "support/window_fixture.h"

namespace {

// Opening for write creates the file empty; the file closes when the helper returns.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A control of the window, found by its name as the window names it.
template <typename T>
T* find(const QObject& window, const QString& name) {
    // qFatal ends the whole run instead of failing one check, since callers use the result
    // straight away.
    T* found = window.findChild<T*>(name);
    if (found == nullptr) qFatal("no control named %s", qPrintable(name));
    return found;
}

// The answer window while it exists.
QWidget* answerWindow() {
    // Searches the top-level widgets because the answer window has no parent; returns null once
    // that window has been deleted, which shutDownOrder checks after closing.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("MysteryAnswer")) return w;
    }
    return nullptr;
}

}  // namespace

class SoundBoardWindowTest : public QObject {
    Q_OBJECT

    struct Rig : FakeWindowDevices {
        // Built after the FakeWindowDevices base, so the base's components() is ready; the window
        // is also destroyed before the devices it was given.
        SoundBoardWindow window{components()};

        template <typename T = QWidget>
        T* at(const QString& name) const {
            return find<T>(window, name);
        }
        QPushButton* button(const QString& name) const { return at<QPushButton>(name); }
        QCheckBox* box(const QString& name) const { return at<QCheckBox>(name); }
        QPushButton* cmdS(int k) const { return button(QStringLiteral("cmdS%1").arg(k)); }
        QCheckBox* chkS(int k) const { return box(QStringLiteral("chkS%1").arg(k)); }
        QLineEdit* pelagonFolder() const { return at<QLineEdit>("pelagonFolder"); }
        QTimer* timer(const QString& name) const { return find<QTimer>(window, name); }
        // Read-only access; tests that must drive the board call window.board() directly.
        const BoardModel& board() { return window.board(); }
    };

    QTemporaryDir library_;

    QString root() const { return library_.path() + "/"; }

private slots:
    void initTestCase() {
        QVERIFY(library_.isValid());
        const QDir dir(library_.path());
        // Folder Switch_N belongs to button cmdS(N − 1). Switch_1 gives cmdS0 Whales and Switch_2
        // gives cmdS1 Dolphins from an upper-case .TXT. Switch_20 has only a sound, so cmdS19 has
        // no caption, and Switch_5 holds the long file name that cmdS4 plays.
        for (const char* folder : {"Switch_1", "Switch_2", "Switch_20", "Switch_5"})
            dir.mkdir(folder);
        touch(root() + "Switch_1/Whales.txt");
        touch(root() + "Switch_1/song.wav");
        touch(root() + "Switch_2/Dolphins.TXT");
        touch(root() + "Switch_20/clicks.wav");
        touch(root() + "Switch_5/Humpback Whale Song With A Long Moan.wav");
    }

    void startUpState() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        QCOMPARE(w.windowTitle(), QString("wavFile.Wave.FileName"));
        // The window has a fixed width of 1058, and its height stays between 400 and 479.
        QCOMPARE(w.width(), 1058);
        QVERIFY(w.height() < 480);
        QVERIFY(w.height() >= 400);
        // A fixed frame with only a close button, and no task-bar entry.
        QVERIFY(w.windowFlags().testFlag(Qt::Tool));
        QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        const BoardModel& f = rig.board();
        // The board starts idle: no frames counted, no overflow, no stop, capture or game, and no
        // category or sound named.
        QCOMPARE(f.lastFrames(), 0);
        QVERIFY(!f.overflowLit() && !f.userStopped() && !f.busy() && !f.liveTimed() &&
                !f.mysteryActive());
        QVERIFY(f.categoryName().isEmpty() && f.soundFileName().isEmpty());
        QCOMPARE(f.sampleRate(), 22050);
        // The live spectrogram starts with the board's own sample rate of 22050.
        QCOMPARE(rig.at<SpectrogramDisplay>("Spectrogram")->sampleRate(), 22050);

        QVERIFY(rig.button("cmdSelectFile")->isEnabled());
        QVERIFY(!rig.button("cmdPlayFile")->isEnabled());
        QVERIFY(!rig.button("cmdStopFile")->isEnabled());
        QVERIFY(!rig.button("cmdSoundBoard")->isEnabled());
        QVERIFY(!rig.box("chkLoop")->isChecked());
        QVERIFY(!rig.box("chkParPort")->isChecked());
        // The frames caption reads 00 before any frames tick has run.
        QCOMPARE(rig.at<NumberBox>("portVal")->value(), 0);
        QCOMPARE(rig.at<NumberBox>("ansWait")->value(), 5);
        QCOMPARE(rig.at<Wheel>("ctrlVolume")->value(), 16384);
        QCOMPARE(rig.box("ckbFrames")->text(), QString("00 frames/s"));
        QVERIFY(rig.box("ckbFrames")->isChecked());
        // All 30 category boxes start ticked, so every category takes part at first.
        for (int k = 0; k < 30; ++k) QVERIFY(rig.chkS(k)->isChecked());
        for (const char* led : {"pcmLed1", "gainLed1", "pcmLed2", "gainLed2"})
            QVERIFY(!rig.at<Led>(led)->isLit());
        // These spinner values match the FFT length of 512 and amplitude scale of 30 that both
        // spectrograms are checked for below.
        QCOMPARE(rig.at<LedSpinner>("fftLenSpin")->value(), 512);
        QCOMPARE(rig.at<LedSpinner>("ampScaleSpin")->value(), 30);
        QCOMPARE(rig.at<LedSpinner>("sensitivitySpin")->value(), -90);
        // The palette switch starts on position 1 of its 9.
        QCOMPARE(rig.at<MultiSwitch>("paletteSwitch")->position(), 1);
        QCOMPARE(rig.at<MultiSwitch>("paletteSwitch")->positionCount(), 9);
        // The root box starts with a trailing separator, which the folder lookup needs.
        QVERIFY(rig.pelagonFolder()->text().endsWith('/'));

        // Start-up applies draw scale and scroll only.
        for (const char* name : {"Spectrogram", "SpectrogramWav"}) {
            auto* s = rig.at<SpectrogramDisplay>(name);
            QVERIFY(s->option(DisplayOption::DrawScale) && s->option(DisplayOption::Scroll));
            QVERIFY(!s->option(DisplayOption::Accelerate));
            QCOMPARE(s->fftLength(), 512);
            QCOMPARE(s->amplitudeScale(), 30);
        }
        for (const char* name : {"Oscope", "OscopeWav"}) {
            auto* o = rig.at<OscilloscopeDisplay>(name);
            QVERIFY(o->option(DisplayOption::DrawScale) && o->option(DisplayOption::Scroll));
            QVERIFY(o->option(DisplayOption::Rolling));
        }
        QVERIFY(rig.at<SpectrumDisplay>("Spectrum")->option(DisplayOption::BarGaps));
        QVERIFY(rig.at<SpectrumDisplay>("SpectrumWav")->option(DisplayOption::BarGaps));

        // Nothing is opened or started at start-up.
        QVERIFY(rig.log.calls.isEmpty());
    }

    void timersAtStartUp_data() {
        QTest::addColumn<QString>("timer");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("active");
        // Only Timer and portTimer run from the start; the three game timers and SoundBoard wait
        // to be started.
        QTest::newRow("Timer") << "Timer" << 1000 << true;
        QTest::newRow("portTimer") << "portTimer" << 100 << true;
        // The 2500 ms of the first two game timers follows from the answer wait of 5:
        // controlsReachTheirHandlers sets a wait of 10 and gets 5000, so each unit is 500 ms.
        QTest::newRow("MysteryTimer1") << "MysteryTimer1" << 2500 << false;
        QTest::newRow("MysteryTimer2") << "MysteryTimer2" << 2500 << false;
        QTest::newRow("MysteryTimer3") << "MysteryTimer3" << 3000 << false;
        QTest::newRow("SoundBoard") << "SoundBoard" << 5000 << false;
    }

    void timersAtStartUp() {
        QFETCH(QString, timer);
        Rig rig;
        // QTEST compares each value against the column of the same name in the current data row.
        QTEST(rig.timer(timer)->interval(), "interval");
        QTEST(rig.timer(timer)->isActive(), "active");
    }

    void categoryGridPlaces() {
        Rig rig;
        // The grid runs from (744, 8), with columns 72 px apart and rows 48 px apart, nine buttons
        // to a column.
        QCOMPARE(rig.cmdS(0)->geometry(), QRect(744, 8, 49, 41));
        // k = 17 is the last button of the second column (9 to 17), row 8: (744 + 72, 8 + 384).
        QCOMPARE(rig.cmdS(17)->geometry(), QRect(744 + 72, 8 + 48 * 8, 49, 41));
        // k = 29 is in the fourth column (27 to 29), row 2.
        QCOMPARE(rig.cmdS(29)->geometry(), QRect(744 + 216, 8 + 96, 49, 41));
        QCOMPARE(rig.chkS(29)->geometry(), QRect(792 + 216, 24 + 96, 17, 17));
        // clearChk2 sits under the third column at x = 928, two column steps of 72 to the right of
        // where clearChk0 would be.
        QCOMPARE(rig.button("clearChk2")->geometry(), QRect(784 + 144, 440, 33, 17));
        QCOMPARE(rig.at("portVal")->geometry(), QRect(992, 520, 33, 21));
        QCOMPARE(rig.at("chkParPort")->pos(), QPoint(992, 560));  // captions may widen a box
        QCOMPARE(rig.at("cmdSoundBoard")->geometry(), QRect(824, 512, 57, 41));
    }

    void views_data() {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QRect>("livePanel");
        QTest::addColumn<QRect>("wavPanel");
        // The two panels swap places: the shown panel sits at top 0, and the other moves to 480,
        // which is below the window's height of less than 480 and so out of sight.
        QTest::newRow("file view") << false << QRect(0, 480, 889, 441) << QRect(0, 0, 1035, 470);
        QTest::newRow("live view") << true << QRect(0, 0, 889, 441) << QRect(0, 480, 900, 441);
    }

    void views() {
        QFETCH(bool, live);
        Rig rig;
        // btnStart switches to the live view.
        if (live) rig.button("btnStart")->click();
        QTEST(rig.at("soundBoardPanel")->geometry(), "livePanel");
        QTEST(rig.at("wavFilePanel")->geometry(), "wavPanel");
    }

    void viewsFollowStarts() {
        Rig rig;
        rig.button("btnStart")->click();
        rig.button("btnStop")->click();
        QCOMPARE(rig.at("soundBoardPanel")->geometry().top(), 0);  // stays in the live view
        rig.pelagonFolder()->setText(root());
        // A category play switches back to the file view.
        rig.cmdS(0)->click();
        QCOMPARE(rig.at("soundBoardPanel")->geometry().top(), 480);
        QCOMPARE(rig.at("wavFilePanel")->geometry().top(), 0);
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

    void stacking() {
        QFETCH(bool, live);
        QFETCH(int, k);
        Rig rig;
        SoundBoardWindow& w = rig.window;
        if (live) rig.button("btnStart")->click();
        // childAt returns whichever widget is topmost at the button's centre; in the live view,
        // the live panel or one of its children wins there in the first two columns.
        const QPoint centre = rig.cmdS(k)->geometry().center();
        QWidget* top = w.childAt(centre);
        QVERIFY(top != nullptr);
        QTEST(top == rig.cmdS(k), "buttonOnTop");
        const QWidget* box = w.childAt(rig.chkS(k)->geometry().center());
        // The checkbox may contain child widgets, so hitting a child of it counts as hitting the
        // box.
        QTEST(box == rig.chkS(k) || (box != nullptr && rig.chkS(k)->isAncestorOf(box)),
              "buttonOnTop");
    }

    void captionsFollowTheRootText() {
        Rig rig;
        rig.pelagonFolder()->setText(root());
        QCOMPARE(rig.cmdS(0)->text(), QString("Whales"));
        QCOMPARE(rig.cmdS(1)->text(), QString("Dolphins"));
        // Switch_20 has no label file, so button 19 gets no caption.
        QCOMPARE(rig.cmdS(19)->text(), QString());
        // Without the trailing separator no folder is found.
        rig.pelagonFolder()->setText(library_.path());
        QCOMPARE(rig.cmdS(0)->text(), QString());
        // The station's setting reaches the box as if typed.
        rig.window.setLibraryRoot(root());
        QCOMPARE(rig.pelagonFolder()->text(), root());
        QCOMPARE(rig.cmdS(1)->text(), QString("Dolphins"));
    }

    // A label saved in another encoding than the system's: its caption shows the bytes it
    // cannot decode as U+FFFD, never as the lone surrogates that carry them to the open.
    void aLabelInAnotherEncodingShowsWhatCanBeShown() {
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkdir("Switch_1"));
        // The name is built as raw bytes and created with open(2), so QFile's own name encoding
        // cannot change the bytes on disk.
        const QByteArray label = QFile::encodeName(other.path()) + "/Switch_1/Orca \xe9t\xe9.txt";
        const int fd = ::open(label.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        Rig rig;
        rig.window.setLibraryRoot(other.path() + "/");
        // Each of the two bytes the system encoding cannot decode becomes one replacement
        // character; the rest of the name follows the usual caption rule, without its .txt
        // extension.
        QCOMPARE(rig.cmdS(0)->text(), QString::fromUtf8("Orca \xef\xbf\xbdt\xef\xbf\xbd"));
    }

    void missingLibraryStillStarts() {
        Rig rig;
        // A root that does not exist leaves all 30 captions empty, and the window still builds.
        rig.pelagonFolder()->setText("/nonexistent/library/");
        for (int k = 0; k < 30; ++k) QCOMPARE(rig.cmdS(k)->text(), QString());
    }

    void hardwareTriggersFollowTheStationSetting() {
        Rig rig;
        // With the port returning a set byte and triggers switched on, one portTick reads the port
        // once and starts a playback.
        rig.port.setByte(8);
        rig.pelagonFolder()->setText(root());
        rig.window.setHardwareTriggersOn(true);
        QVERIFY(rig.box("chkParPort")->isChecked());
        rig.window.board().portTick();
        QCOMPARE(rig.port.reads(), 1);
        QCOMPARE(rig.log.calls.last(), QString("wavOut.start"));
        // Once triggers are off, a tick does not read the port at all, so the count stays at 1.
        rig.window.setHardwareTriggersOn(false);
        rig.window.board().portTick();
        QCOMPARE(rig.port.reads(), 1);
    }

    void controlsReachTheirHandlers() {
        Rig rig;
        rig.pelagonFolder()->setText(root());

        // cmdS0 plays Switch_1's song.wav, enables the stop button and shows the file's name.
        rig.cmdS(0)->click();
        QCOMPARE(rig.log.calls.last(), QString("wavOut.start"));
        QVERIFY(rig.button("cmdStopFile")->isEnabled());
        QCOMPARE(rig.at<QLineEdit>("WAVfileName")->text(), QString("song.wav"));

        // The end of playback enables play again and clears busy.
        emit rig.wavOut.playbackEnded();
        QVERIFY(rig.button("cmdPlayFile")->isEnabled());
        QVERIFY(!rig.board().busy());

        // The wheel's value goes straight through to the volume stage's level.
        rig.at<Wheel>("ctrlVolume")->setValue(32768);
        QCOMPARE(rig.volumeStage.level(), 32768);

        // clearChk1 unticks the second column, boxes 9 to 17, and leaves 18 onwards ticked.
        rig.button("clearChk1")->click();
        QVERIFY(!rig.chkS(9)->isChecked() && !rig.chkS(17)->isChecked() &&
                rig.chkS(18)->isChecked());

        rig.box("ckbScroll")->setChecked(false);
        QVERIFY(!rig.at<OscilloscopeDisplay>("OscopeWav")->option(DisplayOption::Rolling));
        rig.box("ckbEmbossed")->setChecked(true);
        QVERIFY(rig.at<SpectrogramDisplay>("SpectrogramWav")->option(DisplayOption::Embossed));
        rig.box("ckbAccel")->setChecked(true);
        QVERIFY(rig.at<OscilloscopeDisplay>("Oscope")->option(DisplayOption::Accelerate));
        rig.box("ckbLogAmp")->setChecked(true);
        QVERIFY(rig.at<SpectrogramDisplay>("Spectrogram")->option(DisplayOption::LogAmplitude));

        // Palette positions go to the spectrograms as an index.
        rig.at<MultiSwitch>("paletteSwitch")->setPosition(4);
        QCOMPARE(rig.at<SpectrogramDisplay>("SpectrogramWav")->paletteIndex(), 4);
        // Position 8, the last of the nine, selects the user palette.
        rig.at<MultiSwitch>("paletteSwitch")->setPosition(8);
        QVERIFY(rig.at<SpectrogramDisplay>("Spectrogram")->userPaletteActive());

        rig.at<LedSpinner>("sensitivitySpin")->setValue(-42);
        QCOMPARE(rig.at<SpectrogramDisplay>("SpectrogramWav")->sensitivity(), -42);
        // One up step takes the amplitude scale from 30 to 40, and the displays follow.
        emit rig.at<LedSpinner>("ampScaleSpin")->upClicked();
        QCOMPARE(rig.at<LedSpinner>("ampScaleSpin")->value(), 40);
        QCOMPARE(rig.at<SpectrogramDisplay>("SpectrogramWav")->amplitudeScale(), 40);

        // An answer wait of 10 gives both game timers 5000 ms, 500 ms per unit.
        rig.at<NumberBox>("ansWait")->setValue(10);
        QCOMPARE(rig.timer("MysteryTimer1")->interval(), 5000);
        QCOMPARE(rig.timer("MysteryTimer2")->interval(), 5000);

        // An overflow from the live spectrogram lights both pcm LEDs.
        emit rig.at<SpectrogramDisplay>("Spectrogram")->overflow();
        QVERIFY(rig.at<Led>("pcmLed1")->isLit() && rig.at<Led>("pcmLed2")->isLit());
        // A pass through the live connector puts pcmLed1 out again.
        rig.liveConnector.pass();
        QVERIFY(!rig.at<Led>("pcmLed1")->isLit());

        // With loop on, the end of playback rewinds the file to 0 and starts it again, and logs
        // nothing else.
        rig.box("chkLoop")->setChecked(true);
        rig.cmdS(0)->click();
        rig.log.calls.clear();
        emit rig.wavOut.playbackEnded();
        QCOMPARE(rig.log.calls,
                 QStringList({"wavFile.setPosition(0)", "wavOut.start"}));

        // While ckbFrames is unticked, a tick leaves the caption as it was.
        rig.box("ckbFrames")->setChecked(false);
        rig.liveConnector.counts = {25};
        rig.window.board().framesTick();
        QCOMPARE(rig.box("ckbFrames")->text(), QString("00 frames/s"));
        rig.box("ckbFrames")->setChecked(true);
        // Once the box is ticked, the count of 25 shows with two leading spaces.
        rig.window.board().framesTick();
        QCOMPARE(rig.box("ckbFrames")->text(), QString("  25 frames/s"));
    }

    // A value written to the FFT spinner is the value it shows: the displays' length stays
    // within its four digits.
    void fftSpinnerShowsTheDisplaysLength() {
        Rig rig;
        auto* spin = rig.at<LedSpinner>("fftLenSpin");
        // Six doublings from 512 would reach 32768, but the value stops at 8192 after four, the
        // largest that fits in four digits.
        for (int i = 0; i < 6; ++i) emit spin->upClicked();
        QCOMPARE(spin->value(), 8192);
        for (const char* name : {"Spectrogram", "SpectrogramWav"})
            QCOMPARE(rig.at<SpectrogramDisplay>(name)->fftLength(), 8192);
        for (const char* name : {"Oscope", "OscopeWav"})
            QCOMPARE(rig.at<OscilloscopeDisplay>(name)->fftLength(), 8192);
        // One step down halves the length to 4096, in the spinner and in the display alike.
        emit spin->downClicked();
        QCOMPARE(spin->value(), 4096);
        QCOMPARE(rig.at<SpectrogramDisplay>("Spectrogram")->fftLength(), 4096);
    }

    // A name longer than the box shows its start, as a box does once its text is set.
    void fileNameBoxShowsTheNamesStart() {
        Rig rig;
        rig.pelagonFolder()->setText(root());
        auto* box = rig.at<QLineEdit>("WAVfileName");
        box->setText(QString(40, 'x'));  // leaves the cursor at the end
        // cmdS4 plays Switch_5's long-named file; the box must scroll back to its start, with the
        // cursor at 0.
        rig.cmdS(4)->click();
        QCOMPARE(box->text(), QString("Humpback Whale Song With A Long Moan.wav"));
        QCOMPARE(box->cursorPosition(), 0);
    }

    void enterStartsALiveCaptureUnlessAButtonHasTheFocus() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // At first no command button has the focus.
        QVERIFY(qobject_cast<QPushButton*>(w.focusWidget()) == nullptr);
        // Enter on the focused non-button widget starts a live capture and makes the board busy.
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        QVERIFY(rig.log.calls.contains("WaveIn.start"));
        QVERIFY(rig.board().busy());

        rig.log.calls.clear();
        // The root text box passes Enter on as well, so it too starts a capture.
        rig.pelagonFolder()->setFocus();
        QTest::keyClick(rig.pelagonFolder(), Qt::Key_Return);
        QVERIFY(rig.log.calls.contains("WaveIn.start"));

        rig.log.calls.clear();
        // With a button focused, Enter presses that button: the file dialog runs once and no
        // capture starts.
        rig.button("cmdSelectFile")->setFocus();
        QTest::keyClick(rig.button("cmdSelectFile"), Qt::Key_Return);
        QCOMPARE(rig.dialog.runs, 1);
        QVERIFY(!rig.log.calls.contains("WaveIn.start"));
    }

    void selectFilePlaysTheChosenFile() {
        Rig rig;
        // An accepted dialog sets the chosen file and then starts playback, in that order and with
        // nothing else logged.
        rig.dialog.accept = true;
        rig.dialog.chosen = "/sounds/whale.wav";
        rig.button("cmdSelectFile")->click();
        QCOMPARE(rig.log.calls,
                 QStringList({"wavFile.setFileName(/sounds/whale.wav)", "wavOut.start"}));
        QVERIFY(rig.button("cmdStopFile")->isEnabled());
        rig.button("cmdStopFile")->click();
        QCOMPARE(rig.log.calls.last(), QString("wavOut.stop"));
        QVERIFY(rig.button("cmdPlayFile")->isEnabled());
        rig.button("cmdPlayFile")->click();
        QCOMPARE(rig.log.calls.last(), QString("wavOut.start"));
    }

    void shutDownOrder() {
        Rig rig;
        SoundBoardWindow& w = rig.window;
        rig.pelagonFolder()->setText(root());
        rig.random.setValues({0.0, 0.4, 0.8});  // reaches every folder whatever the listing order
        w.show();
        QVERIFY(answerWindow() == nullptr);
        rig.button("cmdMystery")->click();
        QVERIFY(answerWindow() != nullptr);
        QVERIFY(answerWindow()->isVisible());
        // observe is appended to each logged call and records the state at that moment.
        rig.log.observe = [&rig] {
            return QString(" Timer=%1 answer=%2")
                .arg(rig.timer("Timer")->isActive())
                .arg(answerWindow() != nullptr);
        };
        rig.log.calls.clear();
        QSignalSpy closed(&w, &SoundBoardWindow::closed);
        QVERIFY(w.close());
        // At the time of WaveIn.stop, Timer has already stopped while the answer window still
        // exists; the window is gone only after close returns, and closed fires once.
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.stop Timer=0 answer=1"}));
        QVERIFY(answerWindow() == nullptr);
        QCOMPARE(closed.count(), 1);
    }

    // Without a game, closing makes only the capture stop call.
    void shutDownWithoutAGame() {
        Rig rig;
        rig.window.show();
        QVERIFY(rig.window.close());
        QCOMPARE(rig.log.calls, QStringList({"WaveIn.stop"}));
    }
};

QTEST_MAIN(SoundBoardWindowTest)
#include "sound_board_window_test.moc"
