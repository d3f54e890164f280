/*
 * Drives the board's category buttons and CLR buttons through BoardRig and checks what each press
 * does to the fake devices, the fake view and the board. Button k plays from category k + 1, so
 * each test registers categories by that one-based number and clicks the zero-based index. Device
 * calls are read back in order from the shared call log, which is cleared after setup so only the
 * click's own calls remain. Selection boxes are read from the fake view, which starts with all
 * thirty checked.
 */
#include <QtTest>

#include "support/board_fixture.h"

// The thirty category buttons and the three CLR buttons of the selection boxes.
class CategoryButtonsTest : public QObject {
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

// Rows cover both ends of the button range and one in the middle, with and without a sound already
// playing, since a playing sound must be stopped first.
void CategoryButtonsTest::clickPlaysItsCategory_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("playing");

    QTest::newRow("first button, stopped") << 0 << false;
    QTest::newRow("first button, playing") << 0 << true;
    QTest::newRow("middle button, playing") << 12 << true;
    QTest::newRow("last button, stopped") << 29 << false;
}

void CategoryButtonsTest::clickPlaysItsCategory() {
    QFETCH(int, k);
    QFETCH(bool, playing);

    BoardRig rig;
    // Buttons count from 0 and categories from 1, so button 12 plays category 13.
    const int sw = k + 1;
    rig.addCategory(sw, QStringLiteral("Whales"), {QStringLiteral("song.wav")});
    // A neighbour with sounds of its own must not be the one chosen.
    rig.addCategory(sw == 30 ? 29 : sw + 1, QStringLiteral("Other"), {QStringLiteral("x.wav")});
    if (playing) {
        rig.board().startPlayback();
        QVERIFY(rig.board().filePlaying());
    }
    // Dropping the calls made by setup and startPlayback lets the comparison below see only the
    // click.
    rig.log.calls.clear();

    rig.board().categoryClicked(k);

    // The old file is stopped before the folder is scanned, not after the new name is set.
    const QString path = rig.soundPath(sw, QStringLiteral("song.wav"));
    // With one sound in the category the draw has a single result, yet random.next is still
    // expected, so the board draws even then.
    QStringList expected{"random.next", "wavFile.setFileName(" + path + ")", "wavOut.start"};
    if (playing) expected.prepend("wavOut.stop");
    QCOMPARE(rig.log.devices(), expected);
    // The name is shown once the draw has found it, before the file is loaded.
    const QStringList calls = rig.log.calls;
    const qsizetype named = calls.indexOf("view.setFileName(song.wav)");
    QVERIFY(named >= 0);
    // The second-to-last expected entry is the wavFile.setFileName call in both cases, since
    // wavOut.stop is only ever prepended.
    QVERIFY(named < calls.indexOf(expected.at(expected.size() - 2)));
    QCOMPARE(rig.wavFile.lastSet, path);
    QCOMPARE(rig.view.fileName, QStringLiteral("song.wav"));
    QCOMPARE(rig.board().categoryName(), QStringLiteral("Whales"));
    QVERIFY(rig.view.stopEnabled);
    QVERIFY(rig.board().busy());
}

void CategoryButtonsTest::clickOnCategoryWithoutSound() {
    BoardRig rig;
    // readme.doc is the only file, so category 4 holds nothing the board plays.
    rig.addCategory(4, QStringLiteral("Silent"), {QStringLiteral("readme.doc")});
    rig.view.setFileName(QStringLiteral("earlier.wav"));
    rig.board().startPlayback();
    rig.log.calls.clear();

    rig.board().categoryClicked(3);

    // The running sound is still stopped once and the file is given an empty name, yet nothing
    // starts and the shown file name stays as it was, while the category's name is still taken.
    QCOMPARE(rig.log.calls.count("wavOut.stop"), 1);
    QCOMPARE(rig.wavFile.sets, 1);
    QCOMPARE(rig.wavFile.lastSet, QString());
    QCOMPARE(rig.log.calls.count("wavOut.start"), 0);
    QCOMPARE(rig.view.fileName, QStringLiteral("earlier.wav"));
    QCOMPARE(rig.board().categoryName(), QStringLiteral("Silent"));
    // With nothing loaded, Stop is disabled and Play enabled, leaving the board idle.
    QVERIFY(!rig.view.stopEnabled);
    QVERIFY(rig.view.playEnabled);
    QVERIFY(!rig.board().filePlaying());
}

void CategoryButtonsTest::clickOnUnplayableFile() {
    BoardRig rig;
    rig.addCategory(1, QString(), {QStringLiteral("broken.wav")});
    // The fake file refuses this path, so the name is set but no output call may follow and the
    // board must stay idle.
    rig.wavFile.unplayable << rig.soundPath(1, QStringLiteral("broken.wav"));

    rig.board().categoryClicked(0);

    QCOMPARE(rig.wavFile.lastSet, rig.soundPath(1, QStringLiteral("broken.wav")));
    // only({"wavOut."}) keeps just the log lines with that prefix, and none may appear.
    QCOMPARE(rig.log.only({"wavOut."}), QStringList());
    QVERIFY(!rig.board().busy());
    QVERIFY(!rig.view.stopEnabled);
}

void CategoryButtonsTest::clickIgnoresBusyAndSelectionBoxes() {
    BoardRig rig;
    rig.addCategory(7, QStringLiteral("Seals"), {QStringLiteral("bark.WAV")});
    rig.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
    // A game holds the port.
    rig.board().mysteryFromPort();
    // mysteryFromPort leaves the board busy with a game, and the click below must still play.
    QVERIFY(rig.board().busy() && rig.board().mysteryActive());
    // Unchecking the box beside the clicked button shows that a category button plays its category
    // whether or not its box is checked.
    rig.board().selectionBoxChanged(6, Qt::Unchecked);
    const int startsBefore = rig.log.calls.count("wavOut.start");

    rig.board().categoryClicked(6);

    // Starts are counted from before the click, since the game may already have started output.
    QCOMPARE(rig.log.calls.count("wavOut.start"), startsBefore + 1);
    QCOMPARE(rig.wavFile.lastSet, rig.soundPath(7, QStringLiteral("bark.WAV")));
    QVERIFY(rig.view.selectionBoxes[6]);  // the click does not touch the boxes
}

void CategoryButtonsTest::clearClearsItsColumn_data() {
    QTest::addColumn<int>("k");
    QTest::newRow("CLR 0: boxes 0-8") << 0;
    QTest::newRow("CLR 1: boxes 9-17") << 1;
    QTest::newRow("CLR 2: boxes 18-26") << 2;
}

void CategoryButtonsTest::clearClearsItsColumn() {
    QFETCH(int, k);
    BoardRig rig;
    // Category 9k + 1 sits at button index 9k, the first box of the cleared column, while category
    // 28 sits at index 27, outside every CLR column.
    rig.addCategory(9 * k + 1, QStringLiteral("In"), {QStringLiteral("in.wav")});
    rig.addCategory(28, QStringLiteral("Out"), {QStringLiteral("out.wav")});

    rig.board().clearClicked(k);

    for (int i = 0; i < 30; ++i) {
        // Boxes inside the column must read unchecked and all others checked, and the failing
        // index is printed.
        const bool inColumn = i >= 9 * k && i < 9 * k + 9;
        QVERIFY2(rig.view.selectionBoxes[std::size_t(i)] != inColumn,
                 qPrintable(QString::number(i)));
    }
    QCOMPARE(rig.log.devices(), QStringList());
    // The board itself holds the cleared boxes: a mystery draw can only land outside them.
    rig.random.setValues({0.0, 0.0, 0.99, 0.0});
    rig.board().mysteryFromPort();
    QCOMPARE(rig.wavFile.lastSet, rig.soundPath(28, QStringLiteral("out.wav")));
}

void CategoryButtonsTest::outOfRangeIndicesChangeNothing() {
    BoardRig rig;
    rig.addCategory(1, QString(), {QStringLiteral("a.wav")});
    // Index 3 would cover boxes 27 to 35, and -1 and 30 lie outside the thirty buttons.
    for (int k : {-1, 3, 30}) rig.board().clearClicked(k);
    for (int k : {-1, 30}) rig.board().categoryClicked(k);

    // The fourth column has no CLR button; nothing reaches it.
    for (bool checked : rig.view.selectionBoxes) QVERIFY(checked);
    // Not even a log line may be written for these indices.
    QVERIFY(rig.log.calls.isEmpty());
}

QTEST_MAIN(CategoryButtonsTest)
#include "category_buttons_test.moc"
