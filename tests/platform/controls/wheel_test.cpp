#include "platform/controls/wheel.h"
#include "pixels.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace controls_test;

namespace {

// A point at `radius` from the wheel's centre, `degrees` clockwise from straight up.
QPoint pointAt(const Wheel& w, double degrees, double radius = 20) {
    const double a = degrees * std::numbers::pi / 180;
    const QPointF c = w.knobCenter();
    return QPointF(c.x() + radius * std::sin(a), c.y() - radius * std::cos(a)).toPoint();
}

void sendWheel(Wheel& w, int delta) {
    const QPointF at(30, 30);
    QWheelEvent e(at, w.mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// A drag in small moves along a circle, from one angle to another.
void drag(Wheel& w, double from, double to, int steps = 20) {
    QTest::mousePress(&w, Qt::LeftButton, {}, pointAt(w, from));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(&w, pointAt(w, from + (to - from) * i / steps));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, pointAt(w, to));
}

}  // namespace

class WheelTest : public QObject {
    Q_OBJECT
private slots:
    void defaults() {
        Wheel w;
        QCOMPARE(w.sizeHint(), QSize(60, 60));
        QCOMPARE(w.size(), QSize(60, 60));
        QCOMPARE(w.minimum(), 0);
        QCOMPARE(w.maximum(), 32768);
        QCOMPARE(w.value(), 0);
        QCOMPARE(w.singleStep(), 512);
        QCOMPARE(w.pageStep(), 4096);
        QVERIFY(w.focusPolicy() & Qt::TabFocus);
        QVERIFY(w.focusPolicy() & Qt::ClickFocus);
    }

    void setValueClampsAndNotifiesOnChangeOnly() {
        Wheel w;
        QSignalSpy spy(&w, &Wheel::valueChanged);
        w.setValue(16384);
        QCOMPARE(w.value(), 16384);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 16384);
        w.setValue(16384);
        QCOMPARE(spy.count(), 1);
        w.setValue(40000);
        QCOMPARE(w.value(), 32768);
        w.setValue(-5);
        QCOMPARE(w.value(), 0);
        QCOMPARE(spy.count(), 3);
    }

    void rangeClampsTheValue() {
        Wheel w;
        w.setValue(30000);
        QSignalSpy spy(&w, &Wheel::valueChanged);
        w.setRange(-100, 100);
        QCOMPARE(w.minimum(), -100);
        QCOMPARE(w.maximum(), 100);
        QCOMPARE(w.value(), 100);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(w.singleStep(), 3);
        QCOMPARE(w.pageStep(), 25);
        w.setRange(-100, 200);
        QCOMPARE(spy.count(), 1);
        w.setRange(5, 1);  // an empty range collapses onto its minimum
        QCOMPARE(w.maximum(), 5);
        QCOMPARE(w.value(), 5);
        w.setRange(0, 10);
        QCOMPARE(w.singleStep(), 1);  // never below 1
        w.setSingleStep(2);
        w.setPageStep(5);
        w.setValue(0);
        QTest::keyClick(&w, Qt::Key_Up);
        QCOMPARE(w.value(), 2);
        QTest::keyClick(&w, Qt::Key_PageUp);
        QCOMPARE(w.value(), 7);
    }

    void keys() {
        Wheel w;
        w.setValue(16384);
        QSignalSpy spy(&w, &Wheel::valueChanged);
        QTest::keyClick(&w, Qt::Key_Up);
        QCOMPARE(w.value(), 16384 + 512);
        QTest::keyClick(&w, Qt::Key_Down);
        QTest::keyClick(&w, Qt::Key_Left);
        QCOMPARE(w.value(), 16384 - 512);
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(w.value(), 16384);
        QTest::keyClick(&w, Qt::Key_PageUp);
        QCOMPARE(w.value(), 16384 + 4096);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.value(), 16384 - 4096);
        QTest::keyClick(&w, Qt::Key_End);
        QCOMPARE(w.value(), 32768);
        QCOMPARE(spy.count(), 8);
        QTest::keyClick(&w, Qt::Key_PageUp);  // stops at the end
        QCOMPARE(w.value(), 32768);
        QCOMPARE(spy.count(), 8);
        QTest::keyClick(&w, Qt::Key_Home);
        QCOMPARE(w.value(), 0);
        QTest::keyClick(&w, Qt::Key_Down);
        QCOMPARE(w.value(), 0);
        QCOMPARE(spy.count(), 9);
        QCOMPARE(spy.last().at(0).toInt(), 0);
    }

    void scrollWheel() {
        Wheel w;
        w.setValue(16384);
        QSignalSpy spy(&w, &Wheel::valueChanged);
        sendWheel(w, 120);
        QCOMPARE(w.value(), 16384 + 512);
        sendWheel(w, -360);
        QCOMPARE(w.value(), 16384 - 1024);
        // A high-resolution wheel: small deltas add up to a notch.
        sendWheel(w, 60);
        QCOMPARE(w.value(), 16384 - 1024);
        sendWheel(w, 60);
        QCOMPARE(w.value(), 16384 - 512);
        QCOMPARE(spy.count(), 3);
        w.setValue(32768 - 100);
        sendWheel(w, 120);
        QCOMPARE(w.value(), 32768);
    }

    void dragTurnsByTheAngle() {
        // Angles on the axes land on whole pixels, so the turns below are exact.
        Wheel w;
        w.setValue(16384);
        QSignalSpy spy(&w, &Wheel::valueChanged);
        // 90 degrees clockwise is 90/300 of the range.
        drag(w, 0, 90);
        QCOMPARE(w.value(), 16384 + 9830);
        QVERIFY(spy.count() > 1);
        QCOMPARE(spy.last().at(0).toInt(), w.value());
        // Anticlockwise, starting anywhere: the knob turns by the angle, it does not jump
        // to the pointer.
        drag(w, -90, -180);
        QCOMPARE(w.value(), 16384);
        // Across straight down (180 to -180) is a short turn, not a jump.
        w.setValue(0);
        drag(w, 90, 270);
        QCOMPARE(w.value(), 19661);  // 180/300 of 32768, rounded
    }

    void dragStopsAtTheEndsAndComesBack() {
        Wheel w;
        w.setValue(30000);
        // Far past the maximum...
        drag(w, 0, 200, 40);
        QCOMPARE(w.value(), 32768);
        // ...and back: the knob leaves the end as soon as the pointer turns back.
        drag(w, 180, 90, 6);
        QCOMPARE(w.value(), 32768 - 9830);
        drag(w, 0, -400, 40);
        QCOMPARE(w.value(), 0);
    }

    void pressAloneAndOtherButtonsChangeNothing() {
        Wheel w;
        w.setValue(1000);
        QSignalSpy spy(&w, &Wheel::valueChanged);
        QTest::mouseClick(&w, Qt::LeftButton, {}, pointAt(w, 120));
        QTest::mousePress(&w, Qt::RightButton, {}, pointAt(w, 0));
        QTest::mouseMove(&w, pointAt(w, 90));
        QTest::mouseRelease(&w, Qt::RightButton, {}, pointAt(w, 90));
        QCOMPARE(w.value(), 1000);
        QCOMPARE(spy.count(), 0);
    }

    void angles() {
        Wheel w;
        QCOMPARE(w.angleForValue(0), -150.0);
        QCOMPARE(w.angleForValue(16384), 0.0);
        QCOMPARE(w.angleForValue(32768), 150.0);
    }

    void blackTickScale() {
        Wheel w;
        const QImage img = render(w);
        // Thin ticks are antialiased, so "dark" is generous; the face around is light grey.
        auto isDark = [](QRgb c) { return qGray(c) < 110; };
        // Each of the 11 ticks has dark pixels on its ray, between the knob and the edge.
        for (int i = 0; i < 11; ++i) {
            const double a = -150 + 30.0 * i;
            const QPoint p = pointAt(w, a, 12 + 3 + 3);
            QVERIFY2(countPixels(img, QRect(p - QPoint(1, 1), QSize(3, 3)), isDark) > 0,
                     qPrintable(QStringLiteral("tick %1").arg(i)));
        }
        // Ticks 0, 5 and 10 reach the full size of 7; the others stop short of it.
        for (int i = 0; i < 11; ++i) {
            const QPoint tip = pointAt(w, -150 + 30.0 * i, 12 + 3 + 6.2);
            const bool dark = isDark(img.pixel(tip));
            QCOMPARE(dark, i % 5 == 0);
        }
        // Between the ticks, and in the gap at the bottom, there is no scale.
        QCOMPARE(countPixels(img, QRect(pointAt(w, 180, 19) - QPoint(1, 1), QSize(3, 3)), isDark),
                 0);
        QCOMPARE(countPixels(img, QRect(pointAt(w, 15, 19), QSize(1, 1)), isDark), 0);
    }

    void pointerFollowsTheValue() {
        Wheel w;
        auto pointerDarkAt = [&](double angle) {
            const QImage img = render(w);
            return countPixels(img, QRect(pointAt(w, angle, 6) - QPoint(1, 1), QSize(3, 3)),
                               [](QRgb c) { return qGray(c) < 70; }) > 0;
        };
        w.setValue(0);
        QVERIFY(pointerDarkAt(-150));
        QVERIFY(!pointerDarkAt(150));
        w.setValue(32768);
        QVERIFY(pointerDarkAt(150));
        QVERIFY(!pointerDarkAt(-150));
    }
};

QTEST_MAIN(WheelTest)
#include "wheel_test.moc"
