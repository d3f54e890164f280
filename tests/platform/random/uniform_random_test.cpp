/*
 * Tests UniformRandom, which starts each run from the same fixed state until reseedFromClock is
 * called, and ScriptedRandom, which replays its given values in a cycle while counting draws and
 * reseeds.
 */
#include <QtTest>
#include <array>
#include <vector>

#include "platform/random/uniform_random.h"
#include "support/scripted_random.h"

namespace {

// Collects count values from any RandomSource, so two sequences can be compared as vectors.
std::vector<double> draws(RandomSource& random, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(random.next());
    return values;
}

}  // namespace

class UniformRandomTest : public QObject {
    Q_OBJECT

private slots:
    // A restart must repeat the same draws, so the same clicks give the same sounds.
    void everyRunStartsFromTheSameState() {
        UniformRandom first;
        UniformRandom second;
        QCOMPARE(draws(first, 1000), draws(second, 1000));
    }

    void reseedingFromTheClockLeavesTheFixedSequence() {
        UniformRandom fixed;
        UniformRandom reseeded;
        reseeded.reseedFromClock();
        QVERIFY(draws(fixed, 16) != draws(reseeded, 16));
    }

    void valuesAreUniformInTheHalfOpenUnitInterval() {
        UniformRandom random;
        random.reseedFromClock();
        constexpr int kBins = 10;
        constexpr int kDraws = 100000;
        std::array<int, kBins> counts{};
        for (int i = 0; i < kDraws; ++i) {
            const double r = random.next();
            QVERIFY2(r >= 0.0 && r < 1.0, qPrintable(QString::number(r, 'g', 17)));
            // r below 1.0 keeps the index at 9 or less; r * 10 truncates, so 0.37 lands in bin 3.
            ++counts[static_cast<std::size_t>(r * kBins)];
        }
        // Chi-square with 9 degrees of freedom; 40 is far beyond any honest fluctuation.
        double chi = 0.0;
        // 10000 draws are expected in each bin.
        const double expected = double(kDraws) / kBins;
        for (int c : counts) chi += (c - expected) * (c - expected) / expected;
        QVERIFY2(chi < 40.0, qPrintable(QString::number(chi)));
    }

    void scriptedValuesCycleAndAreCounted() {
        ScriptedRandom random{0.25, 0.75};
        QCOMPARE(draws(random, 5), (std::vector<double>{0.25, 0.75, 0.25, 0.75, 0.25}));
        QCOMPARE(random.draws(), 5);
        random.reseedFromClock();
        QCOMPARE(random.reseeds(), 1);
        random.setValues({0.5});
        QCOMPARE(random.next(), 0.5);
        ScriptedRandom empty;
        // With no values a scripted source gives 0.0, and the draw is still counted.
        QCOMPARE(empty.next(), 0.0);
        QCOMPARE(empty.draws(), 1);
    }
};

QTEST_GUILESS_MAIN(UniformRandomTest)
#include "uniform_random_test.moc"
