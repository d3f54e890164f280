/*
 * Tests the mystery game through MysteryRoom and the board's recording doubles. A start from the
 * button or the port draws a sound, loads and plays it and shows the answer window asking; timer 1
 * warns that time is almost up, timer 2 reveals the category label and file name, and timer 3
 * hides the window and clears busy and mysteryActive. Timer steps are taken by calling onTimer1,
 * onTimer2 and onTimer3 directly, and the tests cover step order, how the wait box sets the
 * timers, the port poll around a game, restarts, a user closing the window, empty draws and
 * unloading.
 */
#include <QPointer>
#include <QtTest>

#include "mystery/mystery_room.h"
#include "support/fake_port.h"
#include "triggers/category_buttons.h"
#include "triggers/port_poll.h"

class TestMysteryGame : public QObject {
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

// The opening text at the start-up wait of 5; the number in it follows the wait box, as the
// timeline and zero-wait tests show.
const QString kOpening5 = QStringLiteral("You have 5 Seconds!  What sound is this?");

// The port poll wired to this game, as the window wires it.
struct PortWiring {
    // Builds a port poll over a fake port whose start callback begins a game through
    // startFromPort, as the window wires it; its last callback does nothing, and the port box is
    // checked as a user would check it.
    explicit PortWiring(MysteryRoom& r)
        : poll(
              chkParPort, portVal, port, r.board.flags, *r.board.library, r.board.wavFile,
              r.board.playback.startFn(), [&r] { r.game.startFromPort(); }, [] {}) {
        chkParPort.setChecked(true);
    }
    QCheckBox chkParPort;
    NumberBox portVal;
    FakePort port;
    // Declared last because members are built in declaration order and the poll's constructor
    // takes references to the box, the number box and the port above it.
    PortPoll poll;
};

}  // namespace

void TestMysteryGame::buttonStartStepsInOrder() {
    MysteryRoom r;
    Board& b = r.board;
    b.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    b.cmdStopFile.setEnabled(true);  // an earlier file still plays
    QString nameAtStop;
    bool stateTouchedBeforeStop = true;
    bool stateTouchedBeforeStart = true;
    // Both hooks run just before the playback double stops or starts; each records whether the
    // game had already set mysteryActive, started timer 1 or created its window, and the stop hook
    // also notes which file was loaded at that moment.
    b.playback.beforeStop = [&] {
        nameAtStop = b.wavFile.lastSet();
        stateTouchedBeforeStop =
            b.flags.mysteryActive || r.MysteryTimer1.isActive() || r.game.answerWindow() != nullptr;
    };
    b.playback.beforeStart = [&] {
        stateTouchedBeforeStart =
            b.flags.mysteryActive || r.MysteryTimer1.isActive() || r.game.answerWindow() != nullptr;
    };
    // The window is created by the first game, not with the game object.
    QVERIFY(r.game.answerWindow() == nullptr);

    r.game.startFromButton();

    // One reseed, two draws, setting and reading back the file, then stopping the earlier sound
    // and starting the new one; the stop comes only after the new file is set.
    QCOMPARE(b.steps(), (QStringList{"reseed", "draw", "draw", "set", "read", "stop", "start"}));
    // The stop happens with the mystery sound's path already loaded.
    QCOMPARE(nameAtStop, b.soundPath(3, QStringLiteral("moan.wav")));
    // Both playback calls come before any game state is set, which the hooks above prove.
    QVERIFY(!stateTouchedBeforeStop);
    QVERIFY(!stateTouchedBeforeStart);
    QVERIFY(b.flags.mysteryActive);
    QVERIFY(b.flags.busy);
    QVERIFY(r.MysteryTimer1.isActive());
    QVERIFY(!r.MysteryTimer2.isActive());
    QVERIFY(!r.MysteryTimer3.isActive());
    MysteryAnswer* window = r.game.answerWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(r.text(), kOpening5);
    QVERIFY(r.fieldsHidden());
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    // The board's file name label stays empty, so the answer is not given away during the game.
    QCOMPARE(b.WAVfileName.text(), QString());
}

void TestMysteryGame::portStartNeitherReseedsNorStops() {
    MysteryRoom r;
    Board& b = r.board;
    b.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    b.cmdStopFile.setEnabled(true);  // a sound that outlasted an earlier game

    r.game.startFromPort();

    // A port start neither reseeds nor stops, even with cmdStopFile enabled by an earlier sound.
    QCOMPARE(b.steps(), (QStringList{"draw", "draw", "set", "read", "start"}));
    QCOMPARE(b.playback.stops, 0);
    QVERIFY(b.flags.mysteryActive);
    QVERIFY(r.MysteryTimer1.isActive());
    QCOMPARE(r.text(), kOpening5);
    QVERIFY(r.fieldsHidden());
    QVERIFY(r.game.answerWindow()->isVisible());
}

void TestMysteryGame::timeline_data() {
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("halfWait");
    QTest::addColumn<QString>("opening");

    const QString opening10 = QStringLiteral("You have 10 Seconds!  What sound is this?");
    // halfWait is wait times 1000 ms halved: 5 gives 2500 and 10 gives 5000; the start-up
    // intervals set by MysteryRoom are already the 5-second values.
    QTest::newRow("button, wait 5") << true << 5 << 2500 << kOpening5;
    QTest::newRow("button, wait 10") << true << 10 << 5000 << opening10;
    QTest::newRow("port, wait 5") << false << 5 << 2500 << kOpening5;
    QTest::newRow("port, wait 10") << false << 10 << 5000 << opening10;
}

void TestMysteryGame::timeline() {
    QFETCH(bool, fromButton);
    QFETCH(int, wait);
    QFETCH(int, halfWait);
    QFETCH(QString, opening);

    MysteryRoom r;
    Board& b = r.board;
    b.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    // setWait sets the box and calls onAnswerWaitChanged, which sets timers 1 and 2 before the
    // game starts.
    r.setWait(wait);
    QCOMPARE(r.MysteryTimer1.interval(), halfWait);
    QCOMPARE(r.MysteryTimer2.interval(), halfWait);

    // Both kinds of start must follow the same timeline; only the reseed count differs at the end.
    fromButton ? r.game.startFromButton() : r.game.startFromPort();
    MysteryAnswer* window = r.game.answerWindow();

    // 0: asking
    QCOMPARE(r.text(), opening);
    QVERIFY(r.MysteryTimer1.isActive());
    QVERIFY(r.fieldsHidden());

    // W / 2: almost up
    r.game.onTimer1();
    QCOMPARE(r.text(), QStringLiteral("Time is almost up!"));
    // Each step stops its own timer and starts the next, so exactly one timer runs at a time.
    QVERIFY(!r.MysteryTimer1.isActive());
    QVERIFY(r.MysteryTimer2.isActive());
    QCOMPARE(r.MysteryTimer2.interval(), halfWait);
    QVERIFY(r.fieldsHidden());
    QVERIFY(b.flags.busy && b.flags.mysteryActive);

    // W: revealed
    r.game.onTimer2();
    QCOMPARE(r.text(), QStringLiteral("Here is the answer."));
    QVERIFY(r.fieldsShown());
    QCOMPARE(window->folderNm->text(), QStringLiteral("Whales"));
    QCOMPARE(window->fileNm->text(), QStringLiteral("moan.wav"));
    QVERIFY(!r.MysteryTimer2.isActive());
    QVERIFY(r.MysteryTimer3.isActive());
    // Timer 3 keeps its 3000 ms start-up interval; the wait box does not touch it.
    QCOMPARE(r.MysteryTimer3.interval(), 3000);
    QVERIFY(b.flags.busy && b.flags.mysteryActive);
    QVERIFY(window->isVisible());

    // W + 3 s: hidden, not destroyed
    r.game.onTimer3();
    QVERIFY(!r.anyTimerActive());
    QVERIFY(!window->isVisible());
    // Timer 3 hides the window but the game keeps the same object, so the next game reuses it.
    QCOMPARE(r.game.answerWindow(), window);
    QVERIFY(!b.flags.busy);
    QVERIFY(!b.flags.mysteryActive);
    // Only the button start reseeds, so a button game leaves one reseed and a port game none.
    QCOMPARE(b.random.reseeds(), fromButton ? 1 : 0);
}

void TestMysteryGame::soundShorterThanGameKeepsPortIgnored() {
    MysteryRoom r;
    Board& b = r.board;
    PortWiring port(r);
    b.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
    // Byte 8 reads as port value 1, as the check of portVal after the ticks shows.
    port.port.setByte(8);  // switch 1 held closed

    r.game.startFromButton();
    b.playback.end();  // the sound is over before the first warning

    // The sound's end disables the stop button, but busy stays set because the game is still
    // running.
    QVERIFY(!b.cmdStopFile.isEnabled());
    QVERIFY(b.flags.busy);
    // Ticks during the game start nothing: starts stays 1 although the poll still reads value 1.
    port.poll.onTick();
    r.game.onTimer1();
    port.poll.onTick();
    r.game.onTimer2();
    port.poll.onTick();
    QCOMPARE(b.playback.starts, 1);
    QCOMPARE(port.portVal.value(), 1);

    r.game.onTimer3();
    QVERIFY(!b.flags.busy);
    // Once timer 3 has cleared busy, the next tick with the switch still held plays category 1's
    // sound.
    port.poll.onTick();
    QCOMPARE(b.playback.starts, 2);
    QVERIFY(b.flags.busy);

    // After the game an ordinary sound releases the port at its end again.
    b.playback.end();
    QVERIFY(!b.flags.busy);
}

void TestMysteryGame::soundLongerThanGameReleasesPort() {
    MysteryRoom r;
    Board& b = r.board;
    PortWiring port(r);
    b.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});

    r.game.startFromButton();
    r.runToEnd();

    // The game's end clears busy and mysteryActive even while its sound is still playing.
    QVERIFY(!b.flags.busy);
    QVERIFY(!b.flags.mysteryActive);
    QVERIFY(b.cmdStopFile.isEnabled());  // the mystery sound still plays

    // Port value 15 now starts a new game over the playing sound, without stopping it.
    port.port.setByte(15 * 8);
    port.poll.onTick();
    // The second game's sound started with no stop of the first.
    QCOMPARE(b.playback.starts, 2);
    QCOMPARE(b.playback.stops, 0);
    QVERIFY(b.flags.mysteryActive);
    QVERIFY(r.MysteryTimer1.isActive());
    QVERIFY(r.game.answerWindow()->isVisible());
    QCOMPARE(r.text(), kOpening5);
}

void TestMysteryGame::mysteryPressedDuringGame_data() {
    QTest::addColumn<int>("stepsTaken");
    QTest::newRow("while asking") << 0;
    QTest::newRow("while almost up") << 1;
    QTest::newRow("while revealed") << 2;
}

void TestMysteryGame::mysteryPressedDuringGame() {
    QFETCH(int, stepsTaken);

    MysteryRoom r;
    Board& b = r.board;
    b.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    b.addCategory(5, QStringLiteral("Dolphins"), {QStringLiteral("click.wav")});
    // Two random values per draw, as the two draws each start makes show; zeros and 0.75s cover
    // either subfolder order.
    b.random.setValues({0.0, 0.0, 0.75, 0.75});  // reaches both subfolders whatever their order
    // box(k) belongs to category k + 1, as the expected paths show: unchecking box 4 leaves only
    // category 3 for the first game.
    b.box(4).setChecked(false);
    r.game.startFromButton();
    if (stepsTaken >= 1) r.game.onTimer1();
    if (stepsTaken >= 2) r.game.onTimer2();
    const bool timer2Was = r.MysteryTimer2.isActive();
    const bool timer3Was = r.MysteryTimer3.isActive();
    // A running timer keeps its count when enabled again: the same timer id, not a restart.
    const int timer1Id = r.MysteryTimer1.timerId();

    // Swaps the checked boxes so the second press can only draw category 5.
    b.box(2).setChecked(false);
    b.box(4).setChecked(true);
    r.game.startFromButton();

    // The second press reseeds again, stops the first game's sound once and starts the second.
    QCOMPARE(b.random.reseeds(), 2);
    QCOMPARE(b.playback.stops, 1);
    QCOMPARE(b.playback.starts, 2);
    QCOMPARE(b.wavFile.lastSet(), b.soundPath(5, QStringLiteral("click.wav")));
    QVERIFY(r.MysteryTimer1.isActive());
    // Only while asking is timer 1 still running to compare ids; in later steps it had stopped and
    // the second press starts it anew.
    if (stepsTaken == 0) QCOMPARE(r.MysteryTimer1.timerId(), timer1Id);
    QCOMPARE(r.MysteryTimer2.isActive(), timer2Was);  // an earlier step still takes its turn
    QCOMPARE(r.MysteryTimer3.isActive(), timer3Was);
    QCOMPARE(r.text(), kOpening5);
    QVERIFY(r.fieldsHidden());
    QVERIFY(r.game.answerWindow()->isVisible());

    // The chain runs out; whatever was pending fires, and the reveal shows the second sound.
    for (int guard = 0; r.anyTimerActive() && guard < 10; ++guard) {
        if (r.MysteryTimer3.isActive()) {
            r.game.onTimer3();
        } else if (r.MysteryTimer2.isActive()) {
            r.game.onTimer2();
            // Whichever step reaches the reveal, it shows the second draw, not the first.
            QCOMPARE(r.game.answerWindow()->folderNm->text(), QStringLiteral("Dolphins"));
            QCOMPARE(r.game.answerWindow()->fileNm->text(), QStringLiteral("click.wav"));
        } else {
            r.game.onTimer1();
        }
    }
    QVERIFY(!r.anyTimerActive());
    QVERIFY(!b.flags.busy);
    QVERIFY(!b.flags.mysteryActive);
    QVERIFY(!r.game.answerWindow()->isVisible());
}

void TestMysteryGame::answerWindowClosedByUser() {
    MysteryRoom r;
    Board& b = r.board;
    b.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    r.game.startFromButton();
    r.game.onTimer1();
    // A QPointer turns null if the window is destroyed, so the checks below prove closing only hid
    // it.
    QPointer<MysteryAnswer> window = r.game.answerWindow();

    QVERIFY(window->close());

    QVERIFY(window);
    QVERIFY(!window->isVisible());
    // Closing the window does not stop the game: timer 2 still runs.
    QVERIFY(r.MysteryTimer2.isActive());
    r.game.onTimer2();
    QVERIFY(!window->isVisible());  // the reveal happens unseen
    QCOMPARE(window->fileNm->text(), QStringLiteral("moan.wav"));
    r.game.onTimer3();
    QVERIFY(!b.flags.busy);
    QVERIFY(!b.flags.mysteryActive);

    r.game.startFromButton();
    // The next game reuses the same object and shows it again in its asking state.
    QCOMPARE(r.game.answerWindow(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(r.text(), kOpening5);
    QVERIFY(r.fieldsHidden());
}

void TestMysteryGame::revealShowsWhatTheDrawYielded_data() {
    QTest::addColumn<QString>("mysteryLabel");
    QTest::addColumn<bool>("clickBeforeGame");
    QTest::addColumn<bool>("clickDuringGame");

    // Each row gives the drawn category 3's label and when the Dolphins button is clicked; the
    // second row's label is empty.
    QTest::newRow("category click during the game") << "Whales" << false << true;
    QTest::newRow("label left by an earlier scan") << "" << true << false;
}

void TestMysteryGame::revealShowsWhatTheDrawYielded() {
    QFETCH(QString, mysteryLabel);
    QFETCH(bool, clickBeforeGame);
    QFETCH(bool, clickDuringGame);

    MysteryRoom r;
    Board& b = r.board;
    CategoryButtons buttons(*b.library, b.wavFile, b.cmdStopFile, b.chkS, b.playback.startFn(),
                            b.playback.stopFn());
    b.addCategory(3, mysteryLabel, {QStringLiteral("moan.wav")});
    b.addCategory(5, QStringLiteral("Dolphins"), {QStringLiteral("click.wav")});
    b.random.setValues({0.0, 0.0, 0.75, 0.75});
    b.box(4).setChecked(false);  // only Switch_3 can be the mystery

    // A click before the game leaves categoryName set to Dolphins.
    if (clickBeforeGame) buttons.onCategoryClicked(4);
    r.game.startFromButton();
    r.game.onTimer1();
    if (clickDuringGame) {
        buttons.onCategoryClicked(4);
        // The click cut the mystery sound and plays its own; the game carries on.
        QCOMPARE(b.wavFile.lastSet(), b.soundPath(5, QStringLiteral("click.wav")));
        QVERIFY(r.MysteryTimer2.isActive());
        QVERIFY(r.game.answerWindow()->isVisible());
    }
    // In both rows categoryName ends as Dolphins, yet the reveal below must show the drawn
    // category's own label.
    QCOMPARE(b.flags.categoryName, QStringLiteral("Dolphins"));
    r.game.onTimer2();

    QCOMPARE(r.game.answerWindow()->folderNm->text(), mysteryLabel);
    QCOMPARE(r.game.answerWindow()->fileNm->text(), QStringLiteral("moan.wav"));
}

void TestMysteryGame::waitOfZeroOrLessStillRunsWholeGame_data() {
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("halfWait");
    // halfWait per row: 0 gives 0; -3 gives 0, so negatives are clamped; 5,000,000 s is 2.5e9 ms
    // halved, still above the int maximum of 2147483647, so it is clamped to that.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("huge") << 5'000'000 << std::numeric_limits<int>::max();
}

void TestMysteryGame::waitOfZeroOrLessStillRunsWholeGame() {
    QFETCH(int, wait);
    QFETCH(int, halfWait);

    MysteryRoom r;
    Board& b = r.board;
    b.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    // Widens the box so it accepts these waits instead of limiting them to 0 through 10.
    r.ansWait.setRange(-10, 10'000'000);
    r.setWait(wait);
    QCOMPARE(r.MysteryTimer1.interval(), halfWait);
    QCOMPARE(r.MysteryTimer2.interval(), halfWait);

    r.game.startFromButton();
    // The opening text shows the wait as entered, including -3.
    QCOMPARE(r.text(), QStringLiteral("You have %1 Seconds!  What sound is this?").arg(wait));
    QVERIFY(r.MysteryTimer1.isActive());
    r.game.onTimer1();
    QVERIFY(r.MysteryTimer2.isActive());
    r.game.onTimer2();
    QCOMPARE(r.text(), QStringLiteral("Here is the answer."));
    QVERIFY(r.MysteryTimer3.isActive());
    QCOMPARE(r.MysteryTimer3.interval(), 3000);
    r.game.onTimer3();

    QVERIFY(!r.anyTimerActive());
    QVERIFY(!b.flags.busy);
    QVERIFY(!b.flags.mysteryActive);
}

void TestMysteryGame::waitChangeDuringGame() {
    MysteryRoom r;
    r.board.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    r.game.startFromButton();

    // Changed mid-game: 8 seconds gives 4000 ms on both timers at once, while timer 1 keeps
    // running and the opening text keeps the old 5.
    r.setWait(8);

    QCOMPARE(r.MysteryTimer1.interval(), 4000);
    QCOMPARE(r.MysteryTimer2.interval(), 4000);
    QVERIFY(r.MysteryTimer1.isActive());
    QVERIFY(!r.MysteryTimer2.isActive());
    QVERIFY(!r.MysteryTimer3.isActive());
    QCOMPARE(r.text(), kOpening5);
}

void TestMysteryGame::drawYieldingNothingStartsNothing_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("fromButton");

    QTest::newRow("no box checked, button") << "unchecked" << true;
    QTest::newRow("no box checked, port") << "unchecked" << false;
    QTest::newRow("no category folder") << "empty" << true;
    QTest::newRow("only categories without sound") << "silent" << true;
    QTest::newRow("file reads back empty") << "unplayable" << true;
}

void TestMysteryGame::drawYieldingNothingStartsNothing() {
    QFETCH(QString, library);
    QFETCH(bool, fromButton);

    MysteryRoom r;
    Board& b = r.board;
    // silent adds a category without sound files, empty adds none, and every other row adds Whales
    // with one file.
    if (library == QLatin1String("silent")) {
        b.addCategory(3, QStringLiteral("Quiet"), {});
    } else if (library != QLatin1String("empty")) {
        b.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    }
    if (library == QLatin1String("unchecked")) {
        // Unchecks all thirty boxes, k from 0 to 29.
        for (int k = 0; k < 30; ++k) b.box(k).setChecked(false);
    }
    if (library == QLatin1String("unplayable")) {
        // The drawn file is set but reads back empty.
        b.wavFile.markUnplayable(b.soundPath(3, QStringLiteral("moan.wav")));
    }
    b.cmdStopFile.setEnabled(true);  // a file plays and must go on playing

    fromButton ? r.game.startFromButton() : r.game.startFromPort();

    // No stop and no start: the sound already playing goes on.
    QCOMPARE(b.playback.stops, 0);
    QCOMPARE(b.playback.starts, 0);
    // Only a drawn path reaches the wave file; an empty draw leaves the playing file loaded.
    QCOMPARE(b.wavFile.sets(), library == QLatin1String("unplayable") ? 1 : 0);
    QVERIFY(b.cmdStopFile.isEnabled());
    QVERIFY(!b.flags.busy);
    QVERIFY(!b.flags.mysteryActive);
    QVERIFY(!r.anyTimerActive());
    // An empty draw creates no window, starts no timer and sets no flag.
    QVERIFY(r.game.answerWindow() == nullptr);
}

void TestMysteryGame::unloadAnswer_data() {
    QTest::addColumn<int>("stepsBeforeUnload");  // -1: no game yet
    QTest::newRow("never created") << -1;
    QTest::newRow("shown") << 0;
    QTest::newRow("hidden after a game") << 3;
}

void TestMysteryGame::unloadAnswer() {
    QFETCH(int, stepsBeforeUnload);

    MysteryRoom r;
    r.board.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    // A stepsBeforeUnload of 0 leaves the window shown mid-game; 3 runs all three steps so it ends
    // hidden.
    if (stepsBeforeUnload >= 0) r.game.startFromButton();
    if (stepsBeforeUnload >= 3) r.runToEnd();
    QPointer<MysteryAnswer> window = r.game.answerWindow();
    // A window exists only once a game has started.
    QCOMPARE(window.isNull(), stepsBeforeUnload < 0);

    // Unloading destroys the window, so the QPointer turns null, and clears the game's pointer.
    r.game.unloadAnswer();

    QVERIFY(window.isNull());
    QVERIFY(r.game.answerWindow() == nullptr);
    r.game.unloadAnswer();  // a second shut-down call finds nothing to destroy

    // A timer step still pending finds no window and still ends the game.
    r.runToEnd();
    QVERIFY(!r.board.flags.busy);
    QVERIFY(!r.board.flags.mysteryActive);
}

QTEST_MAIN(TestMysteryGame)
#include "tst_mystery_game.moc"
