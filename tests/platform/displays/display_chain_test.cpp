// The column of three displays that shows one sound: built in place with its names and
// rates, addressed by kind, fed as one.
#include <QDir>
#include <QImage>
#include <QTest>
#include <optional>
#include <vector>

#include "platform/displays/display_chain.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "support/test_signals.h"

// DisplayKind and lists of options are registered so that QFETCH can carry them as data columns.
Q_DECLARE_METATYPE(DisplayKind)
Q_DECLARE_METATYPE(QList<DisplayOption>)

class DisplayChainTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives where the column starts, the name suffix, the trace rate and the three
    // rectangles expected. In the live row the spectrogram spans y 24 to 264, and the oscilloscope
    // starts at 272 after a 7 pixel gap and ends at 372. The spectrum starts at 376 after a 3
    // pixel gap. The other rows keep the same sizes and gaps from their own top left.
    void createPlacesTheColumn_data() {
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("traceRate");
        QTest::addColumn<QList<QRect>>("geometry");
        QTest::newRow("live") << QPoint(8, 24) << QString() << 22050
                              << QList<QRect>{
                                     {8, 24, 617, 241}, {8, 272, 617, 101}, {8, 376, 617, 57}};
        QTest::newRow("file") << QPoint(8, 16) << QStringLiteral("Wav") << 44100
                              << QList<QRect>{
                                     {8, 16, 617, 241}, {8, 264, 617, 101}, {8, 368, 617, 57}};
        QTest::newRow("corner") << QPoint(0, 0) << QStringLiteral("X") << 8000
                                << QList<QRect>{
                                       {0, 0, 617, 241}, {0, 248, 617, 101}, {0, 352, 617, 57}};
    }
    void createPlacesTheColumn() {
        QFETCH(QPoint, topLeft);
        QFETCH(QString, suffix);
        QFETCH(int, traceRate);
        QFETCH(QList<QRect>, geometry);
        // The displays must end up as children of this parent, which is checked below.
        QWidget parent;
        const DisplayChain chain = DisplayChain::create(
            parent, topLeft, {"Spectrogram" + suffix, "Oscope" + suffix, "Spectrum" + suffix},
            traceRate);
        const QList<QWidget*> displays{chain.spectrogram, chain.oscilloscope, chain.spectrum};
        const QStringList names{"Spectrogram" + suffix, "Oscope" + suffix, "Spectrum" + suffix};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(displays[i]->parentWidget(), &parent);
            QCOMPARE(displays[i]->objectName(), names[i]);
            QCOMPARE(displays[i]->geometry(), geometry[i]);
            // Looking each display up by name under the parent must give back the same pointer, so
            // the chain's displays can be reached from the parent by name alone.
            QCOMPARE(parent.findChild<AnalysisDisplay*>(names[i]), displays[i]);
        }
        // The spectrogram keeps its own start rate; the traces take the chain's.
        QCOMPARE(chain.spectrogram->sampleRate(), 22050);
        // Even where the trace rate is 44100 or 8000, only these two follow it.
        QCOMPARE(chain.oscilloscope->sampleRate(), traceRate);
        QCOMPARE(chain.spectrum->sampleRate(), traceRate);
    }

    void displayOfAKind_data() {
        QTest::addColumn<DisplayKind>("kind");
        QTest::addColumn<int>("index");
        QTest::newRow("spectrogram") << DisplayKind::Spectrogram << 0;
        QTest::newRow("oscilloscope") << DisplayKind::Oscilloscope << 1;
        QTest::newRow("spectrum") << DisplayKind::Spectrum << 2;
    }
    // display maps each kind to the member of the same name; index follows the order of the list
    // below.
    void displayOfAKind() {
        QFETCH(DisplayKind, kind);
        QFETCH(int, index);
        QWidget parent;
        // An empty top left and one-letter names are enough, since only the mapping is checked.
        const DisplayChain chain = DisplayChain::create(parent, {}, {"a", "b", "c"}, 22050);
        const QList<AnalysisDisplay*> displays{chain.spectrogram, chain.oscilloscope,
                                               chain.spectrum};
        QCOMPARE(&chain.display(kind), displays[index]);
    }

    void feedReachesAllThree() {
        SpectrogramDisplay g;
        OscilloscopeDisplay o;
        SpectrumDisplay s;
        const DisplayChain chain{&g, &o, &s};
        const std::vector<float> signal = chirpWithClicks(22050, 0.2, 300.0, 3000.0, 0.2);
        // The signal is made at 22050 but fed as 32000; the spectrogram's axis takes the rate
        // given to feed, not the one the samples were made with.
        chain.feed(signal, 32000);
        QVERIFY(g.sweepPosition() > 0);
        QCOMPARE(g.axisRate(), 32000);
        QVERIFY(o.isActive());
        QVERIFY(s.isActive());
    }

    // After a visitor's sound, held and pointed at, a cleared display shows what a display
    // just built with the same settings shows, and draws the next sound as that one does.
    void clearGivesTheFreshPicture_data() {
        // Three kinds, two chains and three settings give 18 rows, from no options at all to
        // scale, scroll, emboss, log amplitude, bar gaps, rolling and accelerate.
        QTest::addColumn<DisplayKind>("kind");
        QTest::addColumn<int>("traceRate");
        QTest::addColumn<QList<DisplayOption>>("options");
        const struct {
            const char* name;
            DisplayKind kind;
        } kinds[] = {{"spectrogram", DisplayKind::Spectrogram},
                     {"oscilloscope", DisplayKind::Oscilloscope},
                     {"spectrum", DisplayKind::Spectrum}};
        const struct {
            const char* name;
            int traceRate;
        } chains[] = {{"live", 22050}, {"file", 44100}};
        const struct {
            const char* name;
            QList<DisplayOption> options;
        } settings[] = {
            {"plain", {}},
            {"scale, scroll, embossed",
             {DisplayOption::DrawScale, DisplayOption::Scroll, DisplayOption::Embossed,
              DisplayOption::LogAmplitude, DisplayOption::BarGaps}},
            {"scale, rolling sweep, accelerated",
             {DisplayOption::DrawScale, DisplayOption::Rolling, DisplayOption::Accelerate}},
        };
        for (const auto& k : kinds)
            for (const auto& c : chains)
                for (const auto& s : settings)
                    QTest::addRow("%s, %s chain, %s", k.name, c.name, s.name)
                        << k.kind << c.traceRate << s.options;
    }
    void clearGivesTheFreshPicture() {
        QFETCH(DisplayKind, kind);
        QFETCH(int, traceRate);
        QFETCH(QList<DisplayOption>, options);
        QWidget usedParent;
        QWidget freshParent;
        // Both chains are built alike and get the same options, so the fresh one shows what a
        // display just built with those settings looks like.
        const DisplayChain used = DisplayChain::create(usedParent, {}, {"g", "o", "s"}, traceRate);
        const DisplayChain fresh =
            DisplayChain::create(freshParent, {}, {"g", "o", "s"}, traceRate);
        for (const DisplayChain* chain : {&used, &fresh})
            for (DisplayOption option : options) chain->display(kind).setOption(option, true);
        AnalysisDisplay& display = used.display(kind);
        const QImage atStart = fresh.display(kind).snapshot();
        // Before anything is fed the used display must already match, or a later mismatch could
        // not be laid on clear.
        QCOMPARE(display.snapshot(), atStart);

        // A rate of its own moves the axes, which must come back with the picture.
        pump(used, chirpWithClicks(16000, 1.5, 200.0, 6000.0, 1.5), 16000);
        // Pointing at the plot's centre and holding the chain add a pointer and a held state, both
        // of which clear must take away.
        display.pointAt(display.plotRect().center());
        used.setHeld(true);
        // The picture must have moved away from the fresh one, or the equality after clear would
        // prove nothing.
        QVERIFY(display.snapshot() != atStart);

        used.clear();
        QVERIFY(!used.isHeld());
        QCOMPARE(display.pointer(), std::nullopt);
        // On a mismatch both pictures go to the temporary directory under fixed names, so they can
        // be compared by eye before the check below fails.
        if (display.snapshot() != atStart) {
            atStart.save(QDir::temp().filePath("clear-fresh.png"));
            display.snapshot().save(QDir::temp().filePath("clear-cleared.png"));
        }
        QVERIFY(display.snapshot() == atStart);

        // A falling sweep, 3000 down to 300 Hz, goes to both chains the same way.
        const std::vector<float> next = chirpWithClicks(22050, 0.4, 3000.0, 300.0, 0.4);
        pump(used, next, 22050);
        pump(fresh, next, 22050);
        // The fresh display must show something, so the last check compares two drawn pictures
        // rather than two blank ones.
        QVERIFY(fresh.display(kind).snapshot() != atStart);
        QVERIFY(display.snapshot() == fresh.display(kind).snapshot());
    }
};

QTEST_MAIN(DisplayChainTest)
#include "display_chain_test.moc"
