/*
 * Drives DisplaySettings, which is built from the control widgets and six display objects, and
 * checks what each of its methods writes. Every test builds a fresh Rig, so no state carries
 * between cases. A test first sets a control and then calls the matching parameterless
 * DisplaySettings method, so that method must read the value from the widget itself. The FFT,
 * amplitude, sensitivity and palette tests check values copied into the displays. The check box
 * tests check which displays each box reaches, and for scrolling they also check the mode numbers
 * of the spectrum and oscilloscope displays.
 */
#include <QCheckBox>
#include <QTest>

#include "live/display_settings.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"

class DisplaySettingsTest : public QObject {
    Q_OBJECT

    struct Rig {
        LedSpinner fftLenSpin, ampScaleSpin, sensitivitySpin;
        MultiSwitch paletteSwitch;
        QCheckBox ckbAccel, ckbEmbossed, ckbDrawScale, ckbLogAmp, ckbScroll;
        SpectrogramDisplay Spectrogram, SpectrogramWav;
        OscilloscopeDisplay Oscope, OscopeWav;
        SpectrumDisplay Spectrum, SpectrumWav;
        // Declared after every widget and display it is given, because members are constructed in
        // declaration order; this way the objects it refers to already exist when DisplaySettings
        // is built.
        DisplaySettings settings{
            {fftLenSpin, ampScaleSpin, sensitivitySpin, paletteSwitch, ckbAccel, ckbEmbossed,
             ckbDrawScale, ckbLogAmp, ckbScroll},
            {Spectrogram, Oscope, Spectrum, SpectrogramWav, OscopeWav, SpectrumWav}};
        // The values set here are the start-up state the FFT test starts from: an FFT length of
        // 512 inside 8 to 2048, amplitude 30, and sensitivity at its -90 floor. The palette switch
        // has nine positions, and the last one is used for the user palette.
        Rig() {
            fftLenSpin.setRange(8, 2048);
            fftLenSpin.setValue(512);
            ampScaleSpin.setRange(0, 1000);
            ampScaleSpin.setValue(30);
            sensitivitySpin.setRange(-90, -20);
            sensitivitySpin.setValue(-90);
            paletteSwitch.setPositionCount(9);
            paletteSwitch.setPosition(1);
            // Tristate lets tests set Qt::PartiallyChecked, which the data rows expect to act like
            // checked.
            for (QCheckBox* box : {&ckbAccel, &ckbEmbossed, &ckbDrawScale, &ckbLogAmp, &ckbScroll})
                box->setTristate(true);
        }
        // Lists only the four displays that fftUp and fftDown keep in step; the two spectrum
        // displays are checked separately.
        QList<int> fftLengths() const {
            return {Oscope.fftLength(), Spectrogram.fftLength(), OscopeWav.fftLength(),
                    SpectrogramWav.fftLength()};
        }
    };

private slots:
    void fftDownAndUpFromStartUp() {
        Rig rig;
        rig.settings.fftDown();
        // From 512, one press halves every listed length and the spinner to 256.
        QCOMPARE(rig.fftLengths(), QList<int>({256, 256, 256, 256}));
        QCOMPARE(rig.fftLenSpin.value(), 256);
        rig.settings.fftUp();
        QCOMPARE(rig.fftLengths(), QList<int>({512, 512, 512, 512}));
        QCOMPARE(rig.fftLenSpin.value(), 512);
        // Both spectrum displays are expected at 256 after the round trip, so fftUp does not bring
        // them back to 512 with the other four.
        QCOMPARE(rig.Spectrum.fftLength(), 256);
        QCOMPARE(rig.SpectrumWav.fftLength(), 256);
    }

    // Down writes the spinner last; up writes it between the live and the file displays.
    void fftSpinnerWrittenAtItsStep_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("fileScopeWhenShown");
        QTest::newRow("down") << false << 256;
        QTest::newRow("up") << true << 512;
    }

    // The lambda samples the file oscilloscope at the moment the spinner emits valueChanged, which
    // shows where in the sequence the spinner is written. Going down from 512 it sees 256, so the
    // file display was already halved. Going up it sees 512, so the file display has not yet been
    // doubled to 1024. The signal fires in both directions because 256 and 1024 both lie inside
    // the 8 to 2048 range.
    void fftSpinnerWrittenAtItsStep() {
        QFETCH(bool, up);
        Rig rig;
        int fileScopeWhenShown = -1;
        connect(&rig.fftLenSpin, &LedSpinner::valueChanged, this,
                [&] { fileScopeWhenShown = rig.OscopeWav.fftLength(); });
        up ? rig.settings.fftUp() : rig.settings.fftDown();
        QTEST(fileScopeWhenShown, "fileScopeWhenShown");
    }

    void amplitudeSteps_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QList<int>>("shown");
        // Above 10 the scale moves in steps of 10, and at or below 10 in steps of 1. At exactly 10
        // an up press goes to 20 and a down press goes to 9, as the third and fourth rows show.
        QTest::newRow("down from 30") << 30 << "dddd" << QList<int>{20, 10, 9, 8};
        QTest::newRow("up from 9") << 9 << "uuu" << QList<int>{10, 20, 30};
        QTest::newRow("at 10 the directions differ") << 10 << "ud" << QList<int>{20, 10};
        QTest::newRow("down at 10") << 10 << "d" << QList<int>{9};
    }

    void amplitudeSteps() {
        QFETCH(int, start);
        QFETCH(QString, presses);
        QFETCH(QList<int>, shown);
        Rig rig;
        // The spinner still holds 30, yet the rows starting at 9 and 10 step from those values, so
        // each step starts from the live spectrogram's scale and not from the spinner.
        rig.Spectrogram.setAmplitudeScale(start);
        rig.SpectrogramWav.setAmplitudeScale(start + 100);  // follows the live display's step
        QList<int> seen;
        for (QChar p : presses) {
            p == 'u' ? rig.settings.amplitudeUp() : rig.settings.amplitudeDown();
            seen << rig.ampScaleSpin.value();
            QCOMPARE(rig.Spectrogram.amplitudeScale(), rig.ampScaleSpin.value());
        }
        QCOMPARE(seen, shown);
        // If the file display stepped from its own value, 130 would fall by 10 per press and end
        // at 90. The expected 108 in the first row shows that it moves by the live display's
        // deltas instead.
        QCOMPARE(rig.SpectrogramWav.amplitudeScale(), shown.last() + 100);
    }

    void sensitivityCopiedToBothSpectrograms() {
        Rig rig;
        rig.sensitivitySpin.setValue(-42);
        // The spinner value is written unchanged into both spectrograms.
        rig.settings.sensitivityChanged();
        QCOMPARE(rig.Spectrogram.sensitivity(), -42);
        QCOMPARE(rig.SpectrogramWav.sensitivity(), -42);
    }

    void paletteSwitchSetsTheIndex() {
        Rig rig;
        for (int p = 0; p < 8; ++p) {
            rig.paletteSwitch.setPosition(p);
            rig.settings.paletteChanged();
            QCOMPARE(rig.Spectrogram.paletteIndex(), p);
            QCOMPARE(rig.SpectrogramWav.paletteIndex(), p);
        }
        // Position 8 is the ninth of nine positions, and the expected 7 is the value left by the
        // loop's last pass.
        rig.paletteSwitch.setPosition(8);
        rig.settings.paletteChanged();
        QCOMPARE(rig.Spectrogram.paletteIndex(), 7);  // the user palette leaves the index
        QCOMPARE(rig.SpectrogramWav.paletteIndex(), 7);
    }

    void userPaletteBlock_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("greenBlue");
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("9") << 9 << 0 << 0;
        QTest::newRow("10") << 10 << 0 << 0;
        QTest::newRow("11") << 11 << 2 << 2;
        QTest::newRow("12") << 12 << 4 << 4;
        QTest::newRow("127") << 127 << 252 << 252;
        QTest::newRow("128") << 128 << 255 << 255;
        QTest::newRow("129") << 129 << 255 << 253;
        QTest::newRow("200") << 200 << 255 << 99;
        QTest::newRow("245") << 245 << 255 << 3;
        QTest::newRow("246") << 246 << 0 << 0;
        QTest::newRow("255") << 255 << 0 << 0;
    }

    // Each entry takes four bytes after a four-byte header: red, then one value for both green and
    // blue, then a zero byte. According to the rows, entries up to 10 and from 246 are black. Red
    // and green-blue rise together to 255 at entry 128. Past 128, red stays full while green and
    // blue fall.
    void userPaletteBlock() {
        QFETCH(int, entry);
        const UserPaletteBlock block = makeUserPaletteBlock();
        const auto at = static_cast<std::size_t>(4 + 4 * entry);
        QTEST(int(block[at]), "red");
        QTEST(int(block[at + 1]), "greenBlue");
        QTEST(int(block[at + 2]), "greenBlue");
        QCOMPARE(int(block[at + 3]), 0);
    }

    // 1028 is the four-byte header plus 256 four-byte entries. Both header words are read low byte
    // first, and the second one equals the entry count. The loop checks for the zero fourth byte
    // in every entry.
    void userPaletteHeader() {
        const UserPaletteBlock block = makeUserPaletteBlock();
        QCOMPARE(block.size(), std::size_t{1028});
        QCOMPARE(block[0] | block[1] << 8, 768);
        QCOMPARE(block[2] | block[3] << 8, 256);
        for (std::size_t k = 0; k < 256; ++k) QCOMPARE(int(block[7 + 4 * k]), 0);
    }

    void checkBoxTargets_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<bool>("expected");
        for (const char* box : {"accel", "embossed", "drawScale", "logAmp"}) {
            QTest::addRow("%s on", box) << box << Qt::Checked << true;
            QTest::addRow("%s grey", box) << box << Qt::PartiallyChecked << true;
            QTest::addRow("%s off", box) << box << Qt::Unchecked << false;
        }
    }

    // Each box reaches exactly its own targets and leaves every other option alone.
    void checkBoxTargets() {
        QFETCH(QString, box);
        QFETCH(Qt::CheckState, state);
        QFETCH(bool, expected);
        Rig rig;
        // Every flag is first set to the opposite of the expected result, so a flag that reads as
        // expected afterwards must have been written by the call.
        const bool other = !expected;
        for (SpectrogramDisplay* s : {&rig.Spectrogram, &rig.SpectrogramWav}) {
            s->setAccelerate(other);
            s->setEmbossed(other);
            s->setDrawScale(other);
            s->setLogAmplitude(other);
        }
        for (OscilloscopeDisplay* o : {&rig.Oscope, &rig.OscopeWav}) {
            o->setAccelerate(other);
            o->setDrawScale(other);
        }

        QList<bool> targets;
        if (box == "accel") {
            rig.ckbAccel.setCheckState(state);
            rig.settings.accelerateClicked();
            targets = {rig.Spectrogram.accelerate(), rig.Oscope.accelerate(),
                       rig.SpectrogramWav.accelerate(), rig.OscopeWav.accelerate()};
        } else if (box == "embossed") {
            rig.ckbEmbossed.setCheckState(state);
            rig.settings.embossedClicked();
            targets = {rig.Spectrogram.embossed(), rig.SpectrogramWav.embossed()};
        } else if (box == "drawScale") {
            rig.ckbDrawScale.setCheckState(state);
            rig.settings.drawScaleClicked();
            targets = {rig.Spectrogram.drawScale(), rig.Oscope.drawScale(),
                       rig.SpectrogramWav.drawScale(), rig.OscopeWav.drawScale()};
        } else {
            rig.ckbLogAmp.setCheckState(state);
            rig.settings.logAmplitudeClicked();
            targets = {rig.Spectrogram.logAmplitude(), rig.SpectrogramWav.logAmplitude()};
        }
        for (bool t : targets) QCOMPARE(t, expected);

        // There are twelve flags in all: accel and drawScale each reach four displays, and
        // embossed and logAmp reach two each. For embossed this gives 4 + 0 + 4 + 2 = 10, so
        // exactly ten flags must still hold the preset value, and only the box's own targets may
        // change.
        const int untouched = (box != "accel") * 4 + (box != "embossed") * 2 +
                              (box != "drawScale") * 4 + (box != "logAmp") * 2;
        const int stillOther =
            (rig.Spectrogram.accelerate() == other) + (rig.Oscope.accelerate() == other) +
            (rig.SpectrogramWav.accelerate() == other) + (rig.OscopeWav.accelerate() == other) +
            (rig.Spectrogram.embossed() == other) + (rig.SpectrogramWav.embossed() == other) +
            (rig.Spectrogram.drawScale() == other) + (rig.Oscope.drawScale() == other) +
            (rig.SpectrogramWav.drawScale() == other) + (rig.OscopeWav.drawScale() == other) +
            (rig.Spectrogram.logAmplitude() == other) +
            (rig.SpectrogramWav.logAmplitude() == other);
        QCOMPARE(stillOther, untouched);
    }

    void scrollDisplay_data() {
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<int>("spectrumMode");
        QTest::addColumn<int>("scopeMode");
        // Grey behaves like on. The mode numbers are compared exactly as given, and the live and
        // file displays of each kind must both match.
        QTest::newRow("on") << Qt::Checked << true << 5 << 3;
        QTest::newRow("grey") << Qt::PartiallyChecked << true << 5 << 3;
        QTest::newRow("off") << Qt::Unchecked << false << 3 << 0;
    }

    void scrollDisplay() {
        QFETCH(Qt::CheckState, state);
        Rig rig;
        rig.ckbScroll.setCheckState(state);
        rig.settings.scrollClicked();
        for (bool s : {rig.Spectrogram.scroll(), rig.Oscope.scroll(), rig.SpectrogramWav.scroll(),
                       rig.OscopeWav.scroll()})
            QTEST(s, "scroll");
        QTEST(rig.Spectrum.mode(), "spectrumMode");
        QTEST(rig.SpectrumWav.mode(), "spectrumMode");
        QTEST(rig.Oscope.mode(), "scopeMode");
        QTEST(rig.OscopeWav.mode(), "scopeMode");
    }
};

QTEST_MAIN(DisplaySettingsTest)
#include "tst_display_settings.moc"
