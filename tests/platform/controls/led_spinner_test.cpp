/*
 * Checks LedSpinner's layout, value handling and drawing. The layout is four digit cells and two
 * buttons at fixed design positions. The value is stored exactly as set but shown as four
 * right-aligned characters, clamped to what fits. Buttons, arrow keys and a held press first step
 * the value within the range and then emit upClicked or downClicked. Rendered images are inspected
 * cell by cell with render and countPixels to tell lit, inactive and face pixels apart, and
 * held-button repetition is driven by emitting the exposed repeat timer's timeout directly.
 */
#include "platform/controls/led_spinner.h"
#include "pixels.h"

#include <QtTest>

using namespace controls_test;

namespace {

// A pixel of a lit segment: white or nearly so. Inactive segments are a dark grey.
int litPixels(const QImage& img, const QRect& cell) {
    return countPixels(img, cell, isNearWhite);
}

}  // namespace

class LedSpinnerTest : public QObject {
    Q_OBJECT
private slots:
    void designGeometry() {
        LedSpinner s;
        // 81 x 29 is the design size; the panel also uses 81 x 28, and both heights are checked
        // below.
        QCOMPARE(s.sizeHint(), QSize(81, 29));
        s.resize(81, 29);
        // Four cells of 13 x 20, two pixels apart, inside the border space.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(s.digitRect(i).size(), QSize(13, 20));
            // right() is the cell's last column, so left minus right minus 1 counts the empty
            // columns between neighbouring cells.
            if (i > 0) QCOMPARE(s.digitRect(i).left() - s.digitRect(i - 1).right() - 1, 2);
        }
        QCOMPARE(s.digitRect(0).left(), LedSpinner::frameWidth + LedSpinner::borderSpace);
        // The buttons sit at the right, clear of the digits, up above down, within the widget.
        QVERIFY(s.upButtonRect().left() > s.digitRect(3).right() + LedSpinner::borderSpace);
        // 80 and 28 are the last column and row of the 81 x 29 widget, so the buttons reach its
        // right and bottom edges.
        QCOMPARE(s.upButtonRect().right(), 80);
        QVERIFY(s.upButtonRect().bottom() < s.downButtonRect().top());
        QCOMPARE(s.downButtonRect().bottom(), 28);
        for (int h : {28, 29}) {
            s.resize(81, h);
            QVERIFY(s.rect().contains(s.digitRect(0)));
            QVERIFY(s.rect().contains(s.digitRect(3)));
            QVERIFY(s.digitRect(0).top() >= LedSpinner::frameWidth + LedSpinner::borderSpace);
            QVERIFY(s.digitRect(0).bottom() <=
                    h - 1 - LedSpinner::frameWidth - LedSpinner::borderSpace);
        }
    }

    void rangeAndValue() {
        LedSpinner s;
        QSignalSpy changed(&s, &LedSpinner::valueChanged);
        s.setRange(8, 2048);
        QCOMPARE(s.minimum(), 8);
        QCOMPARE(s.maximum(), 2048);
        s.setValue(512);
        QCOMPARE(s.value(), 512);
        QCOMPARE(changed.count(), 1);
        // The signal carries the new value as its argument.
        QCOMPARE(changed.at(0).at(0).toInt(), 512);
        s.setValue(512);
        QCOMPARE(changed.count(), 1);  // no change, no notification
    }

    void setValueOutsideRangeIsShownAsWritten() {
        LedSpinner s;
        s.setRange(8, 2048);
        // setValue does not clamp: 4096 above 2048 and 4 below 8 are stored and shown as given,
        // the latter right-aligned in four characters.
        s.setValue(4096);
        QCOMPARE(s.value(), 4096);
        QCOMPARE(s.displayText(), QStringLiteral("4096"));
        s.setValue(4);
        QCOMPARE(s.value(), 4);
        QCOMPARE(s.displayText(), QStringLiteral("   4"));
        s.setRange(100, 200);  // a new range leaves the value alone
        QCOMPARE(s.value(), 4);
    }

    void displayText_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // The text is always four characters, right-aligned with spaces; a minus sign takes one of
        // the four, so negatives reach only -999.
        QTest::newRow("zero") << 0 << "   0";
        QTest::newRow("30") << 30 << "  30";
        QTest::newRow("512") << 512 << " 512";
        QTest::newRow("2048") << 2048 << "2048";
        QTest::newRow("-90") << -90 << " -90";
        QTest::newRow("-1") << -1 << "  -1";
        QTest::newRow("-999") << -999 << "-999";
        // Only the text clamps, to 9999 above and -999 below, and it does so even at the int
        // limits; the value read back stays exactly the one set.
        QTest::newRow("too big clamps") << 12345 << "9999";
        QTest::newRow("too small clamps") << -1000 << "-999";
        QTest::newRow("int max") << std::numeric_limits<int>::max() << "9999";
        QTest::newRow("int min") << std::numeric_limits<int>::min() << "-999";
    }

    void displayText() {
        QFETCH(int, value);
        QFETCH(QString, text);
        LedSpinner s;
        s.setValue(value);
        QCOMPARE(s.displayText(), text);
        QCOMPARE(s.value(), value);
    }

    void upInsideRangeStepsThenNotifies() {
        LedSpinner s;
        s.setRange(-90, -20);
        s.setValue(-90);
        QList<QString> order;
        // Each entry records the value the spinner holds when the signal fires, so the log shows
        // whether the step came before upClicked.
        connect(&s, &LedSpinner::valueChanged, this, [&](int v) {
            order << QStringLiteral("changed %1 (value %2)").arg(v).arg(s.value());
        });
        connect(&s, &LedSpinner::upClicked, this,
                [&] { order << QStringLiteral("up %1").arg(s.value()); });
        connect(&s, &LedSpinner::downClicked, this, [&] { order << QStringLiteral("down"); });
        QTest::mouseClick(&s, Qt::LeftButton, {}, s.upButtonRect().center());
        QCOMPARE(s.value(), -89);
        // The step and its valueChanged come first, then upClicked with the value already at -89.
        QCOMPARE(order, (QList<QString>{"changed -89 (value -89)", "up -89"}));
    }

    // The spinner's own step stays inside its range; the notification always follows.
    void ownStepAndNotification_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("pressUp");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("changes");
        // The rows fit a rule in which up steps only below the maximum and down only above the
        // minimum, so down from 4096 steps to 4095 even though that is still outside the range.
        QTest::newRow("up at maximum") << 8 << 2048 << 2048 << true << 2048 << 0;
        QTest::newRow("up above maximum") << 8 << 2048 << 4096 << true << 4096 << 0;
        QTest::newRow("down above maximum") << 8 << 2048 << 4096 << false << 4095 << 1;
        QTest::newRow("down inside") << 0 << 1000 << 1 << false << 0 << 1;
        QTest::newRow("down at minimum") << 0 << 1000 << 0 << false << 0 << 0;
    }

    void ownStepAndNotification() {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, start);
        QFETCH(bool, pressUp);
        LedSpinner s;
        s.setRange(minimum, maximum);
        s.setValue(start);
        QSignalSpy changed(&s, &LedSpinner::valueChanged);
        QSignalSpy up(&s, &LedSpinner::upClicked);
        QSignalSpy down(&s, &LedSpinner::downClicked);
        const QRect button = pressUp ? s.upButtonRect() : s.downButtonRect();
        QTest::mouseClick(&s, Qt::LeftButton, {}, button.center());
        QTEST(s.value(), "value");
        // valueChanged fires once, and only when the value moved; the pressed button's clicked
        // signal fires either way.
        QTEST(int(changed.count()), "changes");
        if (!changed.isEmpty()) QCOMPARE(changed.at(0).at(0).toInt(), s.value());
        QCOMPARE(up.count(), pressUp ? 1 : 0);
        QCOMPARE(down.count(), pressUp ? 0 : 1);
    }

    void handlerMayOverwriteTheOwnStep() {
        // fftLenSpin's window doubles on up: the value it writes is the one shown after.
        LedSpinner s;
        s.setRange(8, 2048);
        s.setValue(512);
        // upClicked runs after the spinner's own step, so this handler's 1024 replaces the 513
        // just stepped to.
        connect(&s, &LedSpinner::upClicked, this, [&] { s.setValue(1024); });
        QTest::mouseClick(&s, Qt::LeftButton, {}, s.upButtonRect().center());
        QCOMPARE(s.value(), 1024);
        QCOMPARE(s.displayText(), QStringLiteral("1024"));
    }

    void clickOnDigitsDoesNothing() {
        LedSpinner s;
        s.setRange(0, 10);
        s.setValue(5);
        QSignalSpy up(&s, &LedSpinner::upClicked);
        QSignalSpy down(&s, &LedSpinner::downClicked);
        // A digit cell's centre lies on neither button, so nothing steps or fires.
        QTest::mouseClick(&s, Qt::LeftButton, {}, s.digitRect(2).center());
        QCOMPARE(s.value(), 5);
        QCOMPARE(up.count() + down.count(), 0);
    }

    void keysActAsButtons() {
        LedSpinner s;
        s.setRange(0, 10);
        s.setValue(10);
        QSignalSpy up(&s, &LedSpinner::upClicked);
        QSignalSpy down(&s, &LedSpinner::downClicked);
        // At the maximum of 10, Up only emits upClicked; Down then steps to 9 as well as emitting
        // downClicked.
        QTest::keyClick(&s, Qt::Key_Up);
        QCOMPARE(s.value(), 10);
        QCOMPARE(up.count(), 1);
        QTest::keyClick(&s, Qt::Key_Down);
        QCOMPARE(s.value(), 9);
        QCOMPARE(down.count(), 1);
    }

    void heldButtonRepeats() {
        // The repeat timer is driven by hand: no test waits for wall-clock time.
        LedSpinner s;
        s.setRange(0, 1000);
        s.setValue(0);
        QSignalSpy up(&s, &LedSpinner::upClicked);
        QTimer& timer = s.repeatTimer();
        QVERIFY(!timer.isActive());
        // The press steps and notifies once straight away and starts the timer with a 400 ms first
        // delay; the first timeout switches it to 75 ms, so two timeouts bring the count to 3 and
        // the value from 0 to 3.
        QTest::mousePress(&s, Qt::LeftButton, {}, s.upButtonRect().center());
        QCOMPARE(up.count(), 1);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 400);
        // Invoking the timeout signal by name emits it on this thread at once, in place of the
        // timer firing.
        QMetaObject::invokeMethod(&timer, "timeout");
        QCOMPARE(timer.interval(), 75);
        QMetaObject::invokeMethod(&timer, "timeout");
        QCOMPARE(up.count(), 3);
        QCOMPARE(s.value(), 3);

        // Dragged off the button: the repeat pauses; back on, it goes on.
        QTest::mouseMove(&s, s.digitRect(0).center());
        QMetaObject::invokeMethod(&timer, "timeout");
        QCOMPARE(up.count(), 3);
        QTest::mouseMove(&s, s.upButtonRect().center());
        QMetaObject::invokeMethod(&timer, "timeout");
        QCOMPARE(up.count(), 4);

        QTest::mouseRelease(&s, Qt::LeftButton, {}, s.upButtonRect().center());
        // Release stops the timer and leaves the value at 4.
        QVERIFY(!timer.isActive());
        QCOMPARE(s.value(), 4);

        // With auto-repeat off the press starts no timer, and press plus release step down once,
        // from 4 to 3.
        s.setAutoRepeat(false);
        QTest::mousePress(&s, Qt::LeftButton, {}, s.downButtonRect().center());
        QVERIFY(!timer.isActive());
        QTest::mouseRelease(&s, Qt::LeftButton, {}, s.downButtonRect().center());
        QCOMPARE(s.value(), 3);
    }

    void renderingBlanksLeadingZeros_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<bool>>("cellLit");
        // Leading zeros are blank rather than drawn as 0, so 30 lights only the last two cells at
        // both heights. 0 still lights the units cell, and for -90 the second cell lights because
        // it holds the minus.
        QTest::newRow("30 at 81x29") << 29 << 30 << QList<bool>{false, false, true, true};
        QTest::newRow("30 at 81x28") << 28 << 30 << QList<bool>{false, false, true, true};
        QTest::newRow("512") << 29 << 512 << QList<bool>{false, true, true, true};
        QTest::newRow("2048") << 28 << 2048 << QList<bool>{true, true, true, true};
        QTest::newRow("0") << 29 << 0 << QList<bool>{false, false, false, true};
        QTest::newRow("-90") << 28 << -90 << QList<bool>{false, true, true, true};
    }

    void renderingBlanksLeadingZeros() {
        QFETCH(int, height);
        QFETCH(int, value);
        QFETCH(QList<bool>, cellLit);
        LedSpinner s;
        s.resize(81, height);
        s.setValue(value);
        const QImage img = render(s);
        QCOMPARE(img.size(), QSize(81, height));
        for (int i = 0; i < 4; ++i) {
            const QRect cell = s.digitRect(i);
            const int lit = litPixels(img, cell);
            if (cellLit[i])
                QVERIFY2(lit > 8, qPrintable(QStringLiteral("cell %1 should be lit").arg(i)));
            else
                QVERIFY2(
                    lit == 0,
                    qPrintable(
                        QStringLiteral("cell %1 should be blank, %2 lit pixels").arg(i).arg(lit)));
            // Blank or not, the cell shows its grey inactive segments (every digit but 8 has
            // some) on the dark face.
            const QRgb inactive = s.inactiveColor().rgb();
            const QRgb face = s.backgroundColor().rgb();
            // An 8 lights all seven segments, leaving no inactive grey in its cell; every other
            // character, a blank included, shows some.
            if (s.displayText().at(i) != QLatin1Char('8'))
                QVERIFY(countPixels(img, cell, [&](QRgb c) { return c == inactive; }) > 0);
            // The face colour must show somewhere in every cell.
            QVERIFY(countPixels(img, cell, [&](QRgb c) { return c == face; }) > 0);
        }
    }

    void minusIsTheMiddleSegment() {
        LedSpinner s;
        s.resize(81, 28);
        s.setValue(-90);
        const QImage img = render(s);
        const QRect cell = s.digitRect(1);
        // In the 20-row cell the minus must light rows 8 to 11, while the top seven rows and rows
        // 13 to 19 stay dark.
        const QRect middleBand(cell.left(), cell.top() + 8, cell.width(), 4);
        QVERIFY(litPixels(img, middleBand) > 8);
        QCOMPARE(litPixels(img, QRect(cell.left(), cell.top(), cell.width(), 7)), 0);
        QCOMPARE(litPixels(img, QRect(cell.left(), cell.top() + 13, cell.width(), 7)), 0);
    }

    void eightLightsEverySegment() {
        // 8 and 1: an eight lights far more of its cell than a one, on the right edge only.
        LedSpinner s;
        s.setValue(8);
        // Both values are single digits, so with right alignment they land in the units cell,
        // index 3.
        const int eight = litPixels(render(s), s.digitRect(3));
        s.setValue(1);
        const QImage one = render(s);
        const QRect cell = s.digitRect(3);
        const int oneLit = litPixels(one, cell);
        QVERIFY(eight > 2 * oneLit);
        // For a one, the left 6 of the cell's 13 columns hold no lit pixel.
        QCOMPARE(litPixels(one, QRect(cell.left(), cell.top(), 6, cell.height())), 0);
    }
};

// Rendering and synthetic mouse and key events need a GUI application, hence QTEST_MAIN.
QTEST_MAIN(LedSpinnerTest)
#include "led_spinner_test.moc"
