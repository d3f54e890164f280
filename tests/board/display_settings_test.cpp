/*
 * Checks how the display settings column turns spinner presses, check boxes, the palette switch
 * and the colour map chooser into calls on the display view. Each setting is logged once per call
 * and the fake view applies it to both the live and the file chain, so tests compare the ordered
 * log and also read per-chain state through at(kind, chain) and option(kind, chain, option). In
 * the log, kinds appear as numbers: 0 for the spectrogram, 1 for the oscilloscope and 2 for the
 * spectrum. The FFT length starts at 512; Controls lets a test change other start values before
 * the board is built.
 */
#include <QTest>

#include "platform/analysis/palette.h"
#include "support/board_fixture.h"

// The display settings column: what each control tells the kinds of display (the view hands
// each setting to both chains) and the two spinners.
class DisplaySettingsTest : public QObject {
    Q_OBJECT

    using K = DisplayView::Kind;
    using C = DisplayView::Chain;
    using O = DisplayView::Option;

    // Collects the scope and spectrogram lengths for the default chain and then the file chain, so
    // one comparison checks that all four received the same value.
    static QList<int> fftLengths(const FakeView& view) {
        return {view.at(K::Oscilloscope).fftLength, view.at(K::Spectrogram).fftLength,
                view.at(K::Oscilloscope, C::File).fftLength,
                view.at(K::Spectrogram, C::File).fftLength};
    }

private slots:
    void fftDownAndUpFromStartUp() {
        BoardRig rig;
        DisplaySettings& settings = rig.board().displaySettings();
        // One press down halves 512 to 256, and one press up doubles it back.
        settings.fftDown();
        QCOMPARE(fftLengths(rig.view), QList<int>({256, 256, 256, 256}));
        QCOMPARE(rig.view.fftShown, 256);
        settings.fftUp();
        QCOMPARE(fftLengths(rig.view), QList<int>({512, 512, 512, 512}));
        QCOMPARE(rig.view.fftShown, 512);
        // The spectrums keep their own length.
        QVERIFY(rig.log.only({"view.setFftLength(2,"}).isEmpty());
        QCOMPARE(rig.view.at(K::Spectrum).fftLength, 512);  // the fake's start value, untouched
        QCOMPARE(rig.view.at(K::Spectrum, C::File).fftLength, 512);
    }

    // The oscilloscopes, then the spectrograms, then the spinner, either way.
    void fftSpinnerWrittenAtItsStep_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("down") << false
                              << QStringList{"view.setFftLength(1,256)", "view.setFftLength(0,256)",
                                             "view.showFftLength(256)"};
        QTest::newRow("up") << true
                            << QStringList{"view.setFftLength(1,1024)", "view.setFftLength(0,1024)",
                                           "view.showFftLength(1024)"};
    }

    void fftSpinnerWrittenAtItsStep() {
        QFETCH(bool, up);
        BoardRig rig;
        DisplaySettings& settings = rig.board().displaySettings();
        up ? settings.fftUp() : settings.fftDown();
        // QTEST compares the whole log with the row's order column, so the three calls must come
        // in that sequence with nothing else between them.
        QTEST(rig.log.calls, "order");
    }

    // Every length the displays are given shows truly on the spinner's four digits.
    void fftLengthStaysWithinFourDigits_data() {
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QList<int>>("shown");
        // Up presses double 512 to 8192 and then stay there, since the next doubling, 16384, would
        // need five digits.
        QTest::newRow("up to the top")
            << "uuuuuu" << QList<int>{1024, 2048, 4096, 8192, 8192, 8192};
        // Down presses halve 512 through 256, 128, 64, 32 and 16 to 8, and the two presses past
        // that stay at 8.
        QTest::newRow("down to the bottom")
            << "dddddddd" << QList<int>{256, 128, 64, 32, 16, 8, 8, 8};
        // After two presses past the top, one press down goes straight to 4096, so presses beyond
        // the cap leave no hidden count.
        QTest::newRow("back from the top")
            << "uuuuud" << QList<int>{1024, 2048, 4096, 8192, 8192, 4096};
    }

    void fftLengthStaysWithinFourDigits() {
        QFETCH(QString, presses);
        QFETCH(QList<int>, shown);
        BoardRig rig;
        DisplaySettings& settings = rig.board().displaySettings();
        QList<int> seen;
        for (QChar p : presses) {
            p == 'u' ? settings.fftUp() : settings.fftDown();
            seen << rig.view.fftShown;
            // QList<int>(4, v) builds four copies of the shown value, so every press must keep all
            // four displays in step with the spinner.
            QCOMPARE(fftLengths(rig.view), QList<int>(4, rig.view.fftShown));
        }
        QCOMPARE(seen, shown);
    }

    void amplitudeSteps_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QList<int>>("shown");
        // From above 10 a press down takes ten until 10 and then one: 30, 20, 10, 9, 8.
        QTest::newRow("down from 30") << 30 << "dddd" << QList<int>{20, 10, 9, 8};
        QTest::newRow("up from 9") << 9 << "uuu" << QList<int>{10, 20, 30};
        // At 10 a press up adds ten, giving 20, while a press down takes one, giving 9, so the
        // step depends on the direction as well as the value.
        QTest::newRow("at 10 the directions differ") << 10 << "ud" << QList<int>{20, 10};
        QTest::newRow("down at 10") << 10 << "d" << QList<int>{9};
        // The scale is clamped at 0 below and 1000 above: 1 goes to 0 and stays, and 990 goes to
        // 1000 and stays.
        QTest::newRow("floor") << 1 << "dd" << QList<int>{0, 0};
        QTest::newRow("ceiling") << 990 << "uu" << QList<int>{1000, 1000};
    }

    void amplitudeSteps() {
        QFETCH(int, start);
        QFETCH(QString, presses);
        QFETCH(QList<int>, shown);
        BoardModel::Controls controls;
        // The start value goes in through Controls before the rig builds the board.
        controls.displays.amplitudeScale = start;
        BoardRig rig(controls);
        DisplaySettings& settings = rig.board().displaySettings();
        QList<int> seen;
        for (QChar p : presses) {
            // Clearing before each press lets every press be checked to write exactly the scale
            // and then the spinner.
            rig.log.calls.clear();
            p == 'u' ? settings.amplitudeUp() : settings.amplitudeDown();
            const int v = rig.view.amplitudeShown;
            seen << v;
            QCOMPARE(rig.log.calls, QStringList({QString("view.setAmplitudeScale(%1)").arg(v),
                                                 QString("view.showAmplitudeScale(%1)").arg(v)}));
            // The file chain's spectrogram must follow too, though only one setAmplitudeScale is
            // logged.
            QCOMPARE(rig.view.at(K::Spectrogram, C::File).amplitudeScale, v);
        }
        QCOMPARE(seen, shown);
    }

    void sensitivityCopiedToBothSpectrograms() {
        BoardRig rig;
        rig.board().displaySettings().sensitivityChanged(-42);
        // One logged call, which the view copies into both spectrograms.
        QCOMPARE(rig.log.calls, QStringList({"view.setSensitivity(-42)"}));
        QCOMPARE(rig.view.at(K::Spectrogram).sensitivity, -42);
        QCOMPARE(rig.view.at(K::Spectrogram, C::File).sensitivity, -42);
    }

    void paletteSwitchSetsTheIndex() {
        BoardRig rig;
        DisplaySettings& settings = rig.board().displaySettings();
        // Positions 0 to 7 are plain palettes, and their index is passed through unchanged.
        for (int p = 0; p < 8; ++p) {
            settings.paletteChanged(p);
            QCOMPARE(rig.view.at(K::Spectrogram).paletteIndex, p);
            QCOMPARE(rig.view.at(K::Spectrogram, C::File).paletteIndex, p);
            QVERIFY(!rig.view.at(K::Spectrogram).userPalette);
        }
        rig.log.calls.clear();
        // Position 8 is the switch's user position.
        settings.paletteChanged(8);
        // The user palette leaves the index and hands both spectrograms the user block.
        QCOMPARE(rig.log.calls, QStringList({"view.setUserPalette"}));
        const analysis::LogicalPaletteBlock block = analysis::userPaletteBlock();
        for (C c : {C::Live, C::File}) {
            const FakeView::Shown& shown = rig.view.at(K::Spectrogram, c);
            // The index stays at 7, the last plain palette set in the loop, because the user
            // position writes no index.
            QCOMPARE(shown.paletteIndex, 7);
            QVERIFY(shown.userPalette);
            // The block in each chain must equal analysis::userPaletteBlock() element by element.
            QVERIFY(std::equal(block.begin(), block.end(), shown.userPaletteBlock.begin(),
                               shown.userPaletteBlock.end()));
        }
    }

    // A colour map chosen beside the switch goes to both spectrograms; the switch's next
    // move gives the palette back.
    void colourMapChosen_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("sent");
        QTest::newRow("viridis") << 0 << 0;
        QTest::newRow("cividis") << 1 << 1;
        QTest::newRow("magma") << 2 << 2;
        // Choices past the last map clamp to 2, and choices before the first clamp to 0.
        QTest::newRow("past the last") << 7 << 2;
        QTest::newRow("before the first") << -1 << 0;
    }
    void colourMapChosen() {
        QFETCH(int, chosen);
        QFETCH(int, sent);
        BoardRig rig;
        DisplaySettings& settings = rig.board().displaySettings();
        rig.log.calls.clear();
        settings.colourMapChosen(chosen);
        // Exactly one setColourMap call carries the clamped index.
        QCOMPARE(rig.log.calls, QStringList({QStringLiteral("view.setColourMap(%1)").arg(sent)}));
        for (C c : {C::Live, C::File})
            QCOMPARE(rig.view.at(K::Spectrogram, c).colourMap, std::optional<int>(sent));
        // Moving the palette switch must clear the chosen map and set the new index.
        settings.paletteChanged(3);
        QVERIFY(!rig.view.at(K::Spectrogram).colourMap.has_value());
        QCOMPARE(rig.view.at(K::Spectrogram).paletteIndex, 3);
    }

    void checkBoxTargets_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<bool>("expected");
        for (const char* box : {"accel", "embossed", "drawScale", "logAmp"}) {
            // Partially checked counts as on, like checked; only unchecked turns an option off.
            QTest::addRow("%s on", box) << box << Qt::Checked << true;
            QTest::addRow("%s grey", box) << box << Qt::PartiallyChecked << true;
            QTest::addRow("%s off", box) << box << Qt::Unchecked << false;
        }
    }

    // Each box reaches exactly its own targets, in this order, and nothing else.
    void checkBoxTargets() {
        QFETCH(QString, box);
        QFETCH(Qt::CheckState, state);
        QFETCH(bool, expected);
        BoardRig rig;
        DisplaySettings& settings = rig.board().displaySettings();

        QList<K> targets;
        O option;
        // Accelerate and DrawScale reach the spectrogram then the oscilloscope, while Embossed and
        // LogAmplitude reach the spectrogram only.
        if (box == "accel") {
            settings.accelerateClicked(state);
            option = O::Accelerate;
            targets = {K::Spectrogram, K::Oscilloscope};
        } else if (box == "embossed") {
            settings.embossedClicked(state);
            option = O::Embossed;
            targets = {K::Spectrogram};
        } else if (box == "drawScale") {
            settings.drawScaleClicked(state);
            option = O::DrawScale;
            targets = {K::Spectrogram, K::Oscilloscope};
        } else {
            settings.logAmplitudeClicked(state);
            option = O::LogAmplitude;
            targets = {K::Spectrogram};
        }
        QStringList expectedCalls;
        for (K k : targets) {
            // Each expected call names the kind, the option and the bool, which arg prints as 1 or
            // 0.
            expectedCalls
                << QString("view.setOption(%1,%2,%3)").arg(int(k)).arg(int(option)).arg(expected);
        }
        // Comparing against the whole log also proves that no other kind or option was touched.
        QCOMPARE(rig.log.calls, expectedCalls);
    }

    // Scroll (4) for the spectrogram and the scope, bar gaps (5) for the spectrum, a rolling
    // trace (6) for the scope.
    void scrollDisplay_data() {
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<bool>("scroll");
        QTest::newRow("on") << Qt::Checked << true;
        QTest::newRow("grey") << Qt::PartiallyChecked << true;
        QTest::newRow("off") << Qt::Unchecked << false;
    }

    void scrollDisplay() {
        QFETCH(Qt::CheckState, state);
        QFETCH(bool, scroll);
        BoardRig rig;
        rig.board().displaySettings().scrollClicked(state);
        // QString::number prints the bool as 1 or 0, matching the logged format.
        const QString s = QString::number(scroll);
        // Four calls in this order: spectrogram scroll, spectrum bar gaps, scope scroll, scope
        // rolling trace.
        QCOMPARE(rig.log.calls,
                 QStringList({"view.setOption(0,4," + s + ")", "view.setOption(2,5," + s + ")",
                              "view.setOption(1,4," + s + ")", "view.setOption(1,6," + s + ")"}));
        for (C c : {C::Live, C::File}) {
            // Each option is logged once, yet both chains must hold bar gaps and rolling trace.
            QCOMPARE(rig.view.option(K::Spectrum, c, O::BarGaps), scroll);
            QCOMPARE(rig.view.option(K::Oscilloscope, c, O::RollingTrace), scroll);
        }
    }

    // Start-up applies the draw-scale and scroll boxes as they stand, and nothing else.
    void startUpAppliesDrawScaleAndScrollOnly_data() {
        QTest::addColumn<Qt::CheckState>("drawScale");
        QTest::addColumn<Qt::CheckState>("scroll");
        QTest::newRow("design: both on") << Qt::Checked << Qt::Checked;
        QTest::newRow("both off") << Qt::Unchecked << Qt::Unchecked;
    }

    void startUpAppliesDrawScaleAndScrollOnly() {
        QFETCH(Qt::CheckState, drawScale);
        QFETCH(Qt::CheckState, scroll);
        BoardModel::Controls controls;
        controls.displays.drawScale = drawScale;
        controls.displays.scroll = scroll;
        BoardRig rig(controls);
        // startUp reads the two boxes from Controls and applies them as they stand.
        rig.board().startUp();
        const bool on = drawScale != Qt::Unchecked;
        for (C c : {C::Live, C::File}) {
            for (K k : {K::Spectrogram, K::Oscilloscope}) {
                QCOMPARE(rig.view.option(k, c, O::DrawScale), on);
                QCOMPARE(rig.view.option(k, c, O::Scroll), scroll != Qt::Unchecked);
                // A count of zero means Accelerate was never set at all, not merely set to false.
                QVERIFY(!rig.view.at(k, c).options.count(O::Accelerate));
            }
        }
        const bool scrolls = scroll != Qt::Unchecked;
        // Scroll also drives the spectrum's bar gaps and the scope's rolling trace at start-up.
        QCOMPARE(rig.view.option(K::Spectrum, C::Live, O::BarGaps), scrolls);
        QCOMPARE(rig.view.option(K::Oscilloscope, C::File, O::RollingTrace), scrolls);
        // None of the spinner, sensitivity or palette calls may come from startUp; the filter
        // keeps only the log lines starting with these prefixes.
        QCOMPARE(rig.log.only({"view.setFftLength", "view.setAmplitudeScale", "view.setSensitivity",
                               "view.setPalette", "view.setUserPalette", "view.showFftLength",
                               "view.showAmplitudeScale"}),
                 QStringList());
    }
};

QTEST_MAIN(DisplaySettingsTest)
#include "display_settings_test.moc"
