/*
 * Drives a BoardModel through its timed mystery game and checks what the answer window, the wave
 * devices and the random source see at each step. Each test builds a BoardRig, adds sound
 * categories, starts a game from the button or the port, then calls the timer slots by hand
 * instead of waiting. Timer 1 fires at half the wait and says time is almost up, timer 2 fires at
 * the full wait and reveals the category and file, and timer 3 fires three seconds later, hides
 * the window and releases busy. The rig's call log, with an observe hook that adds state to each
 * entry, shows the order in which devices and the view are touched.
 */
#include <QtTest>

#include "support/board_fixture.h"

// The timed guessing game and what it tells the answer window.
class MysteryGameTest : public QObject {
    Q_OBJECT

private slots:
    void buttonStartStepsInOrder();
    void portStartNeitherReseedsNorStops();
    void timeline_data();
    void timeline();
    void soundShorterThanGameKeepsPortIgnored();
    void soundLongerThanGameReleasesPort();
    void mysteryPressedDuringGame_data();
    void mysteryPressedDuringGame();
    void answerWindowClosedByUser();
    void revealShowsWhatTheDrawYielded_data();
    void revealShowsWhatTheDrawYielded();
    void waitOfZeroOrLessStillRunsWholeGame_data();
    void waitOfZeroOrLessStillRunsWholeGame();
    void waitChangeDuringGame();
    void drawYieldingNothingStartsNothing_data();
    void drawYieldingNothingStartsNothing();
    void unloadAnswer_data();
    void unloadAnswer();
};

namespace {

// The opening for the default wait of 5 seconds; other waits put their own number in the same
// sentence.
const QString kOpening5 = QStringLiteral("You have 5 Seconds!  What sound is this?");

// Asking and "almost up" keep the answer's names hidden; only the reveal shows them.
bool fieldsHidden(const FakeView& view) {
    return !view.answerNamesShown;
}

}  // namespace

// The observe hook records the game flag, timer 1 and the answer window as they stand at each
// call. The first comparison shows that the reseed, both random draws, the file name, the stop of
// the old playback and the new start all come before any part of the game is set up.
void MysteryGameTest::buttonStartStepsInOrder() {
    BoardRig rig;
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    // This is what makes the button path log a wavOut.stop; without a playing file the stop would
    // have nothing to cut.
    rig.board().startPlayback();  // an earlier file still plays
    rig.log.calls.clear();
    rig.log.observe = [&rig] {
        return QString(" game=%1 timer1=%2 answer=%3")
            .arg(rig.board().mysteryActive())
            .arg(rig.timer("MysteryTimer1").isActive())
            .arg(rig.view.answerLoaded);
    };
    QVERIFY(!rig.view.answerLoaded);

    rig.board().mysteryFromButton();

    // Category 3 holds only this file, so the draw can yield nothing else.
    const QString path = rig.soundPath(3, QStringLiteral("moan.wav"));
    // Nothing of the game is set up before the old file stops and the new one starts.
    QCOMPARE(
        rig.log.devices(),
        QStringList({"random.reseedFromClock game=0 timer1=0 answer=0",
                     "random.next game=0 timer1=0 answer=0", "random.next game=0 timer1=0 answer=0",
                     "wavFile.setFileName(" + path + ") game=0 timer1=0 answer=0",
                     "wavOut.stop game=0 timer1=0 answer=0",
                     "wavOut.start game=0 timer1=0 answer=0"}));
    // The window is loaded after the text is set, with the game and timer already on, and before
    // the names are hidden and the window shown.
    QCOMPARE(rig.log.calls.mid(rig.log.calls.size() - 3),
             QStringList({"view.setAnswerText(" + kOpening5 + ") game=1 timer1=1 answer=0",
                          "view.setAnswerNamesShown(0) game=1 timer1=1 answer=1",
                          "view.showAnswer game=1 timer1=1 answer=1"}));
    QVERIFY(rig.board().mysteryActive());
    QVERIFY(rig.board().busy());
    QVERIFY(rig.timer("MysteryTimer1").isActive());
    QVERIFY(!rig.timer("MysteryTimer2").isActive());
    QVERIFY(!rig.timer("MysteryTimer3").isActive());
    QCOMPARE(rig.view.answerText, kOpening5);
    QVERIFY(fieldsHidden(rig.view));
    QVERIFY(rig.view.answerVisible);
    // The file panel's name stays empty while the board keeps the drawn name for the reveal.
    QCOMPARE(rig.view.fileName, QString());
    QCOMPARE(rig.board().soundFileName(), QStringLiteral("moan.wav"));
}

// Unlike the button, the port path logs no reseed and no wavOut.stop, so the new sound is started
// over the old one.
void MysteryGameTest::portStartNeitherReseedsNorStops() {
    BoardRig rig;
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    rig.board().startPlayback();  // a sound that outlasted an earlier game
    rig.log.calls.clear();

    rig.board().mysteryFromPort();

    QCOMPARE(rig.log.devices(), QStringList({"random.next", "random.next",
                                             "wavFile.setFileName(" +
                                                 rig.soundPath(3, QStringLiteral("moan.wav")) + ")",
                                             "wavOut.start"}));
    QVERIFY(rig.board().mysteryActive());
    QVERIFY(rig.timer("MysteryTimer1").isActive());
    QCOMPARE(rig.view.answerText, kOpening5);
    QVERIFY(fieldsHidden(rig.view));
    QVERIFY(rig.view.answerVisible);
}

// halfWait is the wait in seconds times 500 ms, so 5 gives 2500 and 10 gives 5000; timers 1 and 2
// each run that long, which puts the reveal at the full wait.
void MysteryGameTest::timeline_data() {
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("halfWait");
    QTest::addColumn<QString>("opening");

    const QString opening10 = QStringLiteral("You have 10 Seconds!  What sound is this?");
    QTest::newRow("button, wait 5") << true << 5 << 2500 << kOpening5;
    QTest::newRow("button, wait 10") << true << 10 << 5000 << opening10;
    QTest::newRow("port, wait 5") << false << 5 << 2500 << kOpening5;
    QTest::newRow("port, wait 10") << false << 10 << 5000 << opening10;
}

void MysteryGameTest::timeline() {
    QFETCH(bool, fromButton);
    QFETCH(int, wait);
    QFETCH(int, halfWait);
    QFETCH(QString, opening);

    BoardRig rig;
    BoardModel& game = rig.board();
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    // These defaults hold before any wait change: 2500 matches a wait of 5, and timer 3 keeps 3000
    // whatever the wait.
    QCOMPARE(rig.timer("MysteryTimer1").interval(), 2500);
    QCOMPARE(rig.timer("MysteryTimer3").interval(), 3000);
    // Only timers 1 and 2 follow the wait; timer 3 is still checked at 3000 after the reveal.
    game.answerWaitChanged(wait);
    QCOMPARE(rig.timer("MysteryTimer1").interval(), halfWait);
    QCOMPARE(rig.timer("MysteryTimer2").interval(), halfWait);

    fromButton ? game.mysteryFromButton() : game.mysteryFromPort();

    // 0: asking
    QCOMPARE(rig.view.answerText, opening);
    QVERIFY(rig.timer("MysteryTimer1").isActive());
    QVERIFY(fieldsHidden(rig.view));

    // W / 2: almost up
    game.mysteryTimer1();
    QCOMPARE(rig.view.answerText, QStringLiteral("Time is almost up!"));
    QVERIFY(!rig.timer("MysteryTimer1").isActive());
    QVERIFY(rig.timer("MysteryTimer2").isActive());
    QCOMPARE(rig.timer("MysteryTimer2").interval(), halfWait);
    QVERIFY(fieldsHidden(rig.view));
    QVERIFY(game.busy() && game.mysteryActive());

    // W: revealed
    game.mysteryTimer2();
    QCOMPARE(rig.view.answerText, QStringLiteral("Here is the answer."));
    QVERIFY(rig.view.answerNamesShown);
    QCOMPARE(rig.view.answerCategory, QStringLiteral("Whales"));
    QCOMPARE(rig.view.answerFileName, QStringLiteral("moan.wav"));
    QVERIFY(!rig.timer("MysteryTimer2").isActive());
    QVERIFY(rig.timer("MysteryTimer3").isActive());
    QCOMPARE(rig.timer("MysteryTimer3").interval(), 3000);
    QVERIFY(game.busy() && game.mysteryActive());
    QVERIFY(rig.view.answerVisible);

    // W + 3 s: hidden, not destroyed
    game.mysteryTimer3();
    // Timer 3 hides the window but keeps it loaded, and a single load across the whole game shows
    // it was created once.
    QVERIFY(!rig.anyMysteryTimerActive());
    QVERIFY(!rig.view.answerVisible);
    QVERIFY(rig.view.answerLoaded);
    QCOMPARE(rig.view.answerLoads, 1);
    QVERIFY(!game.busy());
    QVERIFY(!game.mysteryActive());
    // Only the button reseeds the random source; the port game draws on from its current state.
    QCOMPARE(rig.random.reseeds(), fromButton ? 1 : 0);
}

void MysteryGameTest::soundShorterThanGameKeepsPortIgnored() {
    BoardRig rig;
    BoardModel& game = rig.board();
    game.portCheckChanged(Qt::Checked);
    rig.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
    // The port value reads as the byte divided by 8, so 8 gives value 1 and 15 * 8 gives 15.
    rig.port.setByte(8);  // switch 1 held closed
    const auto starts = [&rig] { return rig.log.calls.count("wavOut.start"); };

    game.mysteryFromButton();
    // The sound is already over, so the stop button is off, yet busy stays set because the game
    // still runs; port ticks during the game start nothing, and the start count stays 1.
    rig.wavOut.end();  // the sound is over before the first warning

    QVERIFY(!rig.view.stopEnabled);
    QVERIFY(game.busy());
    game.portTick();
    game.mysteryTimer1();
    game.portTick();
    game.mysteryTimer2();
    game.portTick();
    QCOMPARE(starts(), 1);
    QCOMPARE(rig.view.portValue, 1);

    // Timer 3 releases busy, so the next tick, with switch 1 still closed, starts category 1's
    // sound and sets busy again.
    game.mysteryTimer3();
    QVERIFY(!game.busy());
    game.portTick();
    QCOMPARE(starts(), 2);
    QVERIFY(game.busy());

    // After the game an ordinary sound releases the port at its end again.
    rig.wavOut.end();
    QVERIFY(!game.busy());
}

// The game ends while its sound still plays. Busy is released all the same, so the port is open
// again even though the stop button is still enabled.
void MysteryGameTest::soundLongerThanGameReleasesPort() {
    BoardRig rig;
    BoardModel& game = rig.board();
    game.portCheckChanged(Qt::Checked);
    rig.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});

    game.mysteryFromButton();
    rig.runMysteryToEnd();

    QVERIFY(!game.busy());
    QVERIFY(!game.mysteryActive());
    QVERIFY(rig.view.stopEnabled);  // the mystery sound still plays

    // Port value 15 now starts a new game over the playing sound, without stopping it.
    rig.port.setByte(15 * 8);
    game.portTick();
    QCOMPARE(rig.log.calls.count("wavOut.start"), 2);
    QCOMPARE(rig.log.calls.count("wavOut.stop"), 0);
    QVERIFY(game.mysteryActive());
    QVERIFY(rig.timer("MysteryTimer1").isActive());
    QVERIFY(rig.view.answerVisible);
    QCOMPARE(rig.view.answerText, kOpening5);
}

// stepsTaken counts the timer steps that ran before the second press: 0 while asking, 1 while
// almost up and 2 while revealed.
void MysteryGameTest::mysteryPressedDuringGame_data() {
    QTest::addColumn<int>("stepsTaken");
    QTest::newRow("while asking") << 0;
    QTest::newRow("while almost up") << 1;
    QTest::newRow("while revealed") << 2;
}

void MysteryGameTest::mysteryPressedDuringGame() {
    QFETCH(int, stepsTaken);

    BoardRig rig;
    BoardModel& game = rig.board();
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    rig.addCategory(5, QStringLiteral("Dolphins"), {QStringLiteral("click.wav")});
    rig.random.setValues({0.0, 0.0, 0.75, 0.75});  // reaches both subfolders whatever their order
    // With box 4 off, only category 3 can be drawn for the first game; swapping the boxes later
    // leaves only category 5 for the second.
    game.selectionBoxChanged(4, Qt::Unchecked);
    game.mysteryFromButton();
    if (stepsTaken >= 1) game.mysteryTimer1();
    if (stepsTaken >= 2) game.mysteryTimer2();
    const bool timer2Was = rig.timer("MysteryTimer2").isActive();
    const bool timer3Was = rig.timer("MysteryTimer3").isActive();
    // A running timer keeps its count when enabled again: the same timer id, not a restart.
    const int timer1Id = rig.timer("MysteryTimer1").timerId();

    game.selectionBoxChanged(2, Qt::Unchecked);
    game.selectionBoxChanged(4, Qt::Checked);
    game.mysteryFromButton();

    // There is one reseed per button press. There is one stop, because the second press cuts the
    // first mystery sound, and there are two starts, one per game.
    QCOMPARE(rig.random.reseeds(), 2);
    QCOMPARE(rig.log.calls.count("wavOut.stop"), 1);
    QCOMPARE(rig.log.calls.count("wavOut.start"), 2);
    QCOMPARE(rig.wavFile.lastSet, rig.soundPath(5, QStringLiteral("click.wav")));
    QVERIFY(rig.timer("MysteryTimer1").isActive());
    // While asking, timer 1 keeps its id, so it runs on with the first game's count. In later
    // steps it is started for the new game, and the step that was pending stays pending.
    if (stepsTaken == 0) QCOMPARE(rig.timer("MysteryTimer1").timerId(), timer1Id);
    QCOMPARE(rig.timer("MysteryTimer2").isActive(), timer2Was);  // an earlier step takes its turn
    QCOMPARE(rig.timer("MysteryTimer3").isActive(), timer3Was);
    QCOMPARE(rig.view.answerText, kOpening5);
    QVERIFY(fieldsHidden(rig.view));
    QVERIFY(rig.view.answerVisible);

    // The chain runs out; whatever was pending fires, and the reveal shows the second sound.
    for (int guard = 0; rig.anyMysteryTimerActive() && guard < 10; ++guard) {
        if (rig.timer("MysteryTimer3").isActive()) {
            game.mysteryTimer3();
        } else if (rig.timer("MysteryTimer2").isActive()) {
            game.mysteryTimer2();
            QCOMPARE(rig.view.answerCategory, QStringLiteral("Dolphins"));
            QCOMPARE(rig.view.answerFileName, QStringLiteral("click.wav"));
        } else {
            game.mysteryTimer1();
        }
    }
    QVERIFY(!rig.anyMysteryTimerActive());
    QVERIFY(!game.busy());
    QVERIFY(!game.mysteryActive());
    QVERIFY(!rig.view.answerVisible);
}

// The user closes the window after the first warning; the chain must run on without it.
void MysteryGameTest::answerWindowClosedByUser() {
    BoardRig rig;
    BoardModel& game = rig.board();
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    game.mysteryFromButton();
    game.mysteryTimer1();

    rig.view.closeAnswer();

    QVERIFY(rig.timer("MysteryTimer2").isActive());
    game.mysteryTimer2();
    // The reveal still fills the answer fields while the window is closed.
    QVERIFY(!rig.view.answerVisible);  // the reveal happens unseen
    QCOMPARE(rig.view.answerFileName, QStringLiteral("moan.wav"));
    game.mysteryTimer3();
    QVERIFY(!game.busy());
    QVERIFY(!game.mysteryActive());

    game.mysteryFromButton();
    // A single load across both games shows that closing hides the window rather than destroying
    // it, and the next game shows the same window again.
    QCOMPARE(rig.view.answerLoads, 1);
    QVERIFY(rig.view.answerVisible);
    QCOMPARE(rig.view.answerText, kOpening5);
    QVERIFY(fieldsHidden(rig.view));
}

// In both rows the board's current category ends up as Dolphins, from a click during or before the
// game. The reveal must still show the drawn category's label, which is empty in the second row.
void MysteryGameTest::revealShowsWhatTheDrawYielded_data() {
    QTest::addColumn<QString>("mysteryLabel");
    QTest::addColumn<bool>("clickBeforeGame");
    QTest::addColumn<bool>("clickDuringGame");

    QTest::newRow("category click during the game") << "Whales" << false << true;
    QTest::newRow("label left by an earlier scan") << "" << true << false;
}

void MysteryGameTest::revealShowsWhatTheDrawYielded() {
    QFETCH(QString, mysteryLabel);
    QFETCH(bool, clickBeforeGame);
    QFETCH(bool, clickDuringGame);

    BoardRig rig;
    BoardModel& game = rig.board();
    rig.addCategory(3, mysteryLabel, {QStringLiteral("moan.wav")});
    rig.addCategory(5, QStringLiteral("Dolphins"), {QStringLiteral("click.wav")});
    rig.random.setValues({0.0, 0.0, 0.75, 0.75});
    game.selectionBoxChanged(4, Qt::Unchecked);  // only Switch_3 can be the mystery

    if (clickBeforeGame) game.categoryClicked(4);
    game.mysteryFromButton();
    game.mysteryTimer1();
    if (clickDuringGame) {
        game.categoryClicked(4);
        // The click cut the mystery sound and plays its own; the game carries on.
        QCOMPARE(rig.wavFile.lastSet, rig.soundPath(5, QStringLiteral("click.wav")));
        QVERIFY(rig.timer("MysteryTimer2").isActive());
        QVERIFY(rig.view.answerVisible);
    }
    // The board's category name follows the click, yet the reveal below shows the drawn category,
    // so the reveal does not read this name.
    QCOMPARE(game.categoryName(), QStringLiteral("Dolphins"));
    game.mysteryTimer2();

    QCOMPARE(rig.view.answerCategory, mysteryLabel);
    QCOMPARE(rig.view.answerFileName, QStringLiteral("moan.wav"));
}

// The half wait is clamped: 0 and -3 both give 0 ms. 5,000,000 s times 500 is 2,500,000,000 ms,
// which exceeds int, so it gives int's maximum.
void MysteryGameTest::waitOfZeroOrLessStillRunsWholeGame_data() {
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("halfWait");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("huge") << 5'000'000 << std::numeric_limits<int>::max();
}

void MysteryGameTest::waitOfZeroOrLessStillRunsWholeGame() {
    QFETCH(int, wait);
    QFETCH(int, halfWait);

    BoardRig rig;
    BoardModel& game = rig.board();
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    game.answerWaitChanged(wait);
    QCOMPARE(rig.timer("MysteryTimer1").interval(), halfWait);
    QCOMPARE(rig.timer("MysteryTimer2").interval(), halfWait);

    game.mysteryFromButton();
    // The opening repeats the wait as given, even 0 or -3.
    QCOMPARE(rig.view.answerText,
             QStringLiteral("You have %1 Seconds!  What sound is this?").arg(wait));
    QVERIFY(rig.timer("MysteryTimer1").isActive());
    game.mysteryTimer1();
    QVERIFY(rig.timer("MysteryTimer2").isActive());
    game.mysteryTimer2();
    QCOMPARE(rig.view.answerText, QStringLiteral("Here is the answer."));
    QVERIFY(rig.timer("MysteryTimer3").isActive());
    QCOMPARE(rig.timer("MysteryTimer3").interval(), 3000);
    game.mysteryTimer3();

    QVERIFY(!rig.anyMysteryTimerActive());
    QVERIFY(!game.busy());
    QVERIFY(!game.mysteryActive());
}

// A wait change mid-game sets both intervals to 4000 ms but leaves timer 1 running, timers 2 and 3
// idle and the 5-second opening in place.
void MysteryGameTest::waitChangeDuringGame() {
    BoardRig rig;
    BoardModel& game = rig.board();
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    game.mysteryFromButton();

    game.answerWaitChanged(8);

    QCOMPARE(rig.timer("MysteryTimer1").interval(), 4000);
    QCOMPARE(rig.timer("MysteryTimer2").interval(), 4000);
    QVERIFY(rig.timer("MysteryTimer1").isActive());
    QVERIFY(!rig.timer("MysteryTimer2").isActive());
    QVERIFY(!rig.timer("MysteryTimer3").isActive());
    QCOMPARE(rig.view.answerText, kOpening5);
}

// "unchecked" has a category with every box off, "empty" has no category, "silent" has a category
// without files, and "unplayable" has a file that is drawn but reads back empty.
void MysteryGameTest::drawYieldingNothingStartsNothing_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("fromButton");

    QTest::newRow("no box checked, button") << "unchecked" << true;
    QTest::newRow("no box checked, port") << "unchecked" << false;
    QTest::newRow("no category folder") << "empty" << true;
    QTest::newRow("only categories without sound") << "silent" << true;
    QTest::newRow("file reads back empty") << "unplayable" << true;
}

void MysteryGameTest::drawYieldingNothingStartsNothing() {
    QFETCH(QString, library);
    QFETCH(bool, fromButton);

    BoardRig rig;
    BoardModel& game = rig.board();
    if (library == QLatin1String("silent")) {
        rig.addCategory(3, QStringLiteral("Quiet"), {});
    } else if (library != QLatin1String("empty")) {
        rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    }
    if (library == QLatin1String("unchecked")) {
        // Unchecking boxes 0 to 29 covers box 2, which belongs to subfolder 3.
        for (int k = 0; k < 30; ++k) game.selectionBoxChanged(k, Qt::Unchecked);
    }
    if (library == QLatin1String("unplayable")) {
        rig.wavFile.unplayable << rig.soundPath(3, QStringLiteral("moan.wav"));
    }
    rig.board().startPlayback();  // a file plays and must go on playing
    rig.log.calls.clear();

    fromButton ? game.mysteryFromButton() : game.mysteryFromPort();

    // No wavOut call is logged, so the playing file is neither stopped nor restarted.
    QCOMPARE(rig.log.only({"wavOut."}), QStringList());
    // Only a drawn path reaches the wave file; an empty draw leaves the playing file loaded.
    QCOMPARE(rig.wavFile.sets, library == QLatin1String("unplayable") ? 1 : 0);
    // The file still plays, and no game, timer or answer window is created.
    QVERIFY(rig.view.stopEnabled);
    QVERIFY(game.filePlaying());
    QVERIFY(!game.mysteryActive());
    QVERIFY(!rig.anyMysteryTimerActive());
    QVERIFY(!rig.view.answerLoaded);
    QVERIFY(!game.answerLoaded());
    // The port stays shut out by the playing file, and only by it.
    rig.wavOut.end();
    QVERIFY(!game.busy());
}

// The column is the number of timer steps run before shut-down: 0 shows the window mid-game and 3
// runs the game to its end.
void MysteryGameTest::unloadAnswer_data() {
    QTest::addColumn<int>("stepsBeforeUnload");  // -1: no game yet
    QTest::newRow("never created") << -1;
    QTest::newRow("shown") << 0;
    QTest::newRow("hidden after a game") << 3;
}

void MysteryGameTest::unloadAnswer() {
    QFETCH(int, stepsBeforeUnload);

    BoardRig rig;
    BoardModel& game = rig.board();
    rig.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    if (stepsBeforeUnload >= 0) game.mysteryFromButton();
    if (stepsBeforeUnload >= 3) rig.runMysteryToEnd();
    QCOMPARE(rig.view.answerLoaded, stepsBeforeUnload >= 0);

    // shutDown destroys the answer window if one was loaded; a board that never loaded one records
    // no unload.
    game.shutDown();

    QVERIFY(!rig.view.answerLoaded);
    QVERIFY(!game.answerLoaded());
    QCOMPARE(rig.view.answerUnloads, stepsBeforeUnload >= 0 ? 1 : 0);
    game.shutDown();  // a second shut-down call finds nothing to destroy
    QCOMPARE(rig.view.answerUnloads, stepsBeforeUnload >= 0 ? 1 : 0);

    // A timer step still pending finds no window, tells it nothing and still ends the game.
    rig.log.calls.clear();
    rig.runMysteryToEnd();
    QCOMPARE(rig.log.only({"view."}), QStringList());
    // The window is not recreated by the steps that run after shut-down.
    QVERIFY(!rig.view.answerLoaded);
    QVERIFY(!game.busy());
    QVERIFY(!game.mysteryActive());
}

QTEST_MAIN(MysteryGameTest)
#include "mystery_game_test.moc"
