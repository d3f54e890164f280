/*
 * Checks the answer window as it is built and as it looks over a game. The first slot compares its
 * title, texts, fonts, label widths, visibility and close attributes; a data-driven pair looks up
 * each control by its row name and compares its rectangle; the last slot drives a MysteryRoom game
 * through its asking, almost-up and revealed states and grabs the window after each.
 */
#include <QImage>
#include <QtTest>

#include "mystery/mystery_answer.h"
#include "mystery/mystery_room.h"

class TestMysteryAnswer : public QObject {
    Q_OBJECT

private slots:
    void createdAsDesigned();
    void controlPlaces_data();
    void controlPlaces();
    void rendersEachState();
};

void TestMysteryAnswer::createdAsDesigned() {
    MysteryAnswer window;

    QVERIFY(window.isWindow());
    // Trimmed, so a title made only of spaces still counts as empty.
    QCOMPARE(window.windowTitle().trimmed(), QString());
    QCOMPARE(window.geometry(), QRect(337, 23, 312, 120));
    QCOMPARE(window.mainText->text(),
             QStringLiteral("Here is the answer to the 'Mystery\" button you pushed."));
    QCOMPARE(window.catName->text(), QStringLiteral("The catagory was: "));
    QCOMPARE(window.specificName->text(), QStringLiteral("The specific sound was:"));
    QCOMPARE(window.folderNm->text(), QString());
    QCOMPARE(window.fileNm->text(), QString());
    QVERIFY(window.mainText->wordWrap());
    QVERIFY(window.mainText->font().bold());
    QCOMPARE(window.mainText->font().pointSizeF(), 13.5);
    QCOMPARE(window.mainText->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(window.catName->font(), window.font());
    // Each label's text ends before the text box that lies over the label's right end.
    QVERIFY(window.catName->x() +
                window.catName->fontMetrics().horizontalAdvance(window.catName->text().trimmed()) <=
            window.folderNm->x());
    // This text is measured untrimmed, so every character counts toward the width.
    QVERIFY(window.specificName->x() +
                window.specificName->fontMetrics().horizontalAdvance(window.specificName->text()) <=
            window.fileNm->x());
    // Every control starts shown; hiding the two captions and the two boxes while the question is
    // asked is the game's job, checked in the game tests.
    for (QWidget* control :
         std::initializer_list<QWidget*>{window.mainText, window.catName, window.folderNm,
                                         window.specificName, window.fileNm}) {
        QVERIFY(!control->isHidden());
    }
    // Closing it only hides it, and it never keeps the program running.
    QVERIFY(!window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));
}

void TestMysteryAnswer::controlPlaces_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::newRow("mainText") << "mainText" << QRect(24, 8, 273, 73);
    QTest::newRow("catName") << "catName" << QRect(56, 64, 105, 17);
    QTest::newRow("folderNm") << "folderNm" << QRect(152, 64, 97, 19);
    QTest::newRow("specificName") << "specificName" << QRect(32, 88, 121, 17);
    QTest::newRow("fileNm") << "fileNm" << QRect(152, 88, 97, 19);
}

void TestMysteryAnswer::controlPlaces() {
    QFETCH(QString, control);
    QFETCH(QRect, place);

    MysteryAnswer window;
    // Maps each row's control name to its widget; at() throws for a name missing from the map, so
    // a misspelt data row fails instead of comparing the wrong control.
    const std::map<QString, QWidget*> controls{
        {QStringLiteral("mainText"), window.mainText},
        {QStringLiteral("catName"), window.catName},
        {QStringLiteral("folderNm"), window.folderNm},
        {QStringLiteral("specificName"), window.specificName},
        {QStringLiteral("fileNm"), window.fileNm}};

    QCOMPARE(controls.at(control)->geometry(), place);
}

// Grabs the window in each state of a game. The pictures differ from state to state; set
// SOUNDBOARD_SHOTS to a folder to keep them for a look.
void TestMysteryAnswer::rendersEachState() {
    MysteryRoom r;
    r.board.addCategory(3, QStringLiteral("Whales"), {QStringLiteral("moan.wav")});
    const QString shots = qEnvironmentVariable("SOUNDBOARD_SHOTS");

    r.game.startFromButton();
    std::vector<QImage> images;
    const QStringList states{QStringLiteral("asking"), QStringLiteral("almost_up"),
                             QStringLiteral("revealed")};
    // The states are grabbed in game order: startFromButton leaves the window asking, then
    // onTimer1 and onTimer2, standing in for the timers firing, move it to almost up and then
    // revealed before that state's grab.
    for (const QString& state : states) {
        if (state == QLatin1String("almost_up")) r.game.onTimer1();
        if (state == QLatin1String("revealed")) r.game.onTimer2();
        QImage image = r.game.answerWindow()->grab().toImage();
        // Dividing by the device pixel ratio compares logical sizes, so a screen with ratio 2 that
        // yields a 624 by 240 image still matches 312 by 120.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(312, 120));
        if (!shots.isEmpty()) {
            QVERIFY(image.save(shots + QStringLiteral("/mystery_answer_") + state +
                               QStringLiteral(".png")));
        }
        // Each picture must differ from every earlier one, so a state that changed nothing on
        // screen fails.
        for (const QImage& earlier : images) QVERIFY(image != earlier);
        images.push_back(image);
    }
}

QTEST_MAIN(TestMysteryAnswer)
#include "tst_mystery_answer.moc"
