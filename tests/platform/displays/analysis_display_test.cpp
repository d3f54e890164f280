// The face the three analysis displays share: settings kept and read back alike, a feed that
// reaches the kind's drawing only when it carries samples, and one painting path for the
// screen and for the snapshot.
#include <QTest>
#include <memory>
#include <vector>

#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "support/test_signals.h"

namespace {

enum class Kind { Spectrogram, Oscilloscope, Spectrum };

std::unique_ptr<AnalysisDisplay> make(Kind kind) {
    std::unique_ptr<AnalysisDisplay> d;
    QSize size;
    switch (kind) {
        case Kind::Spectrogram:
            d = std::make_unique<SpectrogramDisplay>();
            size = QSize(617, 241);
            break;
        case Kind::Oscilloscope:
            d = std::make_unique<OscilloscopeDisplay>();
            size = QSize(617, 101);
            break;
        case Kind::Spectrum:
            d = std::make_unique<SpectrumDisplay>();
            size = QSize(617, 57);
            break;
    }
    d->resize(size);
    return d;
}

const struct {
    const char* name;
    Kind kind;
} kKinds[] = {{"spectrogram", Kind::Spectrogram},
              {"oscilloscope", Kind::Oscilloscope},
              {"spectrum", Kind::Spectrum}};

const struct {
    const char* name;
    DisplayOption option;
} kOptions[] = {{"accelerate", DisplayOption::Accelerate},
                {"drawScale", DisplayOption::DrawScale},
                {"scroll", DisplayOption::Scroll},
                {"embossed", DisplayOption::Embossed},
                {"logAmplitude", DisplayOption::LogAmplitude},
                {"barGaps", DisplayOption::BarGaps},
                {"rolling", DisplayOption::Rolling}};

std::vector<float> chirp() {
    return chirpWithClicks(22050, 0.5, 200.0, 8000.0, 0.5);
}

}  // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(DisplayOption)

class AnalysisDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // Every kind keeps every option it is given, and only that one.
    void optionsReadBackOnEveryKind_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<DisplayOption>("option");
        for (const auto& k : kKinds)
            for (const auto& o : kOptions)
                QTest::addRow("%s %s", k.name, o.name) << k.kind << o.option;
    }
    void optionsReadBackOnEveryKind() {
        QFETCH(Kind, kind);
        QFETCH(DisplayOption, option);
        auto d = make(kind);
        d->setOption(option, true);
        for (const auto& o : kOptions) QCOMPARE(d->option(o.option), o.option == option);
        d->setOption(option, false);
        for (const auto& o : kOptions) QVERIFY(!d->option(o.option));
    }

    // A rate of 0 or below is no rate; the FFT length is brought to a power of two in range.
    void ratesAndLengthsOnEveryKind_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("rateInForce");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lengthInForce");
        for (const auto& k : kKinds) {
            QTest::addRow("%s plain", k.name) << k.kind << 48000 << 48000 << 1024 << 1024;
            QTest::addRow("%s zero rate", k.name) << k.kind << 0 << 22050 << 1000 << 1024;
            QTest::addRow("%s negative rate", k.name) << k.kind << -8000 << 22050 << 3 << 8;
            QTest::addRow("%s too long", k.name) << k.kind << 8000 << 8000 << (1 << 20) << 16384;
        }
    }
    void ratesAndLengthsOnEveryKind() {
        QFETCH(Kind, kind);
        QFETCH(int, rate);
        QFETCH(int, rateInForce);
        QFETCH(int, length);
        QFETCH(int, lengthInForce);
        auto d = make(kind);
        d->setSampleRate(rate);
        d->setFftLength(length);
        QCOMPARE(d->sampleRate(), rateInForce);
        QCOMPARE(d->fftLength(), lengthInForce);
    }

    // Nothing fed changes nothing; samples change the plot, and the screen and the snapshot
    // are painted alike, before and after.
    void feedAndPaint_data() {
        QTest::addColumn<Kind>("kind");
        for (const auto& k : kKinds) QTest::newRow(k.name) << k.kind;
    }
    void feedAndPaint() {
        QFETCH(Kind, kind);
        auto d = make(kind);
        d->setOption(DisplayOption::DrawScale, true);
        const QImage start = d->snapshot();
        QCOMPARE(d->grab().toImage().convertToFormat(QImage::Format_RGB32), start);
        d->feed({}, 44100);
        QCOMPARE(d->snapshot(), start);
        const std::vector<float> signal = chirp();
        d->feed(signal, 22050);
        const QImage fed = d->snapshot();
        QVERIFY(fed != start);
        QCOMPARE(d->grab().toImage().convertToFormat(QImage::Format_RGB32), fed);
        QCOMPARE(d->plotImage().size(), d->plotRect().size());
    }

    // A widget never shown gets no resize event: the plot follows its size when asked.
    void plotFollowsTheSizeWhenAsked_data() { feedAndPaint_data(); }
    void plotFollowsTheSizeWhenAsked() {
        QFETCH(Kind, kind);
        auto d = make(kind);
        const QRect before = d->plotRect();
        d->setGeometry(0, 0, 400, 90);
        QVERIFY(d->plotRect().width() < before.width());
        QVERIFY(QRect(QPoint(0, 0), d->size()).contains(d->plotRect()));
        QCOMPARE(d->snapshot().size(), QSize(400, 90));
    }
};

QTEST_MAIN(AnalysisDisplayTest)
#include "analysis_display_test.moc"
