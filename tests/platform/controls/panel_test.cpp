/*
 * Tests Panel as a QFrame with a 2-pixel frame. It checks the contents rectangle, that child
 * widgets keep positions relative to the panel when the panel moves, and the colours of the
 * border, bevel and face read back from a rendered image.
 */
#include "platform/controls/panel.h"
#include "pixels.h"

#include <QLabel>
#include <QtTest>

using namespace controls_test;

class PanelTest : public QObject {
    Q_OBJECT
private slots:
    void isAFrameWithABorder() {
        Panel panel;
        QVERIFY(qobject_cast<QFrame*>(&panel) != nullptr);
        QCOMPARE(panel.frameWidth(), 2);
        panel.resize(100, 60);
        // 100 x 60 minus 2 pixels on each side gives 96 x 56 at (2, 2).
        QCOMPARE(panel.contentsRect(), QRect(2, 2, 96, 56));
    }

    void childrenMoveWithThePanel() {
        QWidget window;
        window.resize(800, 500);
        Panel panel(&window);
        panel.setGeometry(0, 8, 729, 441);
        QLabel child(QStringLiteral("x"), &panel);
        child.setGeometry(636, 24, 81, 29);
        // A child at (636, 24) inside a panel at y 8 lands at (636, 32) in the window.
        QCOMPARE(child.mapTo(&window, QPoint(0, 0)), QPoint(636, 32));

        panel.setGeometry(QRect(8, 40, 729, 441));
        QCOMPARE(panel.geometry(), QRect(8, 40, 729, 441));
        QCOMPARE(child.pos(), QPoint(636, 24));  // still where it was placed in the panel
        // After the panel moves to (8, 40), the window point is 636 + 8, 24 + 40 = (644, 64).
        QCOMPARE(child.mapTo(&window, QPoint(0, 0)), QPoint(644, 64));
    }

    void drawsASingleBorderAndARaisedBevel() {
        Panel panel;
        panel.resize(60, 40);
        const QPalette pal = panel.palette();
        const QImage img = render(panel);
        // The single border all round.
        for (const QPoint p : {QPoint(0, 0), QPoint(30, 0), QPoint(0, 20), QPoint(59, 20),
                               QPoint(30, 39), QPoint(59, 39)})
            QCOMPARE(QColor(img.pixel(p)).name(), pal.color(QPalette::Shadow).name());
        // Raised: light on the top and left inside it, dark on the bottom and right.
        QCOMPARE(QColor(img.pixel(30, 1)).name(), pal.color(QPalette::Light).name());
        // Row 1 and column 1 lie just inside the shadow border at row 0 and column 0.
        QCOMPARE(QColor(img.pixel(1, 20)).name(), pal.color(QPalette::Light).name());
        // Row 38 and column 58 lie just inside the last row 39 and last column 59 of the 60 x 40
        // image.
        QCOMPARE(QColor(img.pixel(30, 38)).name(), pal.color(QPalette::Dark).name());
        QCOMPARE(QColor(img.pixel(58, 20)).name(), pal.color(QPalette::Dark).name());
        // The face is the window background.
        QCOMPARE(QColor(img.pixel(30, 20)).name(), pal.color(QPalette::Window).name());
    }
};

QTEST_MAIN(PanelTest)
#include "panel_test.moc"
