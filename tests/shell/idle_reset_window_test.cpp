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
#include "shell/sound_board_window.h"
#include "support/window_fixture.h"

// Idle reset on the real window: after a visitor has been through every panel, the window
// looks exactly as it did right after start.
class IdleResetWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir library_;
    QString root() const { return library_.path() + "/"; }

private slots:
    void initTestCase() {
        QVERIFY(library_.isValid());
        const QDir dir(library_.path());
        for (const char* folder : {"Switch_1", "Switch_2"}) QVERIFY(dir.mkdir(folder));
        for (const char* file : {"Switch_1/Whales.txt", "Switch_1/song.wav",
                                 "Switch_2/Dolphins.txt", "Switch_2/click.wav"}) {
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
        const QImage atStart = window.grab().toImage();
        const auto at = [&window](const char* name) {
            QWidget* found = window.findChild<QWidget*>(QString::fromLatin1(name));
            if (found == nullptr) qFatal("no control named %s", name);
            return found;
        };
        const auto click = [&at](const char* name) { QTest::mouseClick(at(name), Qt::LeftButton); };

        // A visitor plays, turns, ticks and types.
        click("cmdS0");
        devices.wavOut.end();
        click("chkLoop");
        qobject_cast<Wheel*>(at("ctrlVolume"))->setValue(1000);
        window.board().displaySettings().fftUp();
        window.board().displaySettings().amplitudeUp();
        click("ckbEmbossed");
        click("ckbScroll");
        qobject_cast<MultiSwitch*>(at("paletteSwitch"))->setPosition(4);
        qobject_cast<NumberBox*>(at("ansWait"))->setValue(9);
        click("btnStart");
        click("btnStop");
        click("cmdMystery");
        QVERIFY(window.board().mysteryActive());
        window.board().mysteryTimer1();
        window.board().mysteryTimer2();
        window.board().mysteryTimer3();
        // Loop is on: the visitor stops the sound.
        devices.wavOut.end();
        click("cmdStopFile");
        devices.wavOut.end();
        QVERIFY(!window.board().filePlaying());
        click("clearChk0");
        QTest::keyClicks(at("pelagonFolder"), QStringLiteral("x"));
        QVERIFY(window.grab().toImage() != atStart);

        window.board().idleResetTick();
        QCOMPARE(devices.volumeStage.level(), 16384);
        QCOMPARE(window.board().libraryRoot(), root());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("MysteryAnswer") || !w->isVisible());
        const QImage afterReset = window.grab().toImage();
        if (afterReset != atStart) {
            atStart.save(QDir::temp().filePath("idle-reset-start.png"));
            afterReset.save(QDir::temp().filePath("idle-reset-after.png"));
        }
        QVERIFY(afterReset == atStart);
    }
};

QTEST_MAIN(IdleResetWindowTest)
#include "idle_reset_window_test.moc"
