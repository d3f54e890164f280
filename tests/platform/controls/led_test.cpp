/*
 * Checks the Led control's default state, its lit flag and the colours it paints, by rendering it
 * to an image and reading single pixels or counting them with the pixels.h helpers. Each test
 * builds its own Led, so no state passes between tests. The pixel test runs twice from
 * pixels_data: once with the default colours and once after setColors with red on maroon.
 */
#include "platform/controls/led.h"
#include "pixels.h"

#include <QtTest>

using namespace controls_test;

class LedTest : public QObject {
    Q_OBJECT
private slots:
    void startsDarkAtDesignSize() {
        Led led;
        QVERIFY(!led.isLit());
        // Both sizeHint and the actual size are 16 x 8, so a newly built Led is already at its
        // design size without any resize.
        QCOMPARE(led.sizeHint(), QSize(16, 8));
        QCOMPARE(led.size(), QSize(16, 8));
        QCOMPARE(led.lightColor(), QColor(0, 255, 0));
        QCOMPARE(led.backgroundColor(), QColor(0, 100, 0));
    }

    void litAndDarkStates() {
        Led led;
        led.setLit(true);
        QVERIFY(led.isLit());
        // Setting lit to true a second time must leave it lit, so repeating the call is harmless.
        led.setLit(true);
        QVERIFY(led.isLit());
        led.setLit(false);
        QVERIFY(!led.isLit());
    }

    void pixels_data() {
        QTest::addColumn<bool>("custom");
        QTest::newRow("default green on dark green") << false;
        QTest::newRow("red on maroon") << true;
    }

    void pixels() {
        QFETCH(bool, custom);
        Led led;
        // At 16 x 8 the sample points (8, 4) and (2, 5) fall on the face of the light.
        led.resize(16, 8);
        QColor light = Led::defaultLight();
        QColor background = Led::defaultBackground();
        if (custom) {
            light = QColor(255, 0, 0);
            background = QColor(128, 0, 0);
            led.setColors(light, background);
        }

        // Dark: the face shows the background colour, and nowhere the light.
        QImage img = render(led);
        QCOMPARE(QColor(img.pixel(8, 4)).name(), background.name());
        QCOMPARE(QColor(img.pixel(2, 5)).name(), background.name());
        // The whole image is scanned and a count of zero is required, so while dark no pixel
        // anywhere exactly matches the light colour.
        QCOMPARE(countPixels(img, img.rect(), [&](QRgb c) { return c == light.rgb(); }), 0);

        // Lit: the face shows the light colour.
        led.setLit(true);
        img = render(led);
        QCOMPARE(QColor(img.pixel(8, 4)).name(), light.name());
        QCOMPARE(QColor(img.pixel(2, 5)).name(), light.name());
        // QRect(1, 2, 14, 5) spans x 1 to 14 and y 2 to 6, which is 70 pixels, and each of them
        // must be exactly the light colour.
        QVERIFY(countPixels(img, QRect(1, 2, 14, 5), [&](QRgb c) { return c == light.rgb(); }) ==
                14 * 5);

        // Dark again.
        led.setLit(false);
        img = render(led);
        QCOMPARE(QColor(img.pixel(8, 4)).name(), background.name());
    }

    void colorsChangeWhileLit() {
        Led led;
        led.setLit(true);
        // Changing colours while lit must keep the lit state and repaint the face in the new light
        // colour.
        led.setColors(Qt::red, QColor(128, 0, 0));
        QVERIFY(led.isLit());
        QCOMPARE(QColor(render(led).pixel(8, 4)).name(), QColor(Qt::red).name());
    }
};

QTEST_MAIN(LedTest)
#include "led_test.moc"
