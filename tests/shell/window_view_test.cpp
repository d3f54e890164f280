// The view's rule for the displays: a setting for a kind reaches that kind in both chains and
// no other display; a sample rate reaches one display of one chain.
#include <QTest>

#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "shell/window_controls.h"
#include "shell/window_view.h"
#include "support/fake_audio.h"

namespace {

using Kind = DisplayView::Kind;
using Chain = DisplayView::Chain;
using Option = DisplayView::Option;

// Builds real window controls on a bare widget with "/" as the library root, then a WindowView
// over them and a fake file chooser; the members are built in declaration order, so the controls
// and chooser exist before the view takes them.
struct ViewRig {
    QWidget window;
    WindowControls controls = WindowControls::create(window, QStringLiteral("/"));
    FakeFileChooser chooser;
    WindowView view{controls, chooser};

    // Any chain other than Live gives the file chain.
    const DisplayChain& chain(Chain c) const {
        return c == Chain::Live ? controls.liveDisplays : controls.fileDisplays;
    }
    // Turns the view's Kind into a DisplayKind by cast, so this reaches the right display only
    // while both enums number the kinds alike.
    AnalysisDisplay& display(Chain c, Kind k) const {
        return chain(c).display(static_cast<DisplayKind>(k));
    }
};

// Every kind and both chains, so each test checks all six displays and not only the one it set.
constexpr Kind kKinds[] = {Kind::Spectrogram, Kind::Oscilloscope, Kind::Spectrum};
constexpr Chain kChains[] = {Chain::Live, Chain::File};

}  // namespace

// Registered so the enums can serve as data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Chain)
Q_DECLARE_METATYPE(Option)
Q_DECLARE_METATYPE(DisplayOption)

class WindowViewTest : public QObject {
    Q_OBJECT
private slots:
    // The board's word for an option and what the displays are told.
    void optionReachesTheKindInBothChains_data() {
        // Each row pairs the view's option with the display option it must switch; the
        // rolling-trace row shows the two names need not match.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Option>("option");
        QTest::addColumn<DisplayOption>("shown");
        QTest::newRow("spectrogram accelerate")
            << Kind::Spectrogram << Option::Accelerate << DisplayOption::Accelerate;
        QTest::newRow("scope accelerate")
            << Kind::Oscilloscope << Option::Accelerate << DisplayOption::Accelerate;
        QTest::newRow("spectrogram embossed")
            << Kind::Spectrogram << Option::Embossed << DisplayOption::Embossed;
        QTest::newRow("scope draw scale")
            << Kind::Oscilloscope << Option::DrawScale << DisplayOption::DrawScale;
        QTest::newRow("spectrogram log amplitude")
            << Kind::Spectrogram << Option::LogAmplitude << DisplayOption::LogAmplitude;
        QTest::newRow("spectrogram scroll")
            << Kind::Spectrogram << Option::Scroll << DisplayOption::Scroll;
        QTest::newRow("spectrum bar gaps")
            << Kind::Spectrum << Option::BarGaps << DisplayOption::BarGaps;
        QTest::newRow("scope rolling trace")
            << Kind::Oscilloscope << Option::RollingTrace << DisplayOption::Rolling;
    }
    void optionReachesTheKindInBothChains() {
        QFETCH(Kind, kind);
        QFETCH(Option, option);
        QFETCH(DisplayOption, shown);
        ViewRig rig;
        // Switching on must reach the chosen kind in both chains and no other kind, which also
        // needs every display to start with the option off.
        rig.view.setOption(kind, option, true);
        for (Chain c : kChains)
            for (Kind k : kKinds) QCOMPARE(rig.display(c, k).option(shown), k == kind);
        // Switching off is checked only on the chosen kind in each chain.
        rig.view.setOption(kind, option, false);
        for (Chain c : kChains) QVERIFY(!rig.display(c, kind).option(shown));
    }

    void fftLengthReachesTheKindInBothChains_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("spectrogram") << Kind::Spectrogram;
        QTest::newRow("oscilloscope") << Kind::Oscilloscope;
        QTest::newRow("spectrum") << Kind::Spectrum;
    }
    void fftLengthReachesTheKindInBothChains() {
        QFETCH(Kind, kind);
        ViewRig rig;
        // The expected list starts from each display's current length, so the other kinds only
        // have to keep theirs, whatever they start at; the chosen kind's two entries, one per
        // chain, become 2048, six entries in all.
        QList<int> expected;
        for (Chain c : kChains)
            for (Kind k : kKinds) expected << (k == kind ? 2048 : rig.display(c, k).fftLength());
        rig.view.setFftLength(kind, 2048);
        QList<int> lengths;
        for (Chain c : kChains)
            for (Kind k : kKinds) lengths << rig.display(c, k).fftLength();
        QCOMPARE(lengths, expected);
    }

    void sampleRateReachesOneDisplay_data() {
        QTest::addColumn<Chain>("chain");
        QTest::addColumn<Kind>("kind");
        // Six rows, one per chain and kind, named by the chain and the kind's number.
        for (Chain c : kChains)
            for (Kind k : kKinds)
                QTest::addRow("%s %d", c == Chain::Live ? "live" : "file", int(k)) << c << k;
    }
    void sampleRateReachesOneDisplay() {
        QFETCH(Chain, chain);
        QFETCH(Kind, kind);
        ViewRig rig;
        // Only the display of this chain and kind may end up at 12345; the other five must hold
        // some other rate.
        rig.view.setSampleRate(chain, kind, 12345);
        for (Chain c : kChains)
            for (Kind k : kKinds)
                QCOMPARE(rig.display(c, k).sampleRate() == 12345, c == chain && k == kind);
    }

    void spectrogramSettingsReachBothSpectrograms() {
        ViewRig rig;
        // These settings name no kind and must reach the spectrogram of each chain; choosing a
        // palette index must also leave the user palette off.
        rig.view.setAmplitudeScale(70);
        rig.view.setSensitivity(-33);
        rig.view.setPaletteIndex(5);
        for (Chain c : kChains) {
            const SpectrogramDisplay& g = *rig.chain(c).spectrogram;
            QCOMPARE(g.amplitudeScale(), 70);
            QCOMPARE(g.sensitivity(), -33);
            QCOMPARE(g.paletteIndex(), 5);
            QVERIFY(!g.userPaletteActive());
        }
    }
};

QTEST_MAIN(WindowViewTest)
#include "window_view_test.moc"
