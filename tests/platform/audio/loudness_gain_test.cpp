/*
 * Tests the pure functions that turn a measured Loudness into playback settings. loudnessBasis
 * picks which measurement counts, and soundGainDb turns that measurement and LoudnessSettings into
 * a gain in dB. outputStage splits a volume wheel level, that gain and a ceiling into a server
 * volume and a sample clip level. Table rows trace the gain rule through target, boost cap, peak
 * headroom and ceiling. Sweeps over the wheel check that output never exceeds the ceiling and that
 * it matches plain clipping at full scale at the default ceiling.
 */
#include <QTest>
#include <cmath>
#include <limits>

#include "platform/audio/loudness_gain.h"
#include "platform/audio/sample_math.h"

using namespace audio;

// Lets LoudnessBasis serve as a QTest data column.
Q_DECLARE_METATYPE(audio::LoudnessBasis)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A quiet NaN marks "off" in the target column and an unmeasurable sound in the Loudness fields.
constexpr double kOff = std::numeric_limits<double>::quiet_NaN();

// Builds a Loudness field by field; channels defaults to stereo and dualMono to false.
Loudness sound(double integrated, double whole, double truePeak, double samplePeak, double seconds,
               int channels = 2, bool dualMono = false) {
    Loudness l;
    l.integratedLufs = integrated;
    l.wholeLufs = whole;
    l.truePeakDbtp = truePeak;
    l.samplePeakDbfs = samplePeak;
    l.seconds = seconds;
    l.channels = channels;
    l.dualMono = dualMono;
    return l;
}

}  // namespace

class LoudnessGainTest : public QObject {
    Q_OBJECT
private slots:
    void gainRule_data();
    void gainRule();
    void outputStage_data();
    void outputStage();
    void outputNeverPassesTheCeiling_data();
    void outputNeverPassesTheCeiling();
    void defaultCeilingSendsWhatTheSinkDidBefore();
};

void LoudnessGainTest::gainRule_data() {
    QTest::addColumn<Loudness>("measured");
    QTest::addColumn<double>("target");  // NaN: normalisation off
    QTest::addColumn<double>("maxBoost");
    QTest::addColumn<double>("ceiling");
    QTest::addColumn<LoudnessBasis>("basis");
    QTest::addColumn<double>("gain");

    const auto I = LoudnessBasis::Integrated;
    const auto W = LoudnessBasis::WholeSound;
    const auto S = LoudnessBasis::Silence;
    // clang-format off
    QTest::newRow("quiet stereo up to the target")
        << sound(-30, -31, -10, -10.5, 3) << -23.0 << 12.0 << 0.0 << I << 7.0;
    // A cut is not limited by peaks: -23 - (-10) = -13.
    QTest::newRow("loud stereo down to the target")
        << sound(-10, -9, -0.1, -0.2, 3) << -23.0 << 12.0 << 0.0 << I << -13.0;
    QTest::newRow("another target")
        << sound(-30, -31, -20, -20, 3) << -16.0 << 20.0 << 0.0 << I << 14.0;
    // -23 - (-45) = 22 dB is wanted but held to the 12 dB cap; the -30 peak leaves ample room.
    QTest::newRow("boost capped at max-boost")
        << sound(-45, -46, -30, -30, 3) << -23.0 << 12.0 << 0.0 << I << 12.0;
    QTest::newRow("a lower cap")
        << sound(-45, -46, -30, -30, 3) << -23.0 << 6.0 << 0.0 << I << 6.0;
    QTest::newRow("no boost at all")
        << sound(-30, -31, -20, -20, 3) << -23.0 << 0.0 << 0.0 << I << 0.0;
    // A negative cap behaves as zero rather than forcing a cut.
    QTest::newRow("a negative cap means no boost")
        << sound(-30, -31, -20, -20, 3) << -23.0 << -5.0 << 0.0 << I << 0.0;
    // 7 dB is wanted, but the -3 dBTP peak leaves only 0 - (-3) = 3 dB under the ceiling.
    QTest::newRow("true peak lowers the boost")
        << sound(-30, -31, -3, -3.2, 3) << -23.0 << 12.0 << 0.0 << I << 3.0;
    // With the ceiling at -6 the room is -6 - (-3) = -3, so even a quiet sound is turned down.
    QTest::newRow("a lower ceiling lowers it further")
        << sound(-30, -31, -3, -3.2, 3) << -23.0 << 12.0 << -6.0 << I << -3.0;
    // The loudness cut is -3 dB, but the ceiling demands -6 - (-1) = -5, and the deeper of the two
    // wins.
    QTest::newRow("ceiling deeper than the cut")
        << sound(-20, -20, -1, -1, 3) << -23.0 << 12.0 << -6.0 << I << -5.0;
    // Headroom against the 0.5 dBTP peak is -0.5, which overrides the +1 dB the target asks for.
    QTest::newRow("true peak over full scale")
        << sound(-24, -24, 0.5, 0, 3) << -23.0 << 12.0 << 0.0 << I << -0.5;
    // The larger of true and sample peak sets the room: max(-4, -2) = -2, giving 2 dB.
    QTest::newRow("sample peak counts where it is higher")
        << sound(-30, -31, -4, -2, 3) << -23.0 << 12.0 << 0.0 << I << 2.0;
    // A +6 ceiling is treated as 0, so the -3 peak gives 3 dB, not 9.
    QTest::newRow("a ceiling above full scale is full scale")
        << sound(-30, -31, -3, -3, 3) << -23.0 << 12.0 << 6.0 << I << 3.0;
    // Measured as dual mono, the sound is 3 dB louder than on one speaker, so it gets 3 dB less
    // gain than the next row.
    QTest::newRow("mono as dual mono, as heard on both speakers")
        << sound(-26, -26, -9, -9, 3, 2, true) << -23.0 << 12.0 << 0.0 << I << 3.0;
    QTest::newRow("the same mono on one speaker")
        << sound(-29, -29, -9, -9, 3, 1) << -23.0 << 12.0 << 0.0 << I << 6.0;
    // With no gated loudness, the whole-sound figure stands in: -23 - (-30) = 7.
    QTest::newRow("0.2 s click: the whole sound as one block")
        << sound(-kInf, -30, -12, -12, 0.2) << -23.0 << 12.0 << 0.0 << W << 7.0;
    // -23 - (-60) = 37 dB is wanted, held to 12; the -40 peak does not interfere.
    QTest::newRow("quiet click: the cap holds")
        << sound(-kInf, -60, -40, -40, 0.2) << -23.0 << 12.0 << 0.0 << W << 12.0;
    // 17 dB is wanted and the cap allows 12, but the -2 peak leaves only 2.
    QTest::newRow("loud click: the ceiling holds")
        << sound(-kInf, -40, -2, -2, 0.2) << -23.0 << 12.0 << 0.0 << W << 2.0;
    // 0.399 s is under one 0.4 s block, so the whole figure (-22) is used despite a finite
    // integrated value, giving -1 dB.
    QTest::newRow("just under one block")
        << sound(-21, -22, -10, -10, 0.399) << -23.0 << 12.0 << 0.0 << W << -1.0;
    // At 0.4 s the integrated figure (-21) takes over, giving -2 dB.
    QTest::newRow("exactly one block")
        << sound(-21, -22, -10, -10, 0.4) << -23.0 << 12.0 << 0.0 << I << -2.0;
    // Five seconds long, but the integrated value is -infinity, so the whole figure of -78 is the
    // basis and the cap gives 12.
    QTest::newRow("long but below the absolute gate")
        << sound(-kInf, -78, -58, -58, 5) << -23.0 << 12.0 << 0.0 << W << 12.0;
    // Silence, zero length and NaN measurements all get basis Silence and a gain of 0.
    QTest::newRow("pure silence")
        << sound(-kInf, -kInf, -kInf, -kInf, 2) << -23.0 << 12.0 << 0.0 << S << 0.0;
    QTest::newRow("empty file")
        << sound(-kInf, -kInf, -kInf, -kInf, 0) << -23.0 << 12.0 << 0.0 << S << 0.0;
    QTest::newRow("not a number is silence")
        << sound(kOff, kOff, kOff, kOff, 2) << -23.0 << 12.0 << 0.0 << S << 0.0;
    // With no target set, only the ceiling acts, and these rows measure it against the sample peak
    // alone.
    QTest::newRow("off: a file plays as it is")
        << sound(-40, -41, -20, -20, 3) << kOff << 12.0 << 0.0 << I << 0.0;
    // A true peak of 0.7 above full scale leaves the gain at 0, because the sample peak is 0.
    QTest::newRow("off: a full-scale file at the default ceiling")
        << sound(-8, -8, 0.7, 0, 3) << kOff << 12.0 << 0.0 << I << 0.0;
    // -12 - (-3) = -9; using the -2.5 true peak would have given -9.5.
    QTest::newRow("off: a lower ceiling turns a loud file down")
        << sound(-8, -8, -2.5, -3, 3) << kOff << 12.0 << -12.0 << I << -9.0;
    QTest::newRow("off: a lower ceiling leaves a quiet file")
        << sound(-40, -41, -19, -20, 3) << kOff << 12.0 << -12.0 << I << 0.0;
    QTest::newRow("off: silence")
        << sound(-kInf, -kInf, -kInf, -kInf, 2) << kOff << 12.0 << -12.0 << S << 0.0;
    // clang-format on
}

void LoudnessGainTest::gainRule() {
    QFETCH(Loudness, measured);
    QFETCH(double, target);
    QFETCH(double, maxBoost);
    QFETCH(double, ceiling);
    QFETCH(LoudnessBasis, basis);
    QFETCH(double, gain);

    LoudnessSettings settings;
    // NaN in the target column leaves targetLufs at its default, which the "off" rows expect to
    // disable normalisation.
    if (!std::isnan(target)) settings.targetLufs = target;
    settings.maxBoostDb = maxBoost;
    settings.ceilingDbfs = ceiling;
    // The basis is checked as well as the gain, so a right number reached by the wrong rule still
    // fails.
    QCOMPARE(loudnessBasis(measured), basis);
    const double got = soundGainDb(measured, settings);
    QVERIFY2(std::abs(got - gain) < 1e-9, qPrintable(QString::number(got)));
}

void LoudnessGainTest::outputStage_data() {
    QTest::addColumn<int>("wheel");
    QTest::addColumn<double>("gainDb");
    QTest::addColumn<double>("ceiling");
    QTest::addColumn<double>("serverVolume");
    QTest::addColumn<double>("clipLevel");

    // minus6 is the dB value of exactly half amplitude, so the turned-down rows halve the volume
    // exactly. minus12 is already a linear factor.
    const double minus6 = 20.0 * std::log10(0.5);
    const double minus12 = std::pow(10.0, -12.0 / 20.0);
    // The rows follow serverVolume = wheel / 16384 × gain and clipLevel = min(1, ceiling /
    // serverVolume). The top of the wheel doubles the volume and halves the clip level.
    QTest::newRow("wheel at its start, nothing else") << 16384 << 0.0 << 0.0 << 1.0 << 1.0;
    QTest::newRow("half the wheel") << 8192 << 0.0 << 0.0 << 0.5 << 1.0;
    QTest::newRow("wheel at zero") << 0 << 12.0 << -12.0 << 0.0 << 1.0;
    QTest::newRow("top of the wheel reaches full scale") << 32768 << 0.0 << 0.0 << 2.0 << 0.5;
    // Levels beyond the wheel's top are held at the top.
    QTest::newRow("beyond the wheel's range") << 40000 << 0.0 << 0.0 << 2.0 << 0.5;
    QTest::newRow("sound turned down") << 16384 << minus6 << 0.0 << 0.5 << 1.0;
    QTest::newRow("sound turned down, top of the wheel") << 32768 << minus6 << 0.0 << 1.0 << 1.0;
    QTest::newRow("sound turned up past full scale") << 16384 << -minus6 << 0.0 << 2.0 << 0.5;
    // At volume 1 with a -12 dB ceiling, the clip level is the ceiling's linear value, about
    // 0.251.
    QTest::newRow("ceiling -12, wheel at its start") << 16384 << 0.0 << -12.0 << 1.0 << minus12;
    QTest::newRow("ceiling -12, top of the wheel") << 32768 << 0.0 << -12.0 << 2.0 << minus12 / 2.0;
    // 2048 / 16384 = 0.125 is already under the ceiling's linear 0.251, so nothing is clipped.
    QTest::newRow("ceiling -12, quiet wheel untouched") << 2048 << 0.0 << -12.0 << 0.125 << 1.0;
    QTest::newRow("a ceiling above full scale is full scale") << 32768 << 0.0 << 6.0 << 2.0 << 0.5;
    // A NaN gain counts as 0 dB.
    QTest::newRow("a gain that is not a number is none")
        << 16384 << std::nan("") << 0.0 << 1.0 << 1.0;
}

void LoudnessGainTest::outputStage() {
    QFETCH(int, wheel);
    QFETCH(double, gainDb);
    QFETCH(double, ceiling);
    QFETCH(double, serverVolume);
    QFETCH(double, clipLevel);

    const OutputStage stage = audio::outputStage(wheel, gainDb, ceiling);
    QVERIFY2(std::abs(stage.serverVolume - serverVolume) < 1e-9,
             qPrintable(QString::number(stage.serverVolume)));
    // clipLevel is a float, so it gets a looser tolerance than serverVolume.
    QVERIFY2(std::abs(static_cast<double>(stage.clipLevel) - clipLevel) < 1e-6,
             qPrintable(QString::number(static_cast<double>(stage.clipLevel))));
}

void LoudnessGainTest::outputNeverPassesTheCeiling_data() {
    QTest::addColumn<double>("gainDb");
    QTest::addColumn<double>("ceiling");
    // Five ceilings by five gains give 25 rows, from a 20 dB cut up to the full 12 dB boost.
    for (const double ceiling : {0.0, -0.1, -3.0, -12.0, -40.0}) {
        for (const double gain : {-20.0, -3.3, 0.0, 4.7, 12.0})
            QTest::addRow("ceiling %g, gain %g", ceiling, gain) << gain << ceiling;
    }
}

// Over the whole wheel: the loudest sample sent stays at or under the ceiling, the law below it
// is the wheel's own (volume in proportion to the level), and the wheel's top reaches it
// whenever the sound's gain leaves the top above it.
void LoudnessGainTest::outputNeverPassesTheCeiling() {
    QFETCH(double, gainDb);
    QFETCH(double, ceiling);
    const double ceilingLinear = std::pow(10.0, ceiling / 20.0);
    const double gain = std::pow(10.0, gainDb / 20.0);
    // The sweep visits every 128th level, from silence to the wheel's top.
    for (int wheel = 0; wheel <= kMaxLevel; wheel += 128) {
        const OutputStage stage = audio::outputStage(wheel, gainDb, ceiling);
        // This is the loudest a full-scale sample can reach after clipping and server scaling.
        const double loudest = static_cast<double>(stage.clipLevel) * stage.serverVolume;
        QVERIFY2(loudest <= ceilingLinear, qPrintable(QString::number(wheel)));
        QVERIFY(stage.clipLevel > 0.0f && stage.clipLevel <= 1.0f);
        // serverVolume must follow the wheel linearly times the sound's gain whatever the ceiling;
        // only clipLevel enforces the ceiling.
        const double expected = static_cast<double>(wheel) / kUnityLevel * gain;
        QVERIFY2(std::abs(stage.serverVolume - expected) <= 1e-9 * std::max(1.0, expected),
                 qPrintable(QString::number(wheel)));
        // Clipping may start only once the volume alone would pass the ceiling.
        if (stage.serverVolume <= ceilingLinear) QCOMPARE(stage.clipLevel, 1.0f);
    }
    const OutputStage top = audio::outputStage(kMaxLevel, gainDb, ceiling);
    // At the top the volume is twice the gain. Only if that reaches the ceiling must the output
    // land exactly on it.
    if (2.0 * gain >= ceilingLinear) {
        const double loudest = static_cast<double>(top.clipLevel) * top.serverVolume;
        QVERIFY2(std::abs(loudest - ceilingLinear) < 1e-6 * ceilingLinear,
                 qPrintable(QString::number(loudest)));
    }
}

// With the default ceiling, clipping the samples before the server scales them sends exactly
// what scaling first and letting the sink clip at full scale sent.
void LoudnessGainTest::defaultCeilingSendsWhatTheSinkDidBefore() {
    const float samples[] = {0.0f, 0.1f, -0.3f, 0.49f, 0.5f, -0.51f, 0.75f, -0.99f, 1.0f, -1.0f};
    for (int wheel = 0; wheel <= kMaxLevel; wheel += 512) {
        const OutputStage stage = audio::outputStage(wheel, 0.0, kDefaultCeilingDbfs);
        const float volume = gainForLevel(wheel);
        // At 0 dB gain the server volume is the wheel's own gain, gainForLevel, converted from
        // float.
        QCOMPARE(stage.serverVolume, static_cast<double>(volume));
        for (const float s : samples) {
            // At the wheel's top, volume is 2 and the clip level is 0.5. Sample 0.75 clips to 0.5
            // and scales to 1.0, the same as clamping 1.5 to 1.0.
            const float clipped = std::clamp(s, -stage.clipLevel, stage.clipLevel);
            const float before = std::clamp(s * volume, -1.0f, 1.0f);
            QVERIFY2(std::abs(clipped * volume - before) < 1e-6f,
                     qPrintable(QStringLiteral("wheel %1 sample %2").arg(wheel).arg(s)));
        }
    }
}

QTEST_APPLESS_MAIN(LoudnessGainTest)
#include "loudness_gain_test.moc"
