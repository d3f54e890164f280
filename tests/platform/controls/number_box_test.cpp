/*
 * Tests NumberBox, a line edit that holds an integer clamped to a range and shows it as its text.
 * The tests change it through setValue and setRange and also by typed keys. They check that
 * valueChanged fires only when the number really changes, and that text the validator refuses
 * never reaches the box. They also check that an emptied box keeps its value and gets the text
 * back on Return or on losing focus. The last test renders boxes at two small sizes and checks
 * that their digits fit and are drawn.
 */
#include "platform/controls/number_box.h"
#include "pixels.h"

#include <QtTest>

#include <limits>

using namespace controls_test;

class NumberBoxTest : public QObject {
    Q_OBJECT
private slots:
    void defaults() {
        NumberBox b;
        QCOMPARE(b.minimum(), 0);
        // The default range runs from 0 to the largest int, so any non-negative value is accepted
        // until setRange narrows it.
        QCOMPARE(b.maximum(), std::numeric_limits<int>::max());
        QCOMPARE(b.value(), 0);
        QCOMPARE(b.text(), QStringLiteral("0"));
        // The validator filters typed text; invalidTextIsRefused depends on it.
        QVERIFY(b.validator() != nullptr);
    }

    void setValueShowsTextAndNotifiesOnChangeOnly() {
        NumberBox b;
        QSignalSpy spy(&b, &NumberBox::valueChanged);
        b.setValue(31);
        QCOMPARE(b.text(), QStringLiteral("31"));
        QCOMPARE(b.value(), 31);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 31);
        b.setValue(31);
        QCOMPARE(spy.count(), 1);
        b.setValue(0);
        QCOMPARE(b.text(), QStringLiteral("0"));
        QCOMPARE(spy.count(), 2);
    }

    void setValueClampsToTheRange() {
        NumberBox b;
        b.setRange(0, 10);
        b.setValue(5);
        QSignalSpy spy(&b, &NumberBox::valueChanged);
        // In the range 0 to 10, 12 clamps to 10 and -3 clamps to 0. Both are changes from the
        // value before, so there are two notifications and the text shows the clamped number.
        b.setValue(12);
        QCOMPARE(b.value(), 10);
        QCOMPARE(b.text(), QStringLiteral("10"));
        b.setValue(-3);
        QCOMPARE(b.value(), 0);
        QCOMPARE(spy.count(), 2);
    }

    void rangeClampsTheValue() {
        NumberBox b;
        b.setValue(25);
        QSignalSpy spy(&b, &NumberBox::valueChanged);
        // Narrowing the range below the current 25 pulls the value to 10, updates the text and
        // notifies once.
        b.setRange(0, 10);
        QCOMPARE(b.minimum(), 0);
        QCOMPARE(b.maximum(), 10);
        QCOMPARE(b.value(), 10);
        QCOMPARE(b.text(), QStringLiteral("10"));
        QCOMPARE(spy.count(), 1);
    }

    void typingNotifiesEachValidNumber() {
        // The answer wait box: range 0 to 10, value 5.
        NumberBox b;
        b.setRange(0, 10);
        b.setValue(5);
        QList<int> seen;
        connect(&b, &NumberBox::valueChanged, this, [&](int v) {
            // The value is already updated when valueChanged fires.
            QCOMPARE(b.value(), v);  // the value read in the notification is the new one
            seen << v;
        });
        b.selectAll();
        // The "1" replaces the selected "5" and is a valid number, so it notifies 1. The "0" then
        // makes "10" and notifies 10. Each valid number in between is reported.
        QTest::keyClicks(&b, "10");
        QCOMPARE(b.text(), QStringLiteral("10"));
        QCOMPARE(b.value(), 10);
        QCOMPARE(seen, (QList<int>{1, 10}));

        // Backspace leaves "1", which notifies 1 again.
        QTest::keyClick(&b, Qt::Key_Backspace);
        QCOMPARE(b.value(), 1);
        QCOMPARE(seen, (QList<int>{1, 10, 1}));
    }

    void invalidTextIsRefused() {
        NumberBox b;
        b.setRange(0, 10);
        b.setValue(5);
        QSignalSpy spy(&b, &NumberBox::valueChanged);
        b.selectAll();
        QTest::keyClicks(&b, "x");
        QCOMPARE(b.text(), QStringLiteral("5"));  // letters cannot be typed
        // end(false) and home(false) move the cursor without selecting, so the next key adds to
        // the text instead of replacing it.
        b.end(false);
        QTest::keyClicks(&b, "7");
        QCOMPARE(b.text(), QStringLiteral("5"));  // 57 is beyond the maximum
        b.home(false);
        QTest::keyClicks(&b, "1");
        QCOMPARE(b.text(), QStringLiteral("5"));  // and so is 15
        QTest::keyClicks(&b, "-");
        QCOMPARE(b.text(), QStringLiteral("5"));  // no minus with a minimum of 0
        QCOMPARE(b.value(), 5);
        // None of the refused keys changed the value, so nothing was notified.
        QCOMPARE(spy.count(), 0);
    }

    void emptyTextKeepsTheValueAndIsRestored() {
        NumberBox b;
        b.setRange(0, 10);
        b.setValue(5);
        QSignalSpy spy(&b, &NumberBox::valueChanged);
        b.selectAll();
        // Empty text is allowed while editing, but it keeps the value at 5 and emits nothing.
        QTest::keyClick(&b, Qt::Key_Backspace);
        QCOMPARE(b.text(), QString());
        QCOMPARE(b.value(), 5);
        QCOMPARE(spy.count(), 0);
        // Return puts back the text of the held value.
        QTest::keyClick(&b, Qt::Key_Return);
        QCOMPARE(b.text(), QStringLiteral("5"));

        b.selectAll();
        QTest::keyClick(&b, Qt::Key_Delete);
        QCOMPARE(b.text(), QString());
        // The FocusOut event is sent directly, so the box needs no real focus to restore its text.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&b, &out);
        QCOMPARE(b.text(), QStringLiteral("5"));
        QCOMPARE(spy.count(), 0);
    }

    void sameNumberTypedAgainIsNoChange() {
        NumberBox b;
        b.setValue(3);
        QSignalSpy spy(&b, &NumberBox::valueChanged);
        b.selectAll();
        QTest::keyClicks(&b, "3");
        QCOMPARE(b.value(), 3);
        QCOMPARE(spy.count(), 0);
        b.home(false);
        // The text becomes "03", but its number is still the current 3, so no notification follows
        // even though the text differs from "3".
        QTest::keyClicks(&b, "0");  // "03" is still 3
        QCOMPARE(b.text(), QStringLiteral("03"));
        QCOMPARE(b.value(), 3);
        QCOMPARE(spy.count(), 0);
    }

    void negativeRange() {
        NumberBox b;
        // A minimum of -50 allows the minus sign. "-" on its own is kept as text but gives no
        // value, so it does not notify.
        b.setRange(-50, 50);
        QSignalSpy spy(&b, &NumberBox::valueChanged);
        b.selectAll();
        QTest::keyClicks(&b, "-12");
        QCOMPARE(b.value(), -12);
        QCOMPARE(spy.count(), 2);  // "-" alone is not a number; -1, then -12
        QCOMPARE(spy.at(0).at(0).toInt(), -1);
    }

    void smallBoxesShowTheirDigits_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("value");
        QTest::newRow("ansWait 25x21") << QSize(25, 21) << 10;
        QTest::newRow("portVal 33x21") << QSize(33, 21) << 31;
    }

    void smallBoxesShowTheirDigits() {
        QFETCH(QSize, size);
        QFETCH(int, value);
        NumberBox b;
        b.resize(size);
        b.setValue(value);
        // Every digit fits: the text is narrower than the room inside the frame.
        const int textWidth = b.fontMetrics().horizontalAdvance(b.text());
        // The +4 allows for 2 pixels on each side, matching the 2-pixel inset used for the ink
        // count below.
        QVERIFY2(
            textWidth + 4 <= size.width(),
            qPrintable(QStringLiteral("text %1 px in %2 px").arg(textWidth).arg(size.width())));
        // The digits are drawn: dark text pixels inside the box.
        const QImage img = render(b);
        QCOMPARE(img.size(), size);
        // Pixels darker than grey 110 inside the inset count as ink. More than 10 of them means
        // digits were drawn, not just the frame.
        const int ink = countPixels(img, img.rect().adjusted(2, 2, -2, -2),
                                    [](QRgb c) { return qGray(c) < 110; });
        QVERIFY(ink > 10);
    }
};

QTEST_MAIN(NumberBoxTest)
#include "number_box_test.moc"
