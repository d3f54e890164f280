/*
 * Measures a sound's loudness and peaks as it is heard. Each block read from the WaveReader is
 * mixed to the sink's channels, clipped to full scale and fed to a libebur128 state. Each block's
 * window loudness is turned back into energy and summed, weighted by frames, to give the ungated
 * whole-sound loudness. The gated integrated loudness and the peaks are read from the state at the
 * end. An estimate leaves out true-peak mode and stops after kEstimateSeconds.
 */
#include "loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "sample_math.h"
#include "wave_reader.h"

namespace audio {

namespace {

// The measure's own offset between mean square and loudness (ITU-R BS.1770).
constexpr double kLoudnessOffset = -0.691;
// Samples are fed one gating block at a time, and the loudness of each block is read back:
// their energies, weighted by length, give the whole sound as one block without holding it all.
// The block is the state's own window, so no longer window needs setting up (and the library's
// ebur128_set_max_window sizes its buffer a thousand times too large: 768 MB for one second).
constexpr unsigned long kWindowMs = 400;

// ebur128_destroy takes the pointer's address and nulls it, so the deleter hands it a local copy
// of the pointer unique_ptr owns.
struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

// Inverts the loudness formula: a block at -23 LUFS gives 10^((-23+0.691)/10), about 0.0059. A
// non-finite block, which is silence, adds no energy.
double energyOf(double lufs) {
    return std::isfinite(lufs) ? std::pow(10.0, (lufs - kLoudnessOffset) / 10.0) : 0.0;
}

}  // namespace

MeterResult LoudnessMeter::measureFile(const QString& path, const std::atomic<bool>* cancel,
                                       MeterScope scope) const {
    const std::unique_ptr<WaveReader> reader = WaveReader::open(path);
    if (!reader) return {MeterError::CannotOpen, {}};
    return measure(*reader, cancel, scope);
}

MeterResult LoudnessMeter::measure(WaveReader& reader, const std::atomic<bool>* cancel,
                                   MeterScope scope) const {
    const bool truePeak = scope == MeterScope::Whole;
    const int rate = reader.sampleRate();
    const int outChannels = sinkChannelsFor(reader.channels());
    // The reader may already have been read from, so measuring starts at frame 0; a failed seek
    // fails the measure.
    if (!reader.seek(0)) return {MeterError::CannotMeasure, {}};
    const State state(ebur128_init(
        static_cast<unsigned>(outChannels), static_cast<unsigned long>(rate),
        EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : EBUR128_MODE_SAMPLE_PEAK)));
    if (!state) return {MeterError::CannotMeasure, {}};
    // A mono sound the server spreads over both speakers is weighted as dual mono, 3 dB above one
    // channel, which is how it is heard.
    const bool dualMono = outChannels == 1 && mono_ == MonoPlayback::BothSpeakers;
    if (dualMono && ebur128_set_channel(state.get(), 0, EBUR128_DUAL_MONO) != EBUR128_SUCCESS)
        return {MeterError::CannotMeasure, {}};

    const ChannelMix mix(reader.channels(), outChannels);
    // One 400 ms block of frames, for example 19200 at 48 kHz. At least one frame, even when the
    // rate is under 3 Hz.
    const auto chunk =
        std::max<std::int64_t>(1, std::int64_t{rate} * static_cast<std::int64_t>(kWindowMs) / 1000);
    std::vector<float> fileBlock(static_cast<std::size_t>(chunk * reader.channels()));
    std::vector<float> heardBlock(static_cast<std::size_t>(chunk * outChannels));
    double energyFrames = 0.0;
    std::int64_t windowedFrames = 0;
    std::int64_t frames = 0;
    // A whole measure only ends at the end of the data. An estimate at 44.1 kHz stops once 441000
    // frames are in.
    const auto lastFrame = truePeak ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(kEstimateSeconds * rate);
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return {MeterError::Cancelled, {}};
        const std::int64_t got = reader.read(fileBlock.data(), chunk);
        if (got <= 0) break;
        const auto count = static_cast<std::size_t>(got);
        mix.apply(fileBlock.data(), heardBlock.data(), count);
        applyGainAndClip(heardBlock.data(), count * static_cast<std::size_t>(outChannels), 1.0f);
        if (ebur128_add_frames_float(state.get(), heardBlock.data(), count) != EBUR128_SUCCESS)
            return {MeterError::CannotMeasure, {}};
        frames += got;
        // Whole milliseconds only: a partial last block loses less than a millisecond.
        const auto windowMs = static_cast<unsigned long>(got * 1000 / rate);
        if (windowMs > 0) {
            double lufs = kMinusInfinityDb;
            if (ebur128_loudness_window(state.get(), windowMs, &lufs) != EBUR128_SUCCESS)
                return {MeterError::CannotMeasure, {}};
            const auto windowFrames = static_cast<std::int64_t>(windowMs) * rate / 1000;
            // The weighting uses windowFrames rather than got, so each weight matches the window
            // actually read back.
            energyFrames += energyOf(lufs) * static_cast<double>(windowFrames);
            windowedFrames += windowFrames;
        }
        // A short read is the end of the data or a failed read; either way the figures come from
        // what did arrive.
        if (got < chunk || frames >= lastFrame) break;
    }

    MeterResult result;
    Loudness& loudness = result.loudness;
    loudness.channels = dualMono ? 2 : outChannels;
    loudness.dualMono = dualMono;
    loudness.seconds = static_cast<double>(frames) / rate;
    double integrated = kMinusInfinityDb;
    if (ebur128_loudness_global(state.get(), &integrated) == EBUR128_SUCCESS)
        loudness.integratedLufs = std::isfinite(integrated) ? integrated : kMinusInfinityDb;
    // Mean energy per frame is turned back into LUFS; when every window is silent, wholeLufs stays
    // at minus infinity.
    if (windowedFrames > 0 && energyFrames > 0.0)
        loudness.wholeLufs =
            10.0 * std::log10(energyFrames / static_cast<double>(windowedFrames)) + kLoudnessOffset;
    double truePeakLinear = 0.0;
    double samplePeak = 0.0;
    for (int c = 0; c < outChannels; ++c) {
        double value = 0.0;
        if (truePeak &&
            ebur128_true_peak(state.get(), static_cast<unsigned>(c), &value) == EBUR128_SUCCESS)
            truePeakLinear = std::max(truePeakLinear, value);
        if (ebur128_sample_peak(state.get(), static_cast<unsigned>(c), &value) == EBUR128_SUCCESS)
            samplePeak = std::max(samplePeak, value);
    }
    // Without true-peak mode the sample peak stands in for the true peak.
    loudness.truePeakDbtp = linearToDb(truePeak ? truePeakLinear : samplePeak);
    loudness.samplePeakDbfs = linearToDb(samplePeak);
    return result;
}

}  // namespace audio
