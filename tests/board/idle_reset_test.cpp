/*
 * Checks idle reset: once the set number of seconds pass with no input and nothing running, a
 * single idle reset tick puts back what a visitor changed. Each case pairs an action that changes
 * the board with a reader that turns the visible result into a string. The test reads that string,
 * makes the change, checks that the string moved, ticks, and checks that it came back. Station
 * supplies a started board with one category that has a sound and a sixty-second wait, held in the
 * single-shot timer the rig finds by the name idleResetTimer; the tests call idleResetTick
 * directly instead of waiting. Other cases check that running work holds the reset off, that input
 * restarts the wait, and that zero seconds turns it off.
 */
#include <QtTest>
#include <functional>

#include "support/board_fixture.h"

// Idle reset: after the station's seconds with no one at the board and nothing running, what a
// visitor changed comes back to what the board showed right after start.
class IdleResetTest : public QObject {
    Q_OBJECT

private slots:
    void whatAVisitorChangedComesBack_data();
    void whatAVisitorChangedComesBack();
    void waitsWhileSomethingRuns_data();
    void waitsWhileSomethingRuns();
    void inputStartsTheWaitAgain();
    void offByDefault();
};

namespace {

using Kind = DisplayView::Kind;
using Option = DisplayView::Option;

// The timer's interval is this value times 1000 ms, and the usage line reports it as idle_s=60.
constexpr int kSeconds = 60;

// Category 3 with one sound, started, idle reset on.
struct Station {
    // Idle reset is turned on after startUp, and a nonzero setIdleReset starts the wait.
    Station() {
        rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
        rig.board().startUp();
        rig.board().setIdleReset(kSeconds);
    }
    BoardModel& board() { return rig.board(); }
    BoardRig rig;
};

// One thing a visitor does, and what shows it.
struct Change {
    // make applies the change; shown turns what it affects into a string that must differ after
    // make and match its start value again after the reset.
    std::function<void(Station&)> make;
    std::function<QString(Station&)> shown;
};

QString text(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Plays category 3 to its end with Loop as it stands: whether the end started it again.
QString loops(Station& s) {
    // Clearing the log means only this play's calls are searched.
    s.rig.log.calls.clear();
    // Button 2 plays category 3.
    s.board().categoryClicked(2);
    s.rig.wavOut.end();
    // A rewind to position 0 after the end is taken as the sound starting again.
    const bool again = s.rig.log.calls.contains(QStringLiteral("wavFile.setPosition(0)"));
    // stopPlayback and a second end leave nothing playing, so reading this value does not itself
    // hold off the reset.
    s.board().stopPlayback();
    s.rig.wavOut.end();
    return text(again);
}

// Whether a mystery game draws category 3, the only one with a sound.
QString drawsCategory3(Station& s) {
    // A game can only be active if category 3 is still in play, so after the first column is
    // cleared this reader is expected to report off.
    s.board().mysteryFromButton();
    const bool playing = s.board().mysteryActive();
    // The game is run out and its output ended so the board is idle again, and the usage log is
    // emptied of the game's lines.
    s.rig.runMysteryToEnd();
    s.rig.wavOut.end();
    s.rig.usage.lines.clear();
    return text(playing);
}

Change changeOf(const QString& name) {
    // A root unlike the start root; the reader joins the board's root with the view's caption 2,
    // so both must come back.
    const QString other = QStringLiteral("/nowhere/");
    if (name == "library root")
        return {[other](Station& s) { s.board().libraryRootChanged(other); },
                [](Station& s) { return s.board().libraryRoot() + s.rig.view.captions[2]; }};
    // Loop is read through loops(), which must move from off to on and return to off after the
    // reset.
    if (name == "Loop") return {[](Station& s) { s.board().loopChanged(Qt::Checked); }, loops};
    if (name == "volume wheel")
        return {[](Station& s) { s.board().volumeChanged(1000); },
                [](Station& s) { return QString::number(s.rig.volumeStage.level()); }};
    // The reader joins the spinner, the live spectrogram's length and the settings' own fftLength,
    // so all three must be restored.
    if (name == "FFT length")
        return {[](Station& s) { s.board().displaySettings().fftUp(); },
                [](Station& s) {
                    return QStringLiteral("%1 %2 %3")
                        .arg(s.rig.view.fftShown)
                        .arg(s.rig.view.at(Kind::Spectrogram).fftLength)
                        .arg(s.board().displaySettings().fftLength());
                }};
    if (name == "amplitude scale")
        return {[](Station& s) { s.board().displaySettings().amplitudeUp(); },
                [](Station& s) {
                    return QStringLiteral("%1 %2")
                        .arg(s.rig.view.amplitudeShown)
                        .arg(s.rig.view.at(Kind::Spectrogram).amplitudeScale);
                }};
    if (name == "sensitivity")
        return {[](Station& s) { s.board().displaySettings().sensitivityChanged(-40); },
                [](Station& s) {
                    return QString::number(s.rig.view.at(Kind::Spectrogram).sensitivity);
                }};
    // One entry covers three palette changes; the reader takes the file chain's spectrogram index,
    // user flag and colour map, with -1 standing for no map.
    if (name == "palette" || name == "colour map" || name == "user palette")
        return {[name](Station& s) {
                    if (name == "palette") s.board().displaySettings().paletteChanged(4);
                    if (name == "colour map") s.board().displaySettings().colourMapChosen(2);
                    if (name == "user palette") s.board().displaySettings().paletteChanged(8);
                },
                [](Station& s) {
                    const FakeView::Shown& d =
                        s.rig.view.at(Kind::Spectrogram, DisplayView::Chain::File);
                    return QStringLiteral("%1 %2 %3")
                        .arg(d.paletteIndex)
                        .arg(text(d.userPalette))
                        .arg(d.colourMap.value_or(-1));
                }};
    // The reader joins the three live spectrogram options, so whichever one was checked shows as a
    // change.
    if (name == "Embossed" || name == "Accelerate" || name == "LogAmplitude")
        return {
            [name](Station& s) {
                DisplaySettings& d = s.board().displaySettings();
                if (name == "Embossed") d.embossedClicked(Qt::Checked);
                if (name == "Accelerate") d.accelerateClicked(Qt::Checked);
                if (name == "LogAmplitude") d.logAmplitudeClicked(Qt::Checked);
            },
            [](Station& s) {
                const auto on = [&s](Option o) {
                    return text(s.rig.view.option(Kind::Spectrogram, DisplayView::Chain::Live, o));
                };
                return on(Option::Embossed) + on(Option::Accelerate) + on(Option::LogAmplitude);
            }};
    // Both boxes are turned off; the reader takes the spectrogram's scroll, the spectrum's bar
    // gaps and the scope's draw scale.
    if (name == "Scroll and DrawScale off")
        return {
            [](Station& s) {
                s.board().displaySettings().scrollClicked(Qt::Unchecked);
                s.board().displaySettings().drawScaleClicked(Qt::Unchecked);
            },
            [](Station& s) {
                const FakeView& v = s.rig.view;
                return text(v.option(Kind::Spectrogram, DisplayView::Chain::Live, Option::Scroll)) +
                       text(v.option(Kind::Spectrum, DisplayView::Chain::File, Option::BarGaps)) +
                       text(v.option(Kind::Oscilloscope, DisplayView::Chain::Live,
                                     Option::DrawScale));
            }};
    // Starting and stopping a capture must leave the live view flag or busy state changed, which
    // the reset must undo.
    if (name == "live view")
        return {[](Station& s) {
                    s.board().liveStart();
                    s.board().liveStop();
                },
                [](Station& s) { return text(s.rig.view.liveView) + text(s.board().busy()); }};
    if (name == "answer wait")
        return {
            // Answer wait 9 is read back as MysteryTimer1's interval.
            [](Station& s) { s.board().answerWaitChanged(9); },
            [](Station& s) { return QString::number(s.rig.timer("MysteryTimer1").interval()); }};
    // Clearing column 0 removes box 2, category 3's box, so drawsCategory3 must report a different
    // result until the reset.
    if (name == "selection boxes cleared")
        return {[](Station& s) { s.board().clearClicked(0); }, drawsCategory3};
    // A sound played to its end leaves its name in the view, the Play state and the file's name,
    // all of which the reset must put back.
    if (name == "a sound played to its end")
        return {[](Station& s) {
                    s.board().categoryClicked(2);
                    s.rig.wavOut.end();
                },
                [](Station& s) {
                    return s.rig.view.fileName + text(s.rig.view.playEnabled) +
                           s.rig.wavFile.fileName();
                }};
    if (name == "a mystery game played")
        return {[](Station& s) {
                    // A finished game leaves the answer loaded and visible, and the board's answer
                    // flag set.
                    s.board().mysteryFromButton();
                    s.rig.runMysteryToEnd();
                    s.rig.wavOut.end();
                },
                [](Station& s) {
                    return text(s.rig.view.answerLoaded) + text(s.rig.view.answerVisible) +
                           text(s.board().answerLoaded());
                }};
    if (name == "an overflow lit")
        return {[](Station& s) {
                    // An overflow during a live capture lights LEDs 0 and 2 and the board's
                    // overflow flag.
                    s.board().liveStart();
                    s.board().overflow();
                    s.board().liveStop();
                },
                [](Station& s) {
                    return text(s.rig.view.leds[0]) + text(s.rig.view.leds[2]) +
                           text(s.board().overflowLit());
                }};
    // An unknown name gives an empty Change, whose empty make fails QVERIFY(c.make).
    return {};
}

}  // namespace

void IdleResetTest::whatAVisitorChangedComesBack_data() {
    QTest::addColumn<QString>("change");
    // Each row name is also the key changeOf looks up, so both lists must match in spelling.
    for (const char* change :
         {"library root", "Loop", "volume wheel", "FFT length", "amplitude scale", "sensitivity",
          "palette", "colour map", "user palette", "Embossed", "Accelerate", "LogAmplitude",
          "Scroll and DrawScale off", "live view", "answer wait", "selection boxes cleared",
          "a sound played to its end", "a mystery game played", "an overflow lit"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void IdleResetTest::whatAVisitorChangedComesBack() {
    QFETCH(QString, change);
    Station s;
    const Change c = changeOf(change);
    QVERIFY(c.make);
    const QString atStart = c.shown(s);
    c.make(s);
    // On failure the message prints the string that did not change.
    QVERIFY2(c.shown(s) != atStart, qPrintable(c.shown(s)));
    // Emptying the usage log and zeroing restores here makes the checks below count only what the
    // tick does.
    s.rig.usage.lines.clear();
    s.rig.view.restores = 0;

    QVERIFY(s.rig.timer("idleResetTimer").isActive());
    // Called directly in place of the timer firing.
    s.board().idleResetTick();
    // The tick restores exactly once, clears the displays once, turns live view off and writes a
    // single usage line naming the wait in seconds.
    QCOMPARE(s.rig.view.restores, 1);
    QCOMPARE(s.rig.view.displayClears, 1);
    QVERIFY(!s.rig.view.liveView);
    QCOMPARE(s.rig.usage.lines, QList<QByteArray>{"idle-reset idle_s=60"});
    // Nothing more to undo until someone comes.
    QVERIFY(!s.rig.timer("idleResetTimer").isActive());
    QCOMPARE(c.shown(s), atStart);
}

void IdleResetTest::waitsWhileSomethingRuns_data() {
    QTest::addColumn<QString>("running");
    QTest::newRow("a sound") << "sound";
    QTest::newRow("a looping sound") << "loop";
    QTest::newRow("a mystery game") << "game";
    QTest::newRow("a live capture") << "capture";
    QTest::newRow("a timed live capture") << "timed";
}

void IdleResetTest::waitsWhileSomethingRuns() {
    QFETCH(QString, running);
    Station s;
    BoardModel& board = s.board();
    if (running == "loop") board.loopChanged(Qt::Checked);
    // Button 2 starts category 3's sound; for the loop row Loop is checked first, so the end below
    // starts the sound again.
    if (running == "sound" || running == "loop") board.categoryClicked(2);
    if (running == "game") board.mysteryFromButton();
    if (running == "capture") board.liveStart();
    if (running == "timed") board.timedLiveStart();
    if (running == "loop") s.rig.wavOut.end();  // starts again

    // With something running the tick restores nothing and leaves the wait running.
    board.idleResetTick();
    QCOMPARE(s.rig.view.restores, 0);
    QVERIFY(s.rig.timer("idleResetTimer").isActive());

    // Loop is stopped before the end, or the end would start the sound again.
    if (running == "loop") board.stopPlayback();
    if (running == "sound" || running == "loop") s.rig.wavOut.end();
    if (running == "game") {
        s.rig.runMysteryToEnd();
        s.rig.wavOut.end();
    }
    if (running == "capture") board.liveStop();
    if (running == "timed") board.timedLiveEnd();
    // Stopping the timer by hand lets the next tick stand for the wait running out.
    s.rig.timer("idleResetTimer").stop();
    board.idleResetTick();  // the wait had started again at the end; here it runs out
    QCOMPARE(s.rig.view.restores, 1);
}

void IdleResetTest::inputStartsTheWaitAgain() {
    Station s;
    QTimer& wait = s.rig.timer("idleResetTimer");
    // Sixty seconds is 60000 ms in a single-shot timer, so it fires once per wait.
    QCOMPARE(wait.interval(), kSeconds * 1000);
    QVERIFY(wait.isSingleShot());
    wait.stop();
    // Input restarts a stopped wait.
    s.board().userActivity();
    QVERIFY(wait.isActive());

    // A push button held on any source counts, with the port check box on.
    wait.stop();
    // Input on the port counts only with the port check box on; polling and ticking with no button
    // held must leave the wait stopped.
    s.board().portCheckChanged(Qt::Checked);
    s.rig.portSwitches.poll();
    s.board().portTick();
    QVERIFY(!wait.isActive());  // nothing held
    // Once the port reads 9 * 8 the next tick counts as input and restarts the wait.
    s.rig.port.setByte(9 * 8);
    s.board().portTick();
    QVERIFY(wait.isActive());
}

void IdleResetTest::offByDefault() {
    BoardRig rig;
    rig.board().startUp();
    // Without setIdleReset the wait is zero seconds and the timer stays stopped, even on input.
    QCOMPARE(rig.board().idleResetSeconds(), 0);
    QVERIFY(!rig.timer("idleResetTimer").isActive());
    rig.board().userActivity();
    QVERIFY(!rig.timer("idleResetTimer").isActive());
    rig.board().loopChanged(Qt::Checked);
    // A change followed by a tick restores nothing and logs no usage line.
    rig.board().idleResetTick();
    QCOMPARE(rig.view.restores, 0);
    QCOMPARE(rig.usage.lines, QList<QByteArray>{});
    // Turned off again.
    rig.board().setIdleReset(30);
    QVERIFY(rig.timer("idleResetTimer").isActive());
    // Setting zero stops a running wait.
    rig.board().setIdleReset(0);
    QVERIFY(!rig.timer("idleResetTimer").isActive());
}

QTEST_GUILESS_MAIN(IdleResetTest)
#include "idle_reset_test.moc"
