/*
 * Runs the sound board window in kiosk mode on a headless 1920 x 1080 screen and checks the
 * KioskScreen that shows it. The screen must cover the display frameless and full-screen, and each
 * control must appear scaled by the largest factor that fits and centred. Only the window's own
 * close path may close the screen. The pointer hides after idling and returns on movement, and a
 * single touch tap on a category button starts exactly one playback. Each test builds its own Rig,
 * with a one-category library and the window shown, and waits for the screen to be exposed.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "shell/kiosk_screen.h"
#include "shell/sound_board_window.h"
#include "support/window_fixture.h"

// The window as a station's whole screen, on a headless screen of 1920 x 1080.
class KioskScreenTest : public QObject {
    Q_OBJECT

    struct Rig : FakeWindowDevices {
        // Members are built before this body runs, so the kiosk-mode window already exists here;
        // the library is filled and handed to it only afterwards, with the trailing separator the
        // folder lookup needs.
        Rig() {
            QDir(library.path()).mkpath(QStringLiteral("Switch_1"));
            // Each temporary QFile creates its empty file and closes it at the end of its own
            // statement.
            QFile(library.path() + QStringLiteral("/Switch_1/One.txt")).open(QIODevice::WriteOnly);
            QFile(library.path() + QStringLiteral("/Switch_1/one.wav")).open(QIODevice::WriteOnly);
            window.setLibraryRoot(library.path() + QLatin1Char('/'));
            window.show();
        }
        // Called while the window member is initialized; the FakeWindowDevices base is already
        // built by then, so its components() can be used here.
        SoundBoardWindow::Components kioskComponents() {
            SoundBoardWindow::Components c = components();
            c.kiosk = true;
            return c;
        }
        // Valid only because kiosk mode is on; theWindowCoversTheScreen checks that this pointer
        // is not null.
        KioskScreen& screen() { return *window.kioskScreen(); }
        QWidget* at(const char* name) const {
            auto* found = window.findChild<QWidget*>(QString::fromLatin1(name));
            if (found == nullptr) qFatal("no control named %s", name);
            return found;
        }
        // Where a control shows on the screen's viewport.
        QRect onScreen(const QWidget* control) {
            // The control's rectangle in window coordinates is treated as scene coordinates and
            // mapped to viewport pixels; the bounding rectangle of the mapped polygon is what the
            // tests compare.
            const QRectF inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
            return screen().mapFromScene(inWindow).boundingRect();
        }

        // Declared before window, so members are destroyed in reverse order: the window goes
        // first, and only then is the temporary library removed.
        QTemporaryDir library;
        SoundBoardWindow window{kioskComponents()};
    };

private slots:
    void initTestCase() {
        // Every expected rectangle below assumes this screen size, so the run stops at once on any
        // other platform screen.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    }

    void theWindowCoversTheScreen() {
        Rig rig;
        QVERIFY(rig.window.kioskScreen() != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&rig.screen()));
        QCOMPARE(rig.screen().geometry(), QRect(0, 0, 1920, 1080));
        QVERIFY(rig.screen().windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(rig.screen().isFullScreen());
    }

    void theLayoutIsScaledAndCentred_data() {
        QTest::addColumn<QString>("control");
        // The rows spread over the layout: the first and last category buttons, the mystery
        // button, the port checkbox and the root text box.
        for (const char* name : {"cmdS0", "cmdS29", "cmdMystery", "chkParPort", "pelagonFolder"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void theLayoutIsScaledAndCentred() {
        QFETCH(QString, control);
        Rig rig;
        QVERIFY(QTest::qWaitForWindowExposed(&rig.screen()));
        const QWidget* widget = rig.at(qPrintable(control));
        const QSize layout = rig.window.size();
        // The smaller of the two factors lets the layout fit both ways. For a 1058 x 450 window,
        // 1920/1058 ≈ 1.815 and 1080/450 = 2.4, so 1.815 is used.
        const double scale = std::min(1920.0 / layout.width(), 1080.0 / layout.height());
        // Above 1.5 proves the layout is enlarged, not just placed at its own size.
        QVERIFY(scale > 1.5);
        // The spare space is split equally on both sides. For the 1058 x 450 example, that gives 0
        // across and (1080 − 450 × 1.815) / 2 ≈ 131.7 down.
        const QPointF margin((1920 - layout.width() * scale) / 2,
                             (1080 - layout.height() * scale) / 2);
        const QPoint inWindow = widget->mapTo(&rig.window, QPoint(0, 0));
        const QRect expected(qRound(margin.x() + inWindow.x() * scale),
                             qRound(margin.y() + inWindow.y() * scale),
                             qRound(widget->width() * scale), qRound(widget->height() * scale));
        const QRect shown = rig.onScreen(widget);
        // Two pixels of slack absorb rounding in the scene transform and in the bounding rectangle
        // of the mapped polygon.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        QVERIFY2(near(shown.left(), expected.left()) && near(shown.top(), expected.top()) &&
                     near(shown.width(), expected.width()) &&
                     near(shown.height(), expected.height()),
                 qPrintable(QStringLiteral("shown %1,%2 %3x%4, expected %5,%6 %7x%8")
                                .arg(shown.left())
                                .arg(shown.top())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(expected.left())
                                .arg(expected.top())
                                .arg(expected.width())
                                .arg(expected.height())));
    }

    void aCloseRequestIsRefusedWhileTheStopPathCloses() {
        Rig rig;
        QVERIFY(QTest::qWaitForWindowExposed(&rig.screen()));
        QSignalSpy closed(&rig.window, &SoundBoardWindow::closed);
        // A QCloseEvent starts out accepted, so isAccepted being false afterwards proves the
        // screen's handler ignored the request.
        QCloseEvent request;
        QApplication::sendEvent(&rig.screen(), &request);
        QVERIFY(!request.isAccepted());
        // Calling close() on the screen is refused the same way: it reports false, leaves the
        // screen shown and emits nothing.
        QVERIFY(!rig.screen().close());
        QVERIFY(rig.screen().isVisible());
        QCOMPARE(closed.count(), 0);

        // What a stop signal does.
        QVERIFY(rig.window.close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!rig.screen().isVisible());
    }

    void thePointerHidesWhenStillAndShowsWhenMoved() {
        Rig rig;
        QVERIFY(QTest::qWaitForWindowExposed(&rig.screen()));
        // The idle timer is already running when the screen first shows, with no override cursor
        // in place.
        QTimer& timer = rig.screen().pointerTimer();
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), KioskScreen::kPointerIdleMs);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // Runs the idle handler directly instead of waiting kPointerIdleMs.
        rig.screen().pointerIdle();
        QVERIFY(rig.screen().pointerHidden());
        // Hiding uses an application-wide BlankCursor override, so it covers every widget; showing
        // again must remove the override entirely, leaving none.
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

        // Any movement over the viewport brings the pointer back, and the timer keeps running so
        // that the next still spell hides it again.
        QTest::mouseMove(rig.screen().viewport(), QPoint(400, 300));
        QVERIFY(!rig.screen().pointerHidden());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(timer.isActive());
    }

    void aTapPressesACategoryOnce() {
        Rig rig;
        QVERIFY(QTest::qWaitForWindowExposed(&rig.screen()));
        // The tap is sent only once the screen is active as well as exposed.
        QVERIFY(QTest::qWaitForWindowActive(&rig.screen()));
        QPointingDevice* touch = QTest::createTouchDevice();
        // The tap lands at the centre of where cmdS0 appears on the viewport, so it also tests the
        // mapping back through the scale to the button.
        const QPoint centre = rig.onScreen(rig.at("cmdS0")).center();
        QTest::touchEvent(rig.screen().viewport(), touch).press(0, centre);
        QTest::touchEvent(rig.screen().viewport(), touch).release(0, centre);
        QCoreApplication::processEvents();
        // Exactly one start shows that a press and release become a single button press, not two.
        QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.start")), 1);
        // The played file is the category's .wav in Switch_1 under the library root.
        QCOMPARE(rig.wavFile.lastSet, rig.library.path() + QStringLiteral("/Switch_1/one.wav"));
    }
};

QTEST_MAIN(KioskScreenTest)
#include "kiosk_screen_test.moc"
