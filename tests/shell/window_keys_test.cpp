#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "board/board_model.h"
#include "platform/controls/number_box.h"
#include "platform/input/key_held_state.h"
#include "shell/sound_board_window.h"
#include "support/window_fixture.h"

// The window's keys as push buttons: held while the window has the focus, never when typed
// into a text box, polled with the port.
class WindowKeysTest : public QObject {
    Q_OBJECT

    struct Rig : FakeWindowDevices {
        explicit Rig(SwitchMap map = SwitchMap::defaultKeys()) : keys(std::move(map)) {
            // Category 1 with one sound, so a key for switch 1 has something to play.
            QDir(library.path()).mkpath(QStringLiteral("Switch_1"));
            QFile(library.path() + QStringLiteral("/Switch_1/One.txt")).open(QIODevice::WriteOnly);
            QFile(library.path() + QStringLiteral("/Switch_1/one.wav")).open(QIODevice::WriteOnly);
            window.setLibraryRoot(library.path() + QLatin1Char('/'));
            window.show();
        }

        QWidget* at(const char* name) const {
            auto* found = window.findChild<QWidget*>(QString::fromLatin1(name));
            if (found == nullptr) qFatal("no control named %s", name);
            return found;
        }
        int portValue() const {
            return window.findChild<NumberBox*>(QStringLiteral("portVal"))->value();
        }

        QTemporaryDir library;
        KeyHeldState keys;
        SoundBoardWindow window{components(&keys)};
    };

    static QWidget* answerWindow() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("MysteryAnswer")) return window;
        return nullptr;
    }

private slots:
    void aKeyHoldsItsSwitchUnlessTypedIntoATextBox_data() {
        QTest::addColumn<QString>("focus");  // the control that has the focus
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("held");

        QTest::newRow("1 on a category button") << "cmdS5" << int(Qt::Key_1) << 1;
        QTest::newRow("0 on a check box") << "chkLoop" << int(Qt::Key_0) << 10;
        QTest::newRow("Q on the Stop button") << "cmdStopFile" << int(Qt::Key_Q) << 11;
        QTest::newRow("M on the live Start") << "btnStart" << int(Qt::Key_M) << 15;
        QTest::newRow("L on the port box") << "chkParPort" << int(Qt::Key_L) << 16;
        QTest::newRow("a key of no switch") << "cmdS5" << int(Qt::Key_Z) << 0;
        QTest::newRow("typed into the root box") << "pelagonFolder" << int(Qt::Key_1) << 0;
        QTest::newRow("typed into the answer wait") << "ansWait" << int(Qt::Key_3) << 0;
        QTest::newRow("typed into the file name box") << "WAVfileName" << int(Qt::Key_2) << 0;
    }

    void aKeyHoldsItsSwitchUnlessTypedIntoATextBox() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        Rig rig;
        QWidget* target = rig.at(qPrintable(focus));
        target->setFocus();
        auto* box = qobject_cast<QLineEdit*>(target);
        if (box != nullptr) box->selectAll();  // what is typed replaces the text
        const QString textBefore = box != nullptr ? box->text() : QString();

        QTest::keyPress(target, Qt::Key(key));
        QTEST(rig.keys.lowestHeld(), "held");
        if (box != nullptr) {
            QVERIFY(box->text() != textBefore);  // the key went into the box as text
        }
        QTest::keyRelease(target, Qt::Key(key));
        QCOMPARE(rig.keys.lowestHeld(), 0);
    }

    void aHeldKeyPlaysItsCategoryThroughThePoll() {
        Rig rig;
        rig.window.setHardwareTriggersOn(true);
        QVERIFY(rig.window.findChild<QCheckBox*>(QStringLiteral("chkParPort"))
                    ->toolTip()
                    .contains(QStringLiteral("Keys of the window")));
        rig.at("cmdS5")->setFocus();
        QTest::keyPress(rig.at("cmdS5"), Qt::Key_1);
        QTest::keyPress(rig.at("cmdS5"), Qt::Key_1, Qt::NoModifier, -1);  // autorepeat-like
        rig.window.board().portTick();
        QCOMPARE(rig.portValue(), 1);
        QVERIFY(rig.window.board().busy());
        QVERIFY(rig.log.calls.contains(QStringLiteral("wavOut.start")));
        QCOMPARE(rig.wavFile.lastSet, rig.library.path() + QStringLiteral("/Switch_1/one.wav"));
        // The button that had the focus was not pressed by the key.
        QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.start")), 1);

        QTest::keyRelease(rig.at("cmdS5"), Qt::Key_1);
        rig.wavOut.end();
        rig.window.board().portTick();
        QCOMPARE(rig.portValue(), 0);
        QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.start")), 1);
    }

    // A key held in the window and let go in a text box, or after the window lost the
    // focus, holds nothing more.
    void noKeyStaysHeld() {
        Rig rig;
        rig.at("cmdS5")->setFocus();
        QTest::keyPress(rig.at("cmdS5"), Qt::Key_4);
        QCOMPARE(rig.keys.lowestHeld(), 4);
        rig.at("pelagonFolder")->setFocus();
        QTest::keyRelease(rig.at("pelagonFolder"), Qt::Key_4);
        QCOMPARE(rig.keys.lowestHeld(), 0);

        rig.at("cmdS5")->setFocus();
        QTest::keyPress(rig.at("cmdS5"), Qt::Key_5);
        QCOMPARE(rig.keys.lowestHeld(), 5);
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&rig.window, &deactivate);
        QCOMPARE(rig.keys.lowestHeld(), 0);
    }

    // The answer window leaves the focus with the board, where the window manager allows; when
    // one gives it the focus all the same, keys still count there and the board has the focus
    // again once the answer hides. Either way a held key plays after the game.
    void keysActAfterAGame_data() {
        QTest::addColumn<bool>("fromButton");
        QTest::addColumn<bool>("answerTakesFocus");
        QTest::newRow("Mystery button") << true << false;
        QTest::newRow("port value 15") << false << false;
        QTest::newRow("Mystery button, the answer given the focus") << true << true;
        QTest::newRow("port value 15, the answer given the focus") << false << true;
    }
    void keysActAfterAGame() {
        QFETCH(bool, fromButton);
        QFETCH(bool, answerTakesFocus);
        Rig rig;
        rig.window.setHardwareTriggersOn(true);
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));

        if (fromButton) {
            qobject_cast<QPushButton*>(rig.at("cmdMystery"))->click();
        } else {
            rig.port.setByte(15 * 8);
            rig.window.board().portTick();
            rig.port.setByte(0);
        }
        QVERIFY(rig.window.board().mysteryActive());
        QWidget* answer = answerWindow();
        QVERIFY(answer != nullptr && answer->isVisible());
        QVERIFY(answer->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(answer->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(QApplication::activeWindow(), &rig.window);

        // A key held over the game, in whichever of the board's windows has the focus.
        QTest::keyPress(rig.window.focusWidget(), Qt::Key_2);
        if (answerTakesFocus) {
            answer->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(answer));
            QCOMPARE(rig.keys.lowestHeld(), 2);  // the focus stayed with the board
            QTest::keyRelease(answer, Qt::Key_2);
            QTest::keyPress(answer, Qt::Key_3);
            QCOMPARE(rig.keys.lowestHeld(), 3);
            QTest::keyRelease(answer, Qt::Key_3);
        } else {
            QCOMPARE(rig.keys.lowestHeld(), 2);
            QTest::keyRelease(rig.window.focusWidget(), Qt::Key_2);
        }
        QCOMPARE(rig.keys.lowestHeld(), 0);

        rig.wavOut.end();
        rig.window.board().mysteryTimer1();
        rig.window.board().mysteryTimer2();
        rig.window.board().mysteryTimer3();
        QVERIFY(!answer->isVisible());
        QVERIFY(!rig.window.board().busy());
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));

        const auto startsBefore = rig.log.calls.count(QStringLiteral("wavOut.start"));
        QTest::keyPress(rig.window.focusWidget(), Qt::Key_1);
        rig.window.board().portTick();
        QCOMPARE(rig.portValue(), 1);
        QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.start")), startsBefore + 1);
        QCOMPARE(rig.wavFile.lastSet, rig.library.path() + QStringLiteral("/Switch_1/one.wav"));
        QTest::keyRelease(rig.window.focusWidget(), Qt::Key_1);
    }

    // Enter presses the focused or the default button, even where a station's map names it.
    void enterKeepsItsMeaning() {
        SwitchMap map;
        map.set(Qt::Key_Return, 3);
        Rig rig(map);
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        QTest::keyPress(rig.window.focusWidget(), Qt::Key_Return);
        QCOMPARE(rig.keys.lowestHeld(), 0);
        QVERIFY(rig.log.calls.contains(QStringLiteral("WaveIn.start")));
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
