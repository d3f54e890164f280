#include <QTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/analysis/real_fft.h"

using analysis::RealFft;

namespace {

std::vector<float> powersOf(RealFft& fft, const std::vector<float>& samples, bool windowed = true) {
    // One guard value past the end catches a transform writing beyond its bins.
    std::vector<float> p(static_cast<std::size_t>(fft.bins()) + 1, -7.0f);
    fft.powers(samples.data(), p.data(), windowed);
    if (p.back() != -7.0f) qFatal("powers wrote past its bins");
    p.pop_back();
    return p;
}

std::vector<float> sine(int n, double bin, double amplitude) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * bin * i / n));
    return s;
}

}  // namespace

class FftTest : public QObject {
    Q_OBJECT
private slots:
    void silenceIsTheFloor_data() {
        QTest::addColumn<int>("length");
        for (int n : {8, 256, 2048, 16384}) QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void silenceIsTheFloor() {
        QFETCH(int, length);
        RealFft fft(length);
        const auto p = powersOf(fft, std::vector<float>(static_cast<std::size_t>(length), 0.0f));
        for (float v : p) QCOMPARE(analysis::powerToDb(v), analysis::kFloorDb);
    }

    void sinePeaksInItsBin_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("bin");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("expectedDb");
        QTest::newRow("full scale, 512") << 512 << 64 << 1.0 << 0.0;
        QTest::newRow("half scale, 256") << 256 << 10 << 0.5 << -6.0206;
        QTest::newRow("-40 dB, 2048") << 2048 << 700 << 0.01 << -40.0;
        QTest::newRow("lowest bin, 8") << 8 << 1 << 1.0 << 0.0;
        QTest::newRow("near Nyquist, 1024") << 1024 << 511 << 0.25 << -12.0412;
    }
    void sinePeaksInItsBin() {
        QFETCH(int, length);
        QFETCH(int, bin);
        QFETCH(double, amplitude);
        QFETCH(double, expectedDb);
        RealFft fft(length);
        const auto p = powersOf(fft, sine(length, bin, amplitude));
        const auto peak = std::max_element(p.begin(), p.end()) - p.begin();
        QCOMPARE(peak, static_cast<long>(bin));
        QVERIFY2(
            std::fabs(analysis::powerToDb(p[static_cast<std::size_t>(bin)]) - expectedDb) < 0.01,
            qPrintable(QString::number(analysis::powerToDb(p[static_cast<std::size_t>(bin)]))));
        // The Hann window confines a centred sine to its bin and the two beside it.
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (std::abs(static_cast<int>(k) - bin) > 1)
                QVERIFY(analysis::powerToDb(p[k]) < expectedDb - 80.0);
        }
    }

    void impulseIsFlat() {
        constexpr int n = 512;
        RealFft fft(n);
        std::vector<float> s(n, 0.0f);
        s[n / 2] = 1.0f;  // where the window is 1, so the flat level is known
        const auto p = powersOf(fft, s);
        // Each side bin holds 2/sum(w) of amplitude: sum(w) = n/2 for Hann.
        const double expected = 20.0 * std::log10(2.0 / (n / 2.0));
        for (std::size_t k = 1; k + 1 < p.size(); ++k)
            QVERIFY(std::fabs(analysis::powerToDb(p[k]) - expected) < 0.01);
        // The bins without a mirror image carry half.
        QVERIFY(std::fabs(analysis::powerToDb(p.front()) - (expected - 6.0206)) < 0.01);
    }

    void dcIsInBinZero_data() {
        QTest::addColumn<bool>("windowed");
        QTest::newRow("hann") << true;
        QTest::newRow("rectangular") << false;
    }
    void dcIsInBinZero() {
        QFETCH(bool, windowed);
        RealFft fft(256);
        const auto p = powersOf(fft, std::vector<float>(256, 0.5f), windowed);
        QVERIFY(std::fabs(analysis::powerToDb(p[0]) + 6.0206) < 0.01);
        const std::size_t lastLeak = windowed ? 1 : 0;
        for (std::size_t k = lastLeak + 1; k < p.size(); ++k)
            QVERIFY(analysis::powerToDb(p[k]) < -100.0);
    }

    void powerToDbMatchesLog10_data() {
        QTest::addColumn<float>("power");
        for (float p : {1.0f, 0.5f, 2.0f, 1e-3f, 3.7e-9f, 0.70710678f, 1.41421f, 123456.0f, 1e-14f})
            QTest::newRow(qPrintable(QString::number(static_cast<double>(p)))) << p;
    }
    void powerToDbMatchesLog10() {
        QFETCH(float, power);
        const double exact = 10.0 * std::log10(static_cast<double>(power));
        QVERIFY(std::fabs(analysis::powerToDb(power) - exact) < 1e-3);
    }

    void powerToDbFloorsNonsense_data() {
        QTest::addColumn<float>("power");
        QTest::newRow("zero") << 0.0f;
        QTest::newRow("negative") << -1.0f;
        QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("tiny") << 1e-30f;
    }
    void powerToDbFloorsNonsense() {
        QFETCH(float, power);
        QCOMPARE(analysis::powerToDb(power), analysis::kFloorDb);
    }

    // Keys rank powers as the powers rank themselves, infinity above every finite power and
    // NaN above that.
    void keysRankPowers() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const std::vector<float> rising = {0.0f,  1e-44f, 1e-30f, 1e-15f, 0.5f,   1.0f,
                                           1.01f, 3e4f,   3e38f,  std::numeric_limits<float>::max(),
                                           std::numeric_limits<float>::infinity()};
        for (std::size_t i = 1; i < rising.size(); ++i) {
            QVERIFY2(analysis::powerKey(rising[i - 1]) <= analysis::powerKey(rising[i]),
                     qPrintable(QString::number(i)));
        }
        const auto inf = analysis::powerKey(std::numeric_limits<float>::infinity());
        QVERIFY(analysis::powerKey(std::numeric_limits<float>::max()) < inf);
        QVERIFY(analysis::powerKey(nan) > inf);
        QVERIFY(analysis::powerKey(-nan) > inf);
        // Powers a bucket apart (0.034 dB) get different keys.
        QVERIFY(analysis::powerKey(1.0f) < analysis::powerKey(1.0f * 1.008f));
    }

    // The keys pass gives the key of each power the powers pass gives, bin for bin, the
    // loudest bin's key the largest; samples large enough to overflow the powers to
    // infinity and NaN included.
    void keysAreThoseOfThePowers_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("windowed");
        QTest::addColumn<double>("amplitude");
        QTest::newRow("256 windowed") << 256 << true << 0.5;
        QTest::newRow("8 flat") << 8 << false << 0.5;
        QTest::newRow("2048 windowed, odd bin count past a block") << 2048 << true << 1e-3;
        QTest::newRow("512 overflowing") << 512 << true << 1e30;
        QTest::newRow("16 flat overflowing") << 16 << false << 3e38;
    }
    void keysAreThoseOfThePowers() {
        QFETCH(int, length);
        QFETCH(bool, windowed);
        QFETCH(double, amplitude);
        RealFft fft(length);
        // A sine between bins, a DC offset and a tone at Nyquist, so that every bin has
        // something in it and the edge bins are not empty.
        std::vector<float> s = sine(length, length / 5.3, amplitude);
        for (int i = 0; i < length; ++i)
            s[static_cast<std::size_t>(i)] += static_cast<float>(amplitude * (0.3 + (i % 2 ? 0.2 : -0.2)));
        const auto powers = powersOf(fft, s, windowed);
        std::vector<std::uint16_t> keys(powers.size() + 1, 0x1234);
        fft.powerKeys(s.data(), keys.data(), windowed);
        QCOMPARE(keys.back(), std::uint16_t{0x1234});  // nothing past the last bin
        keys.pop_back();
        for (std::size_t b = 0; b < keys.size(); ++b)
            QVERIFY2(keys[b] == analysis::powerKey(powers[b]), qPrintable(QString::number(b)));
        // The loudest: a NaN when there is one, else the largest power.
        const std::uint16_t largest = *std::max_element(keys.begin(), keys.end());
        if (std::any_of(powers.begin(), powers.end(), [](float p) { return std::isnan(p); })) {
            QVERIFY(std::isnan(std::bit_cast<float>(std::uint32_t{largest} << 16)));
        } else {
            QCOMPARE(largest, analysis::powerKey(*std::max_element(powers.begin(), powers.end())));
        }
    }

    void bankPlansEachLengthOnce() {
        analysis::FftBank bank;
        RealFft& a = bank.get(512);
        RealFft& b = bank.get(256);
        QCOMPARE(&bank.get(512), &a);
        QCOMPARE(&bank.get(256), &b);
        QVERIFY(&a != &b);
        QCOMPARE(a.length(), 512);
        QCOMPARE(b.bins(), 129);
    }
};

QTEST_APPLESS_MAIN(FftTest)
#include "fft_test.moc"
