/*
 * Plays generated mono sounds through an AudioEngine, records what the sink's monitor hears with a
 * MonitorRecorder, and measures that recording with libebur128 to check integrated loudness, true
 * peak and sample peak against the engine's LoudnessSettings. Each test slot first calls
 * makeEngine with the settings under test, which builds a fresh engine and recorder, then writes a
 * fixture WAV into the temporary directory and hands it to play. play sets the wheel level and
 * file, starts output, waits for playbackEnded and returns the samples recorded from just before
 * the start. init skips every test when PULSE_SERVER is unset, and cleanup destroys the recorder
 * before the engine.
 */
#include <ebur128.h>
#include <sndfile.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "integration/monitor_recorder.h"
#include "platform/audio/audio_components.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/loudness_gain.h"
#include "platform/audio/loudness_queue.h"
#include "platform/audio/sample_math.h"
#include "support/wave_fixtures.h"

// Loudness and the ceiling as the sink's monitor hears them, measured with the EBU R128 measure.

namespace {

// Every fixture is written at the recorder's own rate, so file samples and recorded samples count
// time in the same units.
constexpr int kRate = MonitorRecorder::kRate;

// What a recording holds, as heard: a mono recording of a sound played on both speakers is
// measured as dual mono, as the board measures it.
struct Heard {
    // Each field stays at minus infinity when its measurement cannot be made, so a failed measure
    // shows up as an impossible level rather than as zero.
    double lufs = audio::kMinusInfinityDb;
    double truePeakDbtp = audio::kMinusInfinityDb;
    double samplePeakDbfs = audio::kMinusInfinityDb;
};

// Takes the sample peak by scanning from `from`, then feeds the same span to a one-channel ebur128
// state in integrated and true-peak modes; the channel is marked dual mono so the one recorded
// channel is weighted as if heard on two speakers.
Heard measureRecording(const std::vector<float>& x, std::size_t from) {
    Heard heard;
    float peak = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i) peak = std::max(peak, std::abs(x[i]));
    heard.samplePeakDbfs = audio::linearToDb(peak);
    // If the state cannot be made, only the sample peak is returned.
    ebur128_state* state = ebur128_init(1, kRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!state) return heard;
    ebur128_set_channel(state, 0, EBUR128_DUAL_MONO);
    // The guard keeps the pointer in range and stops `x.size() - from` from wrapping round as an
    // unsigned value when `from` is past the end.
    if (from < x.size()) ebur128_add_frames_float(state, x.data() + from, x.size() - from);
    double lufs = 0.0;
    // When the global loudness cannot be computed, for example when every block is gated out, lufs
    // stays at minus infinity.
    if (ebur128_loudness_global(state, &lufs) == EBUR128_SUCCESS) heard.lufs = lufs;
    double truePeak = 0.0;
    if (ebur128_true_peak(state, 0, &truePeak) == EBUR128_SUCCESS)
        heard.truePeakDbtp = audio::linearToDb(truePeak);
    ebur128_destroy(&state);
    return heard;
}

// One channel at kRate in 32-bit float, so the fixture's samples are stored without rounding to
// integers.
bool writeMono(const QString& path, const std::vector<float>& samples) {
    return writeWave(path, samples, 1, kRate, SF_FORMAT_FLOAT);
}

// Pink noise from a seeded generator whose sample peak is at `peakDbfs`.
std::vector<float> pinkNoiseAtPeak(double seconds, double peakDbfs) {
    // A fixed seed gives the same noise on every run, so measured levels are repeatable.
    std::mt19937 generator(19);
    const std::vector<double> pink =
        pinkNoise(static_cast<std::size_t>(seconds * kRate), generator);
    double peak = 0.0;
    for (const double v : pink) peak = std::max(peak, std::abs(v));
    // Scales so the largest absolute sample equals the wanted peak: -6 dBFS gives a peak of about
    // 0.501 in linear terms.
    const double scale = audio::dbToLinear(peakDbfs) / peak;
    std::vector<float> out(pink.size());
    for (std::size_t i = 0; i < pink.size(); ++i) out[i] = static_cast<float>(pink[i] * scale);
    return out;
}

// A click: 5 ms of a 2 kHz tone, decaying, in 0.2 s of silence.
std::vector<float> click(double peakDbfs) {
    // The burst starts a quarter of the way in (50 ms) and lasts 5 ms; with a 2 ms decay constant
    // it has fallen to about exp(-2.5), or 0.08, of its start by the end.
    std::vector<float> out(static_cast<std::size_t>(0.2 * kRate), 0.0f);
    const double amplitude = audio::dbToLinear(peakDbfs);
    const auto length = static_cast<std::size_t>(0.005 * kRate);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i + out.size() / 4] = static_cast<float>(amplitude * std::exp(-t / 0.002) *
                                                     std::sin(2.0 * M_PI * 2000.0 * t));
    }
    return out;
}

std::vector<float> squareWave(double seconds, double hz) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    // Samples per half period, truncated; each index switches sign every `half` samples, so at 441
    // Hz half is kRate / 882. The wave sits at full scale, a 0 dBFS sample peak.
    const auto half = static_cast<std::size_t>(kRate / hz / 2.0);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (i / half) % 2 == 0 ? 1.0f : -1.0f;
    return out;
}

// A 1 kHz sine whose sample peak is close to `amplitude`, used where the heard peak is compared
// against a computed gain.
std::vector<float> sine(double seconds, double amplitude) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude *
                                    std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / kRate));
    return out;
}

// One sample of 16-bit recording, in dB near full scale: the recorder's own rounding.
constexpr double kRecordingStepDb = 0.05;

}  // namespace

class LoudnessOnSoundServerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everySoundAtTheTarget_data();
    void everySoundAtTheTarget();
    void firstPlayStartsAtTheTarget_data();
    void firstPlayStartsAtTheTarget();
    void theCeilingHoldsAtFullWheel_data();
    void theCeilingHoldsAtFullWheel();
    void offPlaysAsToday_data();
    void offPlaysAsToday();

private:
    void makeEngine(const audio::LoudnessSettings& settings);
    // Plays `path` to its end, with the wheel at `level` and at `turnTo` half a second in when
    // given; the recording from just before the start.
    std::vector<float> play(const QString& path, int level, int turnTo = -1);

    QTemporaryDir dir_;
    QElapsedTimer clock_;
    // Both are rebuilt by makeEngine in each test; cleanup resets the recorder first, so it is
    // gone before the engine that plays into the sink.
    std::unique_ptr<AudioEngine> engine_;
    std::unique_ptr<MonitorRecorder> recorder_;
};

// The clock restarts for each test and is shared with the recorder made later in makeEngine.
void LoudnessOnSoundServerTest::init() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no sound server: run scripts/sound-server start and export what it prints");
    clock_.start();
}

void LoudnessOnSoundServerTest::cleanup() {
    recorder_.reset();
    engine_.reset();
}

// The recorder runs for 100 ms before anything plays, giving every recording a silent lead-in; a
// failed QVERIFY here returns only from this helper.
void LoudnessOnSoundServerTest::makeEngine(const audio::LoudnessSettings& settings) {
    engine_ = std::make_unique<AudioEngine>(AudioRoute{}, settings);
    recorder_ = std::make_unique<MonitorRecorder>(clock_);
    QVERIFY(recorder_->start());
    QVERIFY(recorder_->recordFor(100));
}

// Returns an empty vector on any timeout, which each caller checks before measuring.
std::vector<float> LoudnessOnSoundServerTest::play(const QString& path, int level, int turnTo) {
    engine_->volumeStage().setLevel(level);
    engine_->wavFile().setFileName(path);
    QSignalSpy ended(&engine_->wavOut(), &WaveOutput::playbackEnded);
    const std::size_t before = recorder_->size();
    engine_->wavOut().start();
    // The second level is set only after the onset crosses 0.01, so the change lands while the
    // sound is playing.
    if (turnTo >= 0) {
        // Turned once the sound is heard, with the server holding samples clipped for the
        // volume before.
        const auto heard = [&] { return onsetIndex(recorder_->samples(), before, 0.01f) >= 0; };
        if (!QTest::qWaitFor(heard, 5000)) return {};
        engine_->volumeStage().setLevel(turnTo);
    }
    // If the sound already ended during the wait for its onset, the spy holds that signal, and
    // waiting again would block for the full 15 s.
    if (ended.isEmpty() && !ended.wait(15000)) return {};
    // A 300 ms tail lets the samples still buffered in the server reach the recording.
    if (!recorder_->recordFor(300)) return {};
    const auto& x = recorder_->samples();
    // Index 0 of the result is the recorder's position before start, so the lead-in silence is
    // included.
    return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(before), x.end());
}

void LoudnessOnSoundServerTest::everySoundAtTheTarget_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("peakDbfs");
    QTest::addColumn<double>("maxBoostDb");
    QTest::addColumn<double>("ceilingDbfs");
    // False: pressed before the walk through the library reached it.
    QTest::addColumn<bool>("measuredAhead");
    // The quietest noise needs more than the default boost to reach the target at all.
    QTest::newRow("pink noise at -40 dBFS") << "noise" << -40.0 << 40.0 << 0.0 << true;
    QTest::newRow("pink noise at -20 dBFS") << "noise" << -20.0 << 12.0 << 0.0 << true;
    QTest::newRow("pink noise at -6 dBFS") << "noise" << -6.0 << 12.0 << 0.0 << true;
    QTest::newRow("pink noise at -20 dBFS, pressed first")
        << "noise" << -20.0 << 12.0 << 0.0 << false;
    QTest::newRow("pink noise at -6 dBFS under -18") << "noise" << -6.0 << 12.0 << -18.0 << true;
    QTest::newRow("a click at -40 dBFS") << "click" << -40.0 << 12.0 << 0.0 << true;
}

void LoudnessOnSoundServerTest::everySoundAtTheTarget() {
    QFETCH(QString, kind);
    QFETCH(double, peakDbfs);
    QFETCH(double, maxBoostDb);
    QFETCH(double, ceilingDbfs);
    QFETCH(bool, measuredAhead);
    constexpr double kTarget = -23.0;
    const audio::LoudnessSettings settings{
        .targetLufs = kTarget, .maxBoostDb = maxBoostDb, .ceilingDbfs = ceilingDbfs};
    makeEngine(settings);
    const QString path =
        dir_.filePath(QStringLiteral("%1_%2_%3.wav").arg(kind).arg(-peakDbfs).arg(measuredAhead));
    QVERIFY(writeMono(path, kind == "noise" ? pinkNoiseAtPeak(3.0, peakDbfs) : click(peakDbfs)));

    // The library is measured before the visitor's first press, as at a station's start.
    LibrarySounds* library = engine_->librarySounds();
    QVERIFY(library);
    QSignalSpy drained(engine_->loudness().queue(), &audio::LoudnessQueue::drained);
    // Only when measured ahead does the library walk finish before play; otherwise the sound is
    // pressed before it was ever measured.
    if (measuredAhead) {
        library->setLibrary({path});
        QVERIFY(drained.wait(10000));
    }
    const std::vector<float> x = play(path, audio::kUnityLevel);
    QVERIFY2(!x.empty(), "the sound did not end");
    // Either way the queue must hold a measurement for the file once it has played.
    const std::optional<audio::Loudness> file = engine_->loudness().queue()->loudness(path);
    QVERIFY(file);
    const Heard heard = measureRecording(x, 0);

    // Gain is read off the peaks: a file peak of -20 dBFS heard at -8 dBFS means 12 dB of gain.
    const double gainDb = heard.samplePeakDbfs - file->samplePeakDbfs;
    qInfo("file %.1f LUFS (whole %.1f), heard %.1f LUFS, gain %.1f dB, true peak %.2f dBTP",
          file->integratedLufs, file->wholeLufs, heard.lufs, gainDb, heard.truePeakDbtp);

    // Allows 0.1 dB above the ceiling for the measure's own error.
    QVERIFY2(heard.truePeakDbtp <= ceilingDbfs + 0.1,
             qPrintable(QString("true peak %1 dBTP").arg(heard.truePeakDbtp)));
    QVERIFY2(gainDb <= maxBoostDb + 0.1, qPrintable(QString("boosted by %1 dB").arg(gainDb)));
    if (kind == "click") {
        // Far too short to gate: the cap is what holds it, not a loudness of minus infinity.
        QVERIFY2(gainDb >= maxBoostDb - 0.5, qPrintable(QString("boosted by %1 dB").arg(gainDb)));
        return;
    }
    // Under a low ceiling the true peak, not the target, sets the gain.
    const double expected =
        ceilingDbfs < 0.0 ? file->integratedLufs + audio::soundGainDb(*file, settings) : kTarget;
    if (ceilingDbfs < 0.0) QVERIFY(expected < kTarget - 2.0);
    QVERIFY2(std::abs(heard.lufs - expected) <= 1.0,
             qPrintable(QString("heard at %1 LUFS, expected %2").arg(heard.lufs).arg(expected)));
}

void LoudnessOnSoundServerTest::firstPlayStartsAtTheTarget_data() {
    QTest::addColumn<double>("peakDbfs");
    QTest::addColumn<double>("maxBoostDb");
    QTest::addColumn<int>("others");  // sounds of the library the walk has still to measure
    // Threads spinning at normal priority while the sound plays: a machine with no idle time.
    QTest::addColumn<bool>("busy");
    QTest::newRow("pink noise at -6 dBFS, a library just set") << -6.0 << 12.0 << 30 << false;
    QTest::newRow("pink noise at -6 dBFS, alone") << -6.0 << 12.0 << 0 << false;
    QTest::newRow("pink noise at -40 dBFS, a library just set") << -40.0 << 40.0 << 30 << false;
    QTest::newRow("pink noise at -6 dBFS, a busy machine") << -6.0 << 12.0 << 30 << true;
}

// A sound never measured, pressed the moment its library is handed over: its very first
// gating block is heard at the target, not at the file's own level.
void LoudnessOnSoundServerTest::firstPlayStartsAtTheTarget() {
    QFETCH(double, peakDbfs);
    QFETCH(double, maxBoostDb);
    QFETCH(int, others);
    QFETCH(bool, busy);
    constexpr double kTarget = -23.0;
    makeEngine({.targetLufs = kTarget, .maxBoostDb = maxBoostDb, .ceilingDbfs = 0.0});
    const QString path =
        dir_.filePath(QStringLiteral("first_%1_%2.wav").arg(-peakDbfs).arg(others));
    QVERIFY(writeMono(path, pinkNoiseAtPeak(2.0, peakDbfs)));
    QStringList library;
    for (int i = 0; i < others; ++i) {
        library << dir_.filePath(QStringLiteral("other_%1_%2.wav").arg(-peakDbfs).arg(i));
        QVERIFY(writeMono(library.last(), pinkNoiseAtPeak(4.0, -12.0)));
    }
    library << path;
    // Twice the hardware thread count, at least two, busy-loop on a relaxed flag until play
    // returns, leaving the audio threads no idle time.
    std::atomic<bool> spinning{busy};
    std::vector<std::jthread> spinners;
    for (unsigned i = 0; busy && i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
        spinners.emplace_back([&spinning] {
            while (spinning.load(std::memory_order_relaxed)) {
            }
        });
    engine_->librarySounds()->setLibrary(library);

    const std::vector<float> x = play(path, audio::kUnityLevel);
    // The flag must drop before clear(), since clearing the jthreads joins them and a spinning
    // loop would never return.
    spinning = false;
    spinners.clear();
    QVERIFY2(!x.empty(), "the sound did not end");
    // The recording of a null sink is digital silence until the sound arrives.
    const std::ptrdiff_t onset = onsetIndex(x, 0, 1e-4f);
    // One momentary gating block, 400 ms of samples.
    constexpr std::size_t kBlock = kRate * 400 / 1000;
    QVERIFY(onset >= 0 && static_cast<std::size_t>(onset) + kBlock <= x.size());
    // Momentary mode measures just this first block, so a gain applied late shows as a first block
    // away from the target.
    ebur128_state* state = ebur128_init(1, kRate, EBUR128_MODE_M);
    QVERIFY(state);
    ebur128_set_channel(state, 0, EBUR128_DUAL_MONO);
    ebur128_add_frames_float(state, x.data() + onset, kBlock);
    double firstBlockLufs = audio::kMinusInfinityDb;
    ebur128_loudness_window(state, 400, &firstBlockLufs);
    ebur128_destroy(&state);
    qInfo("first 400 ms heard at %.1f LUFS", firstBlockLufs);
    QVERIFY2(std::abs(firstBlockLufs - kTarget) <= 1.0,
             qPrintable(QString("the first 400 ms heard at %1 LUFS").arg(firstBlockLufs)));
    // Even when pressed unmeasured, the sound has a measurement by the time it ends.
    QVERIFY(engine_->loudness().queue()->loudness(path));
}

void LoudnessOnSoundServerTest::theCeilingHoldsAtFullWheel_data() {
    QTest::addColumn<bool>("normalising");
    QTest::addColumn<int>("startLevel");
    QTest::addColumn<int>("turnTo");  // -1: the wheel stays
    QTest::newRow("off, full wheel") << false << audio::kMaxLevel << -1;
    // Starts at a quarter of unity and is turned to the top once heard, while the server still
    // holds samples made at the lower level.
    QTest::newRow("off, turned up while playing")
        << false << audio::kUnityLevel / 4 << audio::kMaxLevel;
    QTest::newRow("at -23 LUFS, full wheel") << true << audio::kMaxLevel << -1;
}

void LoudnessOnSoundServerTest::theCeilingHoldsAtFullWheel() {
    QFETCH(bool, normalising);
    QFETCH(int, startLevel);
    QFETCH(int, turnTo);
    constexpr double kCeiling = -12.0;
    audio::LoudnessSettings settings;
    settings.ceilingDbfs = kCeiling;
    // Only the normalising rows set a target; the others keep the default settings apart from the
    // ceiling.
    if (normalising) settings.targetLufs = -23.0;
    makeEngine(settings);
    const QString path = dir_.filePath(QStringLiteral("square.wav"));
    // A full-scale square wave reaches the ceiling at any gain of unity or more.
    QVERIFY(writeMono(path, squareWave(1.5, 441.0)));

    const std::vector<float> x = play(path, startLevel, turnTo);
    QVERIFY2(!x.empty(), "the sound did not end");
    const Heard heard = measureRecording(x, 0);
    qInfo("peak %.2f dBFS", heard.samplePeakDbfs);
    // The allowance is one 16-bit recording step near full scale.
    QVERIFY2(heard.samplePeakDbfs <= kCeiling + kRecordingStepDb,
             qPrintable(QString("peak %1 dBFS").arg(heard.samplePeakDbfs)));
    // The lower bound is checked only without normalising, where the top of the wheel must reach
    // the ceiling.
    if (!normalising)  // at the top of the wheel the ceiling is reached
        QVERIFY2(heard.samplePeakDbfs >= kCeiling - 0.5,
                 qPrintable(QString("peak %1 dBFS").arg(heard.samplePeakDbfs)));
}

void LoudnessOnSoundServerTest::offPlaysAsToday_data() {
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("level");
    QTest::newRow("half scale at unity") << 0.5 << audio::kUnityLevel;
    QTest::newRow("quarter scale at the top") << 0.25 << audio::kMaxLevel;
    QTest::newRow("half scale at a quarter") << 0.5 << audio::kUnityLevel / 4;
}

// Default settings make no library and no queue; the heard peak must match amplitude times
// gainForLevel(level) in dB, so amplitude 0.5 at a gain of 1 expects about -6.02 dBFS.
void LoudnessOnSoundServerTest::offPlaysAsToday() {
    QFETCH(double, amplitude);
    QFETCH(int, level);
    makeEngine({});
    QVERIFY(!engine_->librarySounds());
    QVERIFY(!engine_->loudness().queue());
    const QString path = dir_.filePath(QStringLiteral("sine.wav"));
    QVERIFY(writeMono(path, sine(1.0, amplitude)));
    const std::vector<float> x = play(path, level);
    QVERIFY2(!x.empty(), "the sound did not end");
    const double expected =
        audio::linearToDb(amplitude * static_cast<double>(audio::gainForLevel(level)));
    const Heard heard = measureRecording(x, 0);
    QVERIFY2(
        std::abs(heard.samplePeakDbfs - expected) <= 0.1,
        qPrintable(QString("peak %1 dBFS, expected %2").arg(heard.samplePeakDbfs).arg(expected)));
}

QTEST_MAIN(LoudnessOnSoundServerTest)
#include "loudness_on_sound_server_test.moc"
