#pragma once

#include <QString>
#include <atomic>

#include "loudness_gain.h"

class WaveReader;

namespace audio {

// How the playback stream sends a mono file: the sound server spreads a one-channel stream over
// both speakers, which a listener hears 3 dB louder than the same signal on one speaker.
enum class MonoPlayback { BothSpeakers, OneSpeaker };

enum class MeterError { None, CannotOpen, CannotMeasure, Cancelled };

// How much of a sound is measured. The true peak's oversampling is most of the measure's cost
// (about ten times the loudness alone), so a first estimate for a sound about to play leaves it
// out, and its length too: the sample peak stands for the true peak, which it meets or
// undershoots by a fraction of a dB for most sounds; the ceiling holds either way, since the
// chunk stage clips at it.
enum class MeterScope { Whole, Estimate };
// An estimate reads no more than this much of a sound.
inline constexpr double kEstimateSeconds = 10.0;

struct MeterResult {
    MeterError error = MeterError::None;
    Loudness loudness;
    bool ok() const { return error == MeterError::None; }
};

// Measures a whole sound as the playback sends it (the same channel mapping to mono or stereo,
// the same clipping to full scale) with the EBU R128 measure: integrated loudness, the whole sound
// as one block, true and sample peak. Reads from disk as it goes, so a one-hour file costs no more
// memory than a short one. Blocking: call it on a worker thread.
class LoudnessMeter {
public:
    explicit LoudnessMeter(MonoPlayback mono = MonoPlayback::BothSpeakers) : mono_(mono) {}

    // `cancel`, when given, is polled between blocks; once set, measuring stops with Cancelled.
    MeterResult measureFile(const QString& path, const std::atomic<bool>* cancel = nullptr,
                            MeterScope scope = MeterScope::Whole) const;
    // Measures from the reader's start to its end (or kEstimateSeconds in, for an estimate).
    MeterResult measure(WaveReader& reader, const std::atomic<bool>* cancel = nullptr,
                        MeterScope scope = MeterScope::Whole) const;

private:
    MonoPlayback mono_;
};

}  // namespace audio
