/*
 * Tests MultiSwitch, a vertical selector of numbered positions. It covers clamping and change-only
 * positionChanged notifications, how a new positionCount pulls the position in, and the mapping
 * between positions and y coordinates. It also covers input from mouse clicks, drags, keys and the
 * scroll wheel. Most tests first call makePaletteSwitch, which sizes the switch to 20 x 101, gives
 * it nine positions and selects position 1, so the expected positions below start from 1. Signal
 * spies are made after that setup, so its own notification is never counted.
 */
#include "platform/controls/multi_switch.h"
#include "pixels.h"

#include <QtTest>

using namespace controls_test;

namespace {

// The palette switch as the window designs it: nine positions, at 20 x 101.
void makePaletteSwitch(MultiSwitch& s) {
    s.resize(20, 101);
    s.setPositionCount(9);
    // Position 1 is where the key and wheel tests start: Down or one wheel notch down goes to 2,
    // and two steps up go to 0.
    s.setPosition(1);
}

}  // namespace

class MultiSwitchTest : public QObject {
    Q_OBJECT
private slots:
    void defaults() {
        MultiSwitch s;
        QCOMPARE(s.sizeHint(), QSize(20, 101));
        QCOMPARE(s.position(), 0);
        // Only requires at least one position; the default count itself is not fixed here.
        QVERIFY(s.positionCount() >= 1);
        QVERIFY(s.focusPolicy() & Qt::TabFocus);
        QVERIFY(s.focusPolicy() & Qt::ClickFocus);
    }

    void setPositionClampsAndNotifiesOnChangeOnly() {
        MultiSwitch s;
        s.setPositionCount(9);
        QSignalSpy spy(&s, &MultiSwitch::positionChanged);
        s.setPosition(1);
        QCOMPARE(s.position(), 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        s.setPosition(1);
        QCOMPARE(spy.count(), 1);
        // With nine positions the last index is 8, so 42 clamps to 8 and the notification carries
        // 8, not 42.
        s.setPosition(42);
        QCOMPARE(s.position(), 8);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), 8);
        s.setPosition(9);
        QCOMPARE(spy.count(), 2);  // clamps to 8, which it already is
        // -3 clamps to 0, which is a change from 8 and so the third notification.
        s.setPosition(-3);
        QCOMPARE(s.position(), 0);
        QCOMPARE(spy.count(), 3);
    }

    void positionCount() {
        MultiSwitch s;
        s.setPositionCount(9);
        QCOMPARE(s.positionCount(), 9);
        s.setPosition(8);
        QSignalSpy spy(&s, &MultiSwitch::positionChanged);
        // Going from 9 to 5 positions makes the last index 4, so position 8 drops to 4 with one
        // notification. Growing to 12 leaves 4 alone and emits nothing.
        s.setPositionCount(5);  // the position follows the new last one
        QCOMPARE(s.positionCount(), 5);
        QCOMPARE(s.position(), 4);
        QCOMPARE(spy.count(), 1);
        s.setPositionCount(12);
        QCOMPARE(s.position(), 4);
        QCOMPARE(spy.count(), 1);
        // A count of 0 is raised to 1, which leaves only position 0.
        s.setPositionCount(0);
        QCOMPARE(s.positionCount(), 1);
        QCOMPARE(s.position(), 0);
    }

    void positionsRunTopToBottomInsideTheWidget() {
        MultiSwitch s;
        makePaletteSwitch(s);
        for (int i = 0; i < 9; ++i) {
            // Every position's y lies strictly inside the 101-pixel height, and neighbours are
            // more than 8 pixels apart, so positionAt maps each position's own y back to that
            // position.
            QVERIFY(s.positionY(i) > 0 && s.positionY(i) < 100);
            if (i > 0) QVERIFY(s.positionY(i) > s.positionY(i - 1) + 8);
            QCOMPARE(s.positionAt(s.positionY(i)), i);
        }
        // Points beyond the first and last position still map to the nearest end.
        QCOMPARE(s.positionAt(0), 0);
        QCOMPARE(s.positionAt(100), 8);
        // The knob stays inside the widget at both position 1 and the last position, 8.
        QVERIFY(s.rect().contains(s.knobRect()));
        s.setPosition(8);
        QVERIFY(s.rect().contains(s.knobRect()));
    }

    void clickPicksTheNearestPosition() {
        MultiSwitch s;
        makePaletteSwitch(s);
        QSignalSpy spy(&s, &MultiSwitch::positionChanged);
        // A click 3 pixels below position 6 picks 6 as the nearest position. The next click, at x
        // 3 and 2 pixels above, picks the same position, so x plays no part.
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(10, s.positionY(6) + 3));
        QCOMPARE(s.position(), 6);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 6);
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(3, s.positionY(6) - 2));
        QCOMPARE(spy.count(), 1);  // same position again: no notification
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(10, 1));
        QCOMPARE(s.position(), 0);
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(10, 100));
        QCOMPARE(s.position(), 8);
        // Three notifications so far: 6, then 0, then 8.
        QCOMPARE(spy.count(), 3);
        // The right button is ignored, so the position stays at 8.
        QTest::mouseClick(&s, Qt::RightButton, {}, QPoint(10, s.positionY(2)));
        QCOMPARE(s.position(), 8);
    }

    void dragFollowsThePointer() {
        MultiSwitch s;
        makePaletteSwitch(s);
        QSignalSpy spy(&s, &MultiSwitch::positionChanged);
        // A press on the current position emits nothing. Moving while held goes to 4, and the
        // release at the same spot adds nothing, so the whole drag gives one notification.
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(10, s.positionY(1)));
        QCOMPARE(spy.count(), 0);
        QTest::mouseMove(&s, QPoint(10, s.positionY(4)));
        QCOMPARE(s.position(), 4);
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(10, s.positionY(4)));
        QCOMPARE(spy.count(), 1);
    }

    void keysMoveOnePosition() {
        MultiSwitch s;
        makePaletteSwitch(s);
        QSignalSpy spy(&s, &MultiSwitch::positionChanged);
        // From 1, Down gives 2 and two Ups give 1 and then 0, which is three notifications. Down
        // moves to a higher index, further down the widget.
        QTest::keyClick(&s, Qt::Key_Down);
        QCOMPARE(s.position(), 2);
        QTest::keyClick(&s, Qt::Key_Up);
        QTest::keyClick(&s, Qt::Key_Up);
        QCOMPARE(s.position(), 0);
        QCOMPARE(spy.count(), 3);
        QTest::keyClick(&s, Qt::Key_Up);  // at the top already
        QCOMPARE(s.position(), 0);
        QCOMPARE(spy.count(), 3);
        // End jumps to the last position and Home to the first, which brings the total to 5. The
        // Down pressed at the end changes nothing.
        QTest::keyClick(&s, Qt::Key_End);
        QCOMPARE(s.position(), 8);
        QTest::keyClick(&s, Qt::Key_Down);
        QCOMPARE(s.position(), 8);
        QTest::keyClick(&s, Qt::Key_Home);
        QCOMPARE(s.position(), 0);
        QCOMPARE(spy.count(), 5);
    }

    void scrollWheel() {
        MultiSwitch s;
        makePaletteSwitch(s);
        const QPointF at(10, 50);
        // A delta of -120 is one notch down and moves from 1 to 2. The +240 below is two notches
        // up and moves from 2 to 0.
        QWheelEvent down(at, s.mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(&s, &down);
        QCOMPARE(s.position(), 2);
        QWheelEvent up(at, s.mapToGlobal(at), {}, QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&s, &up);
        QCOMPARE(s.position(), 0);
    }

    void knobDrawnAtItsPosition() {
        MultiSwitch s;
        makePaletteSwitch(s);
        // The colours come from the widget's palette, so the checks follow whatever style is
        // active.
        const QColor face = s.palette().color(QPalette::Button);
        const QColor shadow = s.palette().color(QPalette::Shadow);
        // The knob's grip: a shadow-coloured line across the middle of the knob, left of
        // the track.
        auto gripPoint = [&] {
            const QRect k = s.knobRect();
            // The grip is sampled 2 pixels in from the knob's left edge, at its vertical middle.
            return QPoint(k.left() + 2, k.top() + k.height() / 2);
        };
        const QPoint grip1 = gripPoint();
        QImage img = render(s);
        QCOMPARE(QColor(img.pixel(grip1)).name(), shadow.name());
        // Two pixels above the grip the colour is the face again, so the grip line is less than 2
        // pixels thick above its middle.
        QCOMPARE(QColor(img.pixel(grip1 - QPoint(0, 2))).name(), face.name());

        s.setPosition(7);
        const QPoint grip7 = gripPoint();
        QVERIFY(grip7.y() > grip1.y());
        img = render(s);
        QCOMPARE(QColor(img.pixel(grip7)).name(), shadow.name());
        // After moving to 7, the old grip point shows the face, so the knob's old place is
        // repainted.
        QCOMPARE(QColor(img.pixel(grip1)).name(), face.name());  // the old place is empty again

        // The background is the button face.
        QCOMPARE(QColor(img.pixel(1, s.positionY(3) + 4)).name(), face.name());
    }
};

QTEST_MAIN(MultiSwitchTest)
#include "multi_switch_test.moc"
