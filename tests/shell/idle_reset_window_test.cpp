/*
 * Builds the full sound board window over FakeWindowDevices with a temporary library of two
 * category folders. It records a screenshot and a snapshot of each of the six analysis displays,
 * then drives many controls in turn: file playback, loop, volume, display settings, a live capture
 * with a held display, a whole mystery game, and typing in the root box. It first checks that the
 * window and every display have changed. It then calls the board's idleResetTick directly rather
 * than waiting, and requires the window and each display to match their start pictures pixel for
 * pixel.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "board/board_model.h"
#include "platform/controls/multi_switch.h"
#include "platform/controls/number_box.h"
#include "platform/controls/wheel.h"
#include "platform/displays/analysis_display.h"
#include "shell/sound_board_window.h"
#include "support/test_signals.h"
#include "support/window_fixture.h"

// Idle reset on the real window: after a visitor has been through every panel, the window
// looks exactly as it did right after start.
class IdleResetWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir library_;
    // The trailing separator is part of the root: the category lookup finds no folders without it,
    // and the libraryRoot check after the reset compares against exactly this string.
    QString root() const { return library_.path() + "/"; }

private slots:
    // Two category folders, each with a .txt label and a .wav sound, so cmdS0 has a caption and a
    // file to play; every file is created empty.
    void initTestCase() {
        QVERIFY(library_.isValid());
        const QDir dir(library_.path());
        for (const char* folder : {"Switch_1", "Switch_2"}) QVERIFY(dir.mkdir(folder));
        for (const char* file : {"Switch_1/Whales.txt", "Switch_1/song.wav",
                                 "Switch_2/Dolphins.txt", "Switch_2/click.wav"}) {
            // Opening for write creates the empty file, and f closes it when it leaves scope at
            // the end of each loop pass.
            QFile f(root() + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    void aVisitorsChangesAreGoneAfterTheReset() {
        FakeWindowDevices devices;
        SoundBoardWindow::Components components = devices.components();
        components.libraryRoot = root();
        components.idleResetSeconds = 90;
        SoundBoardWindow window(components);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The reference picture is taken only after the window is exposed, so this grab and the
        // later ones both show a painted window.
        const QImage atStart = window.grab().toImage();
        const QStringList displayNames{"Spectrogram",    "Oscope",    "Spectrum",
                                       "SpectrogramWav", "OscopeWav", "SpectrumWav"};
        // The live panel is hidden in the file view, so its displays are compared one by one.
        const auto snapshots = [&window, &displayNames] {
            QList<QImage> pictures;
            for (const QString& name : displayNames)
                pictures << window.findChild<AnalysisDisplay*>(name)->snapshot();
            return pictures;
        };
        const QList<QImage> displaysAtStart = snapshots();
        // Aborts the whole run with qFatal instead of failing one check, because every caller uses
        // the widget at once.
        const auto at = [&window](const char* name) {
            QWidget* found = window.findChild<QWidget*>(QString::fromLatin1(name));
            if (found == nullptr) qFatal("no control named %s", name);
            return found;
        };
        const auto click = [&at](const char* name) { QTest::mouseClick(at(name), Qt::LeftButton); };
        // What the display pump hands a chain while a sound plays or a capture runs.
        const auto draw = [&window](std::initializer_list<const char*> names, int rate) {
            // One generated signal, built at the rate of the chain it feeds, is pumped into each
            // named display so that all three displays of that chain change.
            const std::vector<float> sound = chirpWithClicks(rate, 1.0, 150.0, 5000.0, 1.0);
            for (const char* name : names) {
                auto* display = window.findChild<AnalysisDisplay*>(QString::fromLatin1(name));
                if (display == nullptr) qFatal("no display named %s", name);
                pump(*display, sound, rate);
            }
        };

        // A visitor plays, turns, ticks and types.
        click("cmdS0");
        draw({"SpectrogramWav", "OscopeWav", "SpectrumWav"}, 16000);
        // Ends the first playback while chkLoop is still unticked, so that this end does not
        // restart the sound.
        devices.wavOut.end();
        click("chkLoop");
        qobject_cast<Wheel*>(at("ctrlVolume"))->setValue(1000);
        // FFT length and amplitude scale are stepped through the board's display settings rather
        // than through their spinners.
        window.board().displaySettings().fftUp();
        window.board().displaySettings().amplitudeUp();
        click("ckbEmbossed");
        click("ckbScroll");
        qobject_cast<MultiSwitch*>(at("paletteSwitch"))->setPosition(4);
        qobject_cast<NumberBox*>(at("ansWait"))->setValue(9);
        click("btnStart");
        draw({"Spectrogram", "Oscope", "Spectrum"}, 11025);
        // A click on the live oscilloscope leaves the spectrogram held, which the next check
        // confirms; the display comparison after the reset therefore includes a display that had
        // been held.
        click("Oscope");
        QVERIFY(qobject_cast<AnalysisDisplay*>(at("Spectrogram"))->isHeld());
        click("btnStop");
        click("cmdMystery");
        QVERIFY(window.board().mysteryActive());
        // The game's three timers are fired by hand in order, walking the game to its end without
        // waiting for their intervals.
        window.board().mysteryTimer1();
        window.board().mysteryTimer2();
        window.board().mysteryTimer3();
        // Loop is on: the visitor stops the sound.
        devices.wavOut.end();
        // The stop button ends the looping play, and the second end() that follows must not
        // restart it, as filePlaying confirms.
        click("cmdStopFile");
        devices.wavOut.end();
        QVERIFY(!window.board().filePlaying());
        click("clearChk0");
        // One typed character changes the root text; after the reset, libraryRoot must again equal
        // root().
        QTest::keyClicks(at("pelagonFolder"), QStringLiteral("x"));
        // Guards against a test that passes trivially: both the window and each display must
        // differ from start before the reset runs.
        QVERIFY(window.grab().toImage() != atStart);
        const QList<QImage> displaysUsed = snapshots();
        for (qsizetype i = 0; i < displayNames.size(); ++i)
            QVERIFY2(displaysUsed[i] != displaysAtStart[i], qPrintable(displayNames[i]));

        // A single tick performs the whole reset.
        window.board().idleResetTick();
        // The volume stage goes back to 16384, the wheel's start value, after having been set to
        // 1000.
        QCOMPARE(devices.volumeStage.level(), 16384);
        QCOMPARE(window.board().libraryRoot(), root());
        // The answer window may still exist after the reset, but it must not be visible.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("MysteryAnswer") || !w->isVisible());
        const QImage afterReset = window.grab().toImage();
        // On a mismatch, both pictures are saved to the temp folder before the check below fails,
        // so the difference can be inspected.
        if (afterReset != atStart) {
            atStart.save(QDir::temp().filePath("idle-reset-start.png"));
            afterReset.save(QDir::temp().filePath("idle-reset-after.png"));
        }
        QVERIFY(afterReset == atStart);
        const QList<QImage> displaysAfterReset = snapshots();
        for (qsizetype i = 0; i < displayNames.size(); ++i)
            QVERIFY2(displaysAfterReset[i] == displaysAtStart[i], qPrintable(displayNames[i]));
    }
};

QTEST_MAIN(IdleResetWindowTest)
#include "idle_reset_window_test.moc"
