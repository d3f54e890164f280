/*
 * Checks the MysteryAnswer window on its own: its name, texts, fonts, fixed geometry, the places
 * of its five child controls, and that the category and sound names hide and show as one group. It
 * then checks the same window inside a game started from SoundBoardWindow. That test clicks
 * cmdMystery and finds the answer window among the top-level widgets by object name. It fires the
 * board's mystery timers in order to reach three states, requires a different picture for each
 * state and the chosen names once revealed, and expects the third timer to hide the window.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "board/board_model.h"
#include "shell/mystery_answer.h"
#include "shell/sound_board_window.h"
#include "support/window_fixture.h"

// The small second window of the mystery game, alone and as the main window's game drives it.
class MysteryAnswerTest : public QObject {
    Q_OBJECT

    template <typename T = QWidget>
    static T* part(const QWidget& window, const char* name) {
        // Aborts the whole run with qFatal when a part is missing, since every caller uses the
        // result at once; T defaults to QWidget where only visibility or geometry is needed.
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) qFatal("no part named %s", name);
        return found;
    }

private slots:
    void createdAsDesigned();
    void controlPlaces_data();
    void controlPlaces();
    void namesShownAndHiddenTogether();
    void rendersEachState();
};

void MysteryAnswerTest::createdAsDesigned() {
    MysteryAnswer window;
    auto* mainText = part<QLabel>(window, "mainText");
    auto* catName = part<QLabel>(window, "catName");
    auto* specificName = part<QLabel>(window, "specificName");
    auto* folderNm = part<QLineEdit>(window, "folderNm");
    auto* fileNm = part<QLineEdit>(window, "fileNm");

    QVERIFY(window.isWindow());
    QCOMPARE(window.objectName(), QStringLiteral("MysteryAnswer"));
    // Trimmed, so a title made only of spaces also counts as empty.
    QCOMPARE(window.windowTitle().trimmed(), QString());
    // The window opens at this exact place and size; rendersEachState checks the same 312 x 120
    // through the grabbed image.
    QCOMPARE(window.geometry(), QRect(337, 23, 312, 120));
    QCOMPARE(mainText->text(),
             QStringLiteral("Here is the answer to the 'Mystery\" button you pushed."));
    QCOMPARE(catName->text(), QStringLiteral("The catagory was: "));
    QCOMPARE(specificName->text(), QStringLiteral("The specific sound was:"));
    QCOMPARE(folderNm->text(), QString());
    QCOMPARE(fileNm->text(), QString());
    QVERIFY(mainText->wordWrap());
    QVERIFY(mainText->font().bold());
    QCOMPARE(mainText->font().pointSizeF(), 13.5);
    QCOMPARE(mainText->font().family(), QStringLiteral("MS Sans Serif"));
    // catName keeps the window's own font, unlike the bold 13.5-point mainText.
    QCOMPARE(catName->font(), window.font());
    // Each label's text ends before the text box that lies over the label's right end.
    QVERIFY(catName->x() + catName->fontMetrics().horizontalAdvance(catName->text().trimmed()) <=
            folderNm->x());
    // catName's text is trimmed before measuring so its trailing space is not counted;
    // specificName's text is measured as it stands.
    QVERIFY(specificName->x() +
                specificName->fontMetrics().horizontalAdvance(specificName->text()) <=
            fileNm->x());
    for (QWidget* control :
         std::initializer_list<QWidget*>{mainText, catName, folderNm, specificName, fileNm}) {
        // isHidden is used, not isVisible, because the window is never shown here and isHidden
        // reports only an explicit hide.
        QVERIFY(!control->isHidden());
    }
    // Closing it only hides it, and it never keeps the program running.
    QVERIFY(!window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));
}

void MysteryAnswerTest::controlPlaces_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    // The text boxes overlap the right end of their labels: catName ends at 56 + 105 = 161, past
    // folderNm's left edge at 152, and specificName ends at 32 + 121 = 153. That is why
    // createdAsDesigned measures the label text, not the label width.
    QTest::newRow("mainText") << "mainText" << QRect(24, 8, 273, 73);
    QTest::newRow("catName") << "catName" << QRect(56, 64, 105, 17);
    QTest::newRow("folderNm") << "folderNm" << QRect(152, 64, 97, 19);
    QTest::newRow("specificName") << "specificName" << QRect(32, 88, 121, 17);
    QTest::newRow("fileNm") << "fileNm" << QRect(152, 88, 97, 19);
}

void MysteryAnswerTest::controlPlaces() {
    QFETCH(QString, control);
    QFETCH(QRect, place);

    MysteryAnswer window;
    // part is used with its default QWidget type, since only geometry is compared.
    QCOMPARE(part(window, qPrintable(control))->geometry(), place);
}

void MysteryAnswerTest::namesShownAndHiddenTogether() {
    MysteryAnswer window;
    // Hiding starts from the designed state, where all four controls are visible, so every one of
    // them must change.
    window.setNamesShown(false);
    for (const char* name : {"catName", "specificName", "folderNm", "fileNm"})
        QVERIFY(part(window, name)->isHidden());
    // mainText is not part of the group and stays shown.
    QVERIFY(!part(window, "mainText")->isHidden());
    // Names are set while the group is hidden and must appear as soon as it is shown again.
    window.setNames(QStringLiteral("Whales"), QStringLiteral("moan.wav"));
    window.setNamesShown(true);
    for (const char* name : {"catName", "specificName", "folderNm", "fileNm"})
        QVERIFY(!part(window, name)->isHidden());
    QCOMPARE(part<QLineEdit>(window, "folderNm")->text(), QStringLiteral("Whales"));
    QCOMPARE(part<QLineEdit>(window, "fileNm")->text(), QStringLiteral("moan.wav"));
}

// Grabs the window in each state of a game the main window runs. The pictures differ from
// state to state; set SOUNDBOARD_SHOTS to a folder to keep them for a look.
void MysteryAnswerTest::rendersEachState() {
    // Switch_3 is the only filled category, so the names checked after the reveal must be Whales
    // and moan.wav.
    QTemporaryDir library;
    QDir(library.path()).mkpath("Switch_3");
    QFile(library.path() + "/Switch_3/Whales.txt").open(QIODevice::WriteOnly);
    QFile(library.path() + "/Switch_3/moan.wav").open(QIODevice::WriteOnly);
    FakeWindowDevices devices;
    SoundBoardWindow w(devices.components());
    // The trailing separator is needed for the folder lookup to find Switch_3.
    w.setLibraryRoot(library.path() + "/");
    const QString shots = qEnvironmentVariable("SOUNDBOARD_SHOTS");

    part<QPushButton>(w, "cmdMystery")->click();
    QWidget* answer = nullptr;
    // The answer window is a separate top-level widget, not a child of w, so findChild cannot
    // reach it; the last match by object name is kept.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("MysteryAnswer")) answer = top;
    }
    QVERIFY(answer != nullptr);
    QVERIFY(answer->isVisible());
    std::vector<QImage> images;
    const QStringList states{QStringLiteral("asking"), QStringLiteral("almost_up"),
                             QStringLiteral("revealed")};
    // The states build on each other: asking needs no timer, almost_up follows MysteryTimer1, and
    // revealed follows MysteryTimer2 on top of that.
    for (const QString& state : states) {
        if (state == QLatin1String("almost_up")) w.board().mysteryTimer1();
        if (state == QLatin1String("revealed")) w.board().mysteryTimer2();
        QImage image = answer->grab().toImage();
        // Dividing by devicePixelRatio compares the logical size, so the check also holds on
        // high-density screens.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(312, 120));
        // Saving is optional, and a failed save fails the test only when a folder was given.
        if (!shots.isEmpty()) {
            QVERIFY(image.save(shots + QStringLiteral("/mystery_answer_") + state +
                               QStringLiteral(".png")));
        }
        // Each picture must differ from every earlier one, so the three states give three distinct
        // images.
        for (const QImage& earlier : images) QVERIFY(image != earlier);
        images.push_back(image);
    }
    // After the reveal, both names are filled and the file name box is shown.
    QCOMPARE(part<QLineEdit>(*answer, "folderNm")->text(), QStringLiteral("Whales"));
    QCOMPARE(part<QLineEdit>(*answer, "fileNm")->text(), QStringLiteral("moan.wav"));
    QVERIFY(!part(*answer, "fileNm")->isHidden());
    // The third timer ends the game and hides the answer window.
    w.board().mysteryTimer3();
    QVERIFY(!answer->isVisible());
}

QTEST_MAIN(MysteryAnswerTest)
#include "mystery_answer_test.moc"
