#pragma once

#include <limits>
#include <optional>

// The gain a sound plays at, and how that gain and the volume wheel reach the sink without
// passing the station's ceiling. Plain arithmetic in dB and linear factors; no I/O.
namespace audio {

inline constexpr double kMinusInfinityDb = -std::numeric_limits<double>::infinity();
// Blocks quieter than this are silence to the loudness measure.
inline constexpr double kAbsoluteGateLufs = -70.0;
// One gating block: a sound shorter than this has no gated loudness at all.
inline constexpr double kGatingBlockSeconds = 0.4;
inline constexpr double kDefaultMaxBoostDb = 12.0;
inline constexpr double kDefaultCeilingDbfs = 0.0;

// One sound as it is heard (after the playback's channel mapping), in dB; kMinusInfinityDb
// where there is nothing to measure.
struct Loudness {
    // Gated integrated loudness; minus infinity when no block passes the absolute gate, which is
    // the case for silence, very quiet sounds and anything shorter than one gating block.
    double integratedLufs = kMinusInfinityDb;
    // The whole sound taken as one block, without gating; minus infinity for digital silence.
    double wholeLufs = kMinusInfinityDb;
    double truePeakDbtp = kMinusInfinityDb;
    double samplePeakDbfs = kMinusInfinityDb;
    double seconds = 0.0;
    // Channels as measured: 1, or 2 for stereo and for a mono sound heard on both speakers.
    int channels = 0;
    bool dualMono = false;
};

struct LoudnessSettings {
    // The loudness every sound is brought to; none turns normalisation off.
    std::optional<double> targetLufs;
    double maxBoostDb = kDefaultMaxBoostDb;
    // The highest level the board sends, in dBFS.
    double ceilingDbfs = kDefaultCeilingDbfs;
};

// Which figure of a measurement the gain works from.
enum class LoudnessBasis {
    Integrated,  // the gated loudness: the sound is long and loud enough to have one
    WholeSound,  // too short or too quiet for gating: the whole sound as one block
    Silence,     // nothing to bring up: the gain stays at 0 dB
};
LoudnessBasis loudnessBasis(const Loudness& sound);

// The gain, in dB, a sound plays at.
// With normalisation on: target minus loudness, boost capped at max-boost, then lowered until
// the gained true peak sits at or under the ceiling; silence stays at 0 dB.
// With it off: 0 dB, unless the sound's peak passes the ceiling, in which case it is turned down
// just enough that its samples meet it; so at the default ceiling every file plays as it is.
double soundGainDb(const Loudness& sound, const LoudnessSettings& settings);

// How one playing sound reaches the sink: the stream's server-side volume, and the level the
// samples are clipped to before the server scales them.
struct OutputStage {
    double serverVolume = 1.0;
    float clipLevel = 1.0f;
};

// The wheel's linear law (gainForLevel) times the sound's gain goes to the server, so the wheel
// keeps its shape and its speed; samples are clipped at the ceiling divided by that volume, so
// nothing sent passes the ceiling and the wheel's top, which doubles the level, reaches it.
// At a 0 dBFS ceiling this is the sink's own clipping point: the output is today's.
OutputStage outputStage(int wheelLevel, double soundGainDb, double ceilingDbfs);

double dbToLinear(double db);
double linearToDb(double linear);

}  // namespace audio
