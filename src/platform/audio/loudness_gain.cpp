#include "loudness_gain.h"

#include <algorithm>
#include <cmath>

#include "sample_math.h"

namespace audio {

double dbToLinear(double db) {
    return std::pow(10.0, db / 20.0);
}

double linearToDb(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : kMinusInfinityDb;
}

namespace {

bool audible(double lufs) {
    return std::isfinite(lufs);
}

// The highest level the sound's samples, or the signal between them, reach.
double peakDb(const Loudness& sound) {
    const double truePeak = std::isnan(sound.truePeakDbtp) ? kMinusInfinityDb : sound.truePeakDbtp;
    const double samplePeak =
        std::isnan(sound.samplePeakDbfs) ? kMinusInfinityDb : sound.samplePeakDbfs;
    return std::max(truePeak, samplePeak);
}

// Full scale is as high as the sink goes; a ceiling above it means full scale.
double ceilingDb(double ceilingDbfs) {
    return std::isnan(ceilingDbfs) ? 0.0 : std::min(ceilingDbfs, 0.0);
}

}  // namespace

LoudnessBasis loudnessBasis(const Loudness& sound) {
    if (sound.seconds >= kGatingBlockSeconds && audible(sound.integratedLufs) &&
        sound.integratedLufs >= kAbsoluteGateLufs)
        return LoudnessBasis::Integrated;
    if (audible(sound.wholeLufs)) return LoudnessBasis::WholeSound;
    return LoudnessBasis::Silence;
}

double soundGainDb(const Loudness& sound, const LoudnessSettings& settings) {
    const double ceiling = ceilingDb(settings.ceilingDbfs);
    if (!settings.targetLufs || !std::isfinite(*settings.targetLufs)) {
        // Only the sample peak counts here: a file whose samples stay under the ceiling plays
        // untouched, as it always has.
        const double samplePeak =
            std::isnan(sound.samplePeakDbfs) ? kMinusInfinityDb : sound.samplePeakDbfs;
        return std::min(0.0, ceiling - samplePeak);
    }
    double loudness = 0.0;
    switch (loudnessBasis(sound)) {
        case LoudnessBasis::Integrated:
            loudness = sound.integratedLufs;
            break;
        case LoudnessBasis::WholeSound:
            loudness = sound.wholeLufs;
            break;
        case LoudnessBasis::Silence:
            return 0.0;
    }
    const double maxBoost =
        std::isnan(settings.maxBoostDb) ? 0.0 : std::max(0.0, settings.maxBoostDb);
    double gain = std::min(*settings.targetLufs - loudness, maxBoost);
    const double peak = peakDb(sound);
    if (std::isfinite(peak)) gain = std::min(gain, ceiling - peak);
    return gain;
}

OutputStage outputStage(int wheelLevel, double soundGainDb, double ceilingDbfs) {
    OutputStage stage;
    const double gain = std::isfinite(soundGainDb) ? dbToLinear(soundGainDb) : 1.0;
    stage.serverVolume = static_cast<double>(gainForLevel(wheelLevel)) * gain;
    const double ceiling = dbToLinear(ceilingDb(ceilingDbfs));
    if (stage.serverVolume > ceiling) {
        float clip = static_cast<float>(ceiling / stage.serverVolume);
        // Rounded to float the level may land a hair above; the ceiling is not to be passed.
        if (static_cast<double>(clip) * stage.serverVolume > ceiling)
            clip = std::nextafter(clip, 0.0f);
        stage.clipLevel = clip;
    }
    return stage;
}

}  // namespace audio
