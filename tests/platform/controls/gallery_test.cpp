// Renders every control in its design state, alone and together on a panel, the way the
// window will show them. The pictures go to $SOUNDBOARD_CONTROLS_PNG_DIR when it is set
// (each at 1:1 and enlarged 4x with square pixels, for looking at), otherwise to a
// temporary folder that is removed again.
#include "platform/controls/led.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/controls/number_box.h"
#include "platform/controls/panel.h"
#include "platform/controls/wheel.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class GalleryTest : public QObject {
    Q_OBJECT
private:
    // Used only when the environment variable is unset; its folder and the pictures in it go away
    // with the test object.
    QTemporaryDir tmp_;
    // Destination folder, set once in initTestCase before any slot saves into it.
    QString dir_;

    // Each grab must be non-empty and exactly the widget's size, so the 1:1 file matches the
    // design size. The 4x copy uses fast scaling, which repeats pixels instead of blending them.
    void save(QWidget& w, const QString& name) {
        const QPixmap shot = w.grab();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), w.size());
        QVERIFY(shot.save(dir_ + QLatin1Char('/') + name + QStringLiteral(".png")));
        const QImage big =
            shot.toImage().scaled(shot.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(big.save(dir_ + QLatin1Char('/') + name + QStringLiteral("@4x.png")));
    }

private slots:
    void initTestCase() {
        dir_ = qEnvironmentVariable("SOUNDBOARD_CONTROLS_PNG_DIR");
        if (dir_.isEmpty()) {
            QVERIFY(tmp_.isValid());
            dir_ = tmp_.path();
        }
        // mkpath also creates the folder named by the variable if it does not exist yet.
        QVERIFY(QDir().mkpath(dir_));
    }

    void leds() {
        QWidget strip;
        strip.resize(84, 12);
        // The LEDs are children of the strip but declared after it, so they are destroyed first
        // and leave the strip before it could delete them.
        Led dark(&strip), lit(&strip), pcmDark(&strip), pcmLit(&strip);
        pcmDark.setColors(Qt::red, QColor(128, 0, 0));
        pcmLit.setColors(Qt::red, QColor(128, 0, 0));
        lit.setLit(true);
        pcmLit.setLit(true);
        // Four 16 x 8 LEDs at x = 2, 22, 42 and 62 leave 4-pixel gaps and end at 78, inside the
        // 84-pixel strip.
        int x = 2;
        for (Led* l : {&dark, &lit, &pcmDark, &pcmLit}) {
            l->setGeometry(x, 2, 16, 8);
            x += 20;
        }
        save(strip, QStringLiteral("leds"));
        // A child can also be grabbed alone, at its own 16 x 8 size.
        save(pcmLit, QStringLiteral("led_pcm_lit"));
    }

    void spinners() {
        const struct {
            int value, min, max, height;
            const char* name;
        } designs[] = {
            {512, 8, 2048, 29, "spinner_fftlen"},
            {30, 0, 1000, 28, "spinner_ampscale"},
            {-90, -90, -20, 28, "spinner_sensitivity"},
            {2048, 8, 2048, 29, "spinner_2048"},
        };
        // Each design gets a fresh spinner at the common width of 81 and its own height, 28 or 29.
        for (const auto& d : designs) {
            LedSpinner s;
            s.setRange(d.min, d.max);
            s.setValue(d.value);
            s.resize(81, d.height);
            save(s, QString::fromLatin1(d.name));
        }
    }

    void paletteSwitch() {
        MultiSwitch s;
        s.setPositionCount(9);
        s.setPosition(1);
        s.resize(20, 101);
        save(s, QStringLiteral("switch"));
    }

    void volumeWheel() {
        Wheel w;
        w.setValue(16384);
        save(w, QStringLiteral("wheel"));
        w.setValue(0);
        save(w, QStringLiteral("wheel_min"));
    }

    void numberBoxes() {
        NumberBox ansWait;
        ansWait.setRange(0, 10);
        ansWait.setValue(10);
        ansWait.resize(25, 21);
        save(ansWait, QStringLiteral("numberbox_answait"));
        NumberBox portVal;
        portVal.setValue(31);
        portVal.resize(33, 21);
        save(portVal, QStringLiteral("numberbox_portval"));
    }

    void livePanelColumn() {
        // The right-hand column of the live panel and the top LED row, at design positions.
        Panel panel;
        panel.resize(729, 441);
        Led pcm1(&panel), gain1(&panel);
        pcm1.setColors(Qt::red, QColor(128, 0, 0));
        pcm1.setGeometry(16, 8, 16, 8);
        pcm1.setLit(true);
        gain1.setGeometry(120, 8, 16, 8);
        QLabel pcmLabel(QStringLiteral("PCM overflow"), &panel);
        pcmLabel.setGeometry(36, 4, 80, 17);
        QLabel gainLabel(QStringLiteral("Gain overflow"), &panel);
        gainLabel.setGeometry(140, 4, 80, 17);
        LedSpinner fft(&panel), amp(&panel), sens(&panel);
        fft.setRange(8, 2048);
        fft.setValue(512);
        fft.setGeometry(636, 24, 81, 29);
        amp.setRange(0, 1000);
        amp.setValue(30);
        amp.setGeometry(636, 168, 81, 28);
        sens.setRange(-90, -20);
        sens.setValue(-90);
        sens.setGeometry(636, 216, 81, 28);
        MultiSwitch sw(&panel);
        sw.setPositionCount(9);
        sw.setPosition(1);
        sw.setGeometry(636, 270, 20, 101);
        Wheel wheel(&panel);
        wheel.setValue(16384);
        // move after setGeometry keeps the 60 x 60 size but places the wheel at (560, 60).
        wheel.setGeometry(648, 2, 60, 60);
        wheel.move(560, 60);
        NumberBox ans(&panel);
        ans.setRange(0, 10);
        ans.setValue(5);
        ans.setGeometry(560, 140, 25, 21);
        NumberBox port(&panel);
        port.setGeometry(560, 170, 33, 21);
        save(panel, QStringLiteral("panel"));
    }
};

// The full QTEST_MAIN is used because widgets need a GUI application to paint.
QTEST_MAIN(GalleryTest)
#include "gallery_test.moc"
