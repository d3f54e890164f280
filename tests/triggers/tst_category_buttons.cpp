/*
 * Drives CategoryButtons against a Board fixture and checks what each click or clear does to
 * playback, the file set on the player, the labels, the busy flag and the selection boxes. Each
 * test builds a fresh Room, arranges categories and flags on the board, and calls
 * onCategoryClicked or onClearClicked. It then reads back the fixture's counters, recorded steps
 * and widgets. Button index k stands for switch k + 1, and CLR index k for the nine boxes starting
 * at 9k.
 */
#include <QtTest>

#include "triggers/board_fixture.h"
#include "triggers/category_buttons.h"

class TestCategoryButtons : public QObject {
    Q_OBJECT

private slots:
    void clickPlaysItsCategory_data();
    void clickPlaysItsCategory();
    void clickOnCategoryWithoutSound();
    void clickOnUnplayableFile();
    void clickIgnoresBusyAndSelectionBoxes();
    void clearClearsItsColumn_data();
    void clearClearsItsColumn();
    void outOfRangeIndicesChangeNothing();
};

namespace {

// Board is declared before the buttons, so it is built first and the references handed to
// CategoryButtons point at constructed members; swapping the two would pass references to objects
// not yet built.
struct Room {
    Board board;
    CategoryButtons buttons{*board.library,           board.wavFile,
                            board.cmdStopFile,        board.chkS,
                            board.playback.startFn(), board.playback.stopFn()};
};

}  // namespace

void TestCategoryButtons::clickPlaysItsCategory_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QStringList>("expectedOrder");

    const QStringList whileStopped{QStringLiteral("draw"), QStringLiteral("set"),
                                   QStringLiteral("read"), QStringLiteral("start")};
    const QStringList whilePlaying = QStringList{QStringLiteral("stop")} + whileStopped;
    // The rows cover both ends of the thirty buttons and one in the middle; a playing row expects
    // the same four steps after a leading stop.
    QTest::newRow("first button, stopped") << 0 << false << whileStopped;
    QTest::newRow("first button, playing") << 0 << true << whilePlaying;
    QTest::newRow("middle button, playing") << 12 << true << whilePlaying;
    QTest::newRow("last button, stopped") << 29 << false << whileStopped;
}

void TestCategoryButtons::clickPlaysItsCategory() {
    QFETCH(int, k);
    QFETCH(bool, playing);
    QFETCH(QStringList, expectedOrder);

    Room room;
    Board& b = room.board;
    const int sw = k + 1;
    // Button k maps to switch k + 1; for k = 29 that is switch 30, so the neighbour added next
    // takes 29 rather than 31.
    b.addCategory(sw, QStringLiteral("Whales"), {QStringLiteral("song.wav")});
    // A neighbour with sounds of its own must not be the one chosen.
    b.addCategory(sw == 30 ? 29 : sw + 1, QStringLiteral("Other"), {QStringLiteral("x.wav")});
    // An enabled Stop button is how the fixture says a sound is already playing.
    b.cmdStopFile.setEnabled(playing);
    QString nameAtStop = QStringLiteral("untouched");
    // nameAtStop starts as a non-empty marker, so a playing row whose stop never fires fails the
    // last check instead of passing on an empty name.
    b.playback.beforeStop = [&] { nameAtStop = b.wavFile.lastSet(); };

    room.buttons.onCategoryClicked(k);

    QCOMPARE(b.steps(), expectedOrder);
    QCOMPARE(b.wavFile.lastSet(), b.soundPath(sw, QStringLiteral("song.wav")));
    QCOMPARE(b.WAVfileName.text(), QStringLiteral("song.wav"));
    QCOMPARE(b.flags.categoryName, QStringLiteral("Whales"));
    QCOMPARE(b.playback.starts, 1);
    QVERIFY(b.flags.busy);
    // The old file is stopped before the folder is scanned, not after the new name is set.
    if (playing) QCOMPARE(nameAtStop, QString());
}

void TestCategoryButtons::clickOnCategoryWithoutSound() {
    Room room;
    Board& b = room.board;
    b.addCategory(4, QStringLiteral("Silent"), {QStringLiteral("readme.doc")});
    b.WAVfileName.setText(QStringLiteral("earlier.wav"));
    b.cmdStopFile.setEnabled(true);

    // Button 3 is switch 4, whose folder has no .wav: the old sound is still stopped and the
    // player set to an empty name, but nothing starts, the file label keeps its text while the
    // category name changes, and Stop ends disabled.
    room.buttons.onCategoryClicked(3);

    QCOMPARE(b.playback.stops, 1);
    QCOMPARE(b.wavFile.sets(), 1);
    QCOMPARE(b.wavFile.lastSet(), QString());
    QCOMPARE(b.playback.starts, 0);
    QVERIFY(!b.flags.busy);
    QCOMPARE(b.WAVfileName.text(), QStringLiteral("earlier.wav"));
    QCOMPARE(b.flags.categoryName, QStringLiteral("Silent"));
    QVERIFY(!b.cmdStopFile.isEnabled());
}

void TestCategoryButtons::clickOnUnplayableFile() {
    Room room;
    Board& b = room.board;
    b.addCategory(1, QString(), {QStringLiteral("broken.wav")});
    b.wavFile.markUnplayable(b.soundPath(1, QStringLiteral("broken.wav")));

    // Stop was never enabled, so no stop is expected; the file is set but, being unplayable, never
    // started, and busy stays clear.
    room.buttons.onCategoryClicked(0);

    QCOMPARE(b.wavFile.lastSet(), b.soundPath(1, QStringLiteral("broken.wav")));
    QCOMPARE(b.playback.starts, 0);
    QCOMPARE(b.playback.stops, 0);
    QVERIFY(!b.flags.busy);
}

void TestCategoryButtons::clickIgnoresBusyAndSelectionBoxes() {
    Room room;
    Board& b = room.board;
    b.addCategory(7, QStringLiteral("Seals"), {QStringLiteral("bark.WAV")});
    b.flags.busy = true;  // a port sound, a game or a live capture holds the port
    b.flags.mysteryActive = true;
    b.box(6).setChecked(false);

    // Neither busy, an active mystery nor an unchecked box holds back a manual click, and the
    // upper-case .WAV extension is accepted.
    room.buttons.onCategoryClicked(6);

    QCOMPARE(b.playback.starts, 1);
    QCOMPARE(b.wavFile.lastSet(), b.soundPath(7, QStringLiteral("bark.WAV")));
    QVERIFY(!b.box(6).isChecked());
}

void TestCategoryButtons::clearClearsItsColumn_data() {
    QTest::addColumn<int>("k");
    QTest::newRow("CLR 0: boxes 0-8") << 0;
    QTest::newRow("CLR 1: boxes 9-17") << 1;
    QTest::newRow("CLR 2: boxes 18-26") << 2;
}

void TestCategoryButtons::clearClearsItsColumn() {
    QFETCH(int, k);
    Room room;
    Board& b = room.board;

    // For k = 1 only boxes 9 to 17 may read unchecked; the other 21 must still be checked and
    // nothing may be logged.
    room.buttons.onClearClicked(k);

    for (int i = 0; i < 30; ++i) {
        const bool inColumn = i >= 9 * k && i < 9 * k + 9;
        QVERIFY2(b.box(i).isChecked() != inColumn, qPrintable(QString::number(i)));
    }
    QVERIFY(b.log.events.isEmpty());
}

void TestCategoryButtons::outOfRangeIndicesChangeNothing() {
    Room room;
    Board& b = room.board;
    b.addCategory(1, QString(), {QStringLiteral("a.wav")});
    // -1 and 30 lie just outside the buttons 0..29, and 3 is one past the last CLR.
    for (int k : {-1, 3, 30}) room.buttons.onClearClicked(k);
    for (int k : {-1, 30}) room.buttons.onCategoryClicked(k);

    // The fourth column has no CLR button; nothing reaches it.
    for (int i = 0; i < 30; ++i) QVERIFY(b.box(i).isChecked());
    QVERIFY(b.log.events.isEmpty());
}

QTEST_MAIN(TestCategoryButtons)
#include "tst_category_buttons.moc"
