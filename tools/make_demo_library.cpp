// Synthesises the demo sound library: a listening station's underwater sounds, one category
// folder per switch, each with a label file and a few short wave files that draw well in a
// spectrogram. The output depends on nothing but this program, so every build writes the same
// bytes.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.5;  // -6 dBFS
// Length of the linear fade finish applies at each end of every file.
constexpr double kFadeSeconds = 0.015;
// main's stale-folder sweep removes Switch_ folders only below this number.
constexpr int kFirstUnusedSwitch = 31;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Rng {
public:
    // The state is the only input, so two Rng built from the same seed return the same sequence.
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    // Adds a fixed increment to the state, then scrambles the sum with xor-shifts and multiplies;
    // the state itself stays a plain running sum.
    std::uint64_t bits() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and scales them by 2^-53, giving a double in [0, 1) that never reaches
    // 1.
    double uniform() { return static_cast<double>(bits() >> 11) * 0x1.0p-53; }
    // Maps uniform() onto [lo, hi); between(0.02, 0.12) at uniform 0.5 gives 0.07.
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Symmetric white noise in [-1, 1).
    double noise() { return 2.0 * uniform() - 1.0; }

private:
    std::uint64_t state_;
};

// Mono samples at rate Hz; main sizes x beforehand, generators add into it and finish rescales it.
struct Buffer {
    int rate;
    std::vector<double> x;
    double nyquist() const { return rate / 2.0; }
    // Rounds a time to the nearest sample index and clamps it to [0, size], so loops over
    // [at(start), at(end)) never run past the buffer and a sound that overruns is cut off; at
    // 22050 Hz, at(0.1) is 2205.
    std::size_t at(double seconds) const {
        const auto i = static_cast<long>(std::lround(seconds * rate));
        return static_cast<std::size_t>(std::clamp<long>(i, 0, static_cast<long>(x.size())));
    }
};

// Raised-cosine attack and release inside [0, length].
double envelope(double t, double length, double attack, double release) {
    if (t < 0.0 || t > length) return 0.0;
    double g = 1.0;
    // Rising half cosine: 0 at t = 0, 0.5 at half the attack, 1 at its end.
    if (t < attack) g = 0.5 - 0.5 * std::cos(kPi * t / attack);
    // When attack and release overlap the smaller gain wins: an 0.08 s burst with 0.05 s ramps, as
    // in Sea Urchins, peaks near 0.905 at its middle instead of 1.
    if (length - t < release) g = std::min(g, 0.5 - 0.5 * std::cos(kPi * (length - t) / release));
    return g;
}

// A tone whose fundamental follows freq(u), u running 0..1 over the tone, with harmonics of the
// given weights; partials above the Nyquist frequency are left out so nothing aliases.
void addTone(Buffer& b, double start, double length, const std::function<double(double)>& freq,
             const std::vector<double>& harmonics, double amp, double attack = 0.05,
             double release = 0.08) {
    // Phase is accumulated sample by sample from the current frequency, so a sweep or vibrato
    // never makes the phase jump.
    double phase = 0.0;
    const std::size_t first = b.at(start);
    const std::size_t last = b.at(start + length);
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / b.rate;
        const double f = freq(t / length);
        phase += 2.0 * kPi * f / b.rate;
        double s = 0.0;
        for (std::size_t h = 0; h < harmonics.size(); ++h) {
            const double k = static_cast<double>(h + 1);
            // Each partial is tested on every sample: in the 48000 Hz Signature Whistle, whose
            // fundamental swings 6000..14000 Hz, the second harmonic drops out while f is above
            // 11400 Hz (22800 / 2) and returns below it.
            if (k * f < b.nyquist() * 0.95) s += harmonics[h] * std::sin(k * phase);
        }
        // Adds into the buffer, so overlapping tones, clicks and noise mix; the sum may pass 1
        // until finish rescales it.
        b.x[i] += amp * envelope(t, length, attack, release) * s;
    }
}

// A short decaying burst: a click of a toothed whale or a snapping shrimp.
void addClick(Buffer& b, double at, double freq, double decay, double amp, Rng& rng,
              double noiseShare = 0.3) {
    const std::size_t first = b.at(at);
    // Six decay constants, after which exp(-6) leaves about 0.25% of the start; a 0.0002 s decay
    // at 48000 Hz lasts about 58 samples.
    const std::size_t last = b.at(at + 6.0 * decay);
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / b.rate;
        // A click asked for above 90% of Nyquist rings at that cap instead.
        const double f = std::min(freq, b.nyquist() * 0.9);
        // rng.noise() is drawn on every sample whatever noiseShare is, so the count of click
        // samples shifts every later draw from the same Rng.
        const double body =
            (1.0 - noiseShare) * std::sin(2.0 * kPi * f * t) + noiseShare * rng.noise();
        b.x[i] += amp * std::exp(-t / decay) * body;
    }
}

// Second-order filter sections after the audio-EQ cookbook.
struct Biquad {
    // Coefficients are stored already divided by a0; z1 and z2 carry the state between samples and
    // start at zero.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    // Builds a high- or low-pass at freq Hz with 0.7071 in the place of Q; both types share a1, a2
    // and b2 = b0 and differ only in b0 and b1.
    static Biquad make(bool highPass, double freq, int rate) {
        const double w = 2.0 * kPi * freq / rate;
        const double alpha = std::sin(w) / (2.0 * 0.7071);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        Biquad q;
        if (highPass) {
            q.b0 = (1.0 + c) / 2.0 / a0;
            q.b1 = -(1.0 + c) / a0;
        } else {
            q.b0 = (1.0 - c) / 2.0 / a0;
            q.b1 = (1.0 - c) / a0;
        }
        q.b2 = q.b0;
        q.a1 = -2.0 * c / a0;
        q.a2 = (1.0 - alpha) / a0;
        return q;
    }
    double run(double in) {
        // Transposed direct form II: the output uses the stored state, then the state is updated
        // from this input and output.
        const double out = b0 * in + z1;
        z1 = b1 * in - a1 * out + z2;
        z2 = b2 * in - a2 * out;
        return out;
    }
};

// Noise limited to lo..hi Hz, shaped by gain(u) with u running 0..1 over its length.
void addNoiseBand(
    Buffer& b, double start, double length, double lo, double hi, double amp, Rng& rng,
    const std::function<double(double)>& gain = [](double) { return 1.0; }) {
    // Heavy Rain asks for 10000 Hz at 22050 Hz and gets 9922.5 Hz, 90% of its Nyquist.
    hi = std::min(hi, b.nyquist() * 0.9);
    // Two high-pass then two low-pass sections, built fresh per call so each burst starts with
    // empty filter state; cascading two of each makes both edges steeper than one section.
    std::vector<Biquad> chain = {Biquad::make(true, lo, b.rate), Biquad::make(true, lo, b.rate),
                                 Biquad::make(false, hi, b.rate), Biquad::make(false, hi, b.rate)};
    const std::size_t first = b.at(start);
    const std::size_t last = b.at(start + length);
    for (std::size_t i = first; i < last; ++i) {
        double s = rng.noise();
        for (auto& q : chain) s = q.run(s);
        const double t = static_cast<double>(i - first) / b.rate;
        // gain(u) shapes the band over its length, and the fixed 0.05 s ramps smooth each burst's
        // ends.
        b.x[i] += amp * gain(t / length) * envelope(t, length, 0.05, 0.05) * s;
    }
}

using Generator = std::function<void(Buffer&, Rng&)>;

// One wave file: name plus .wav is the file name, rate and seconds size the buffer, format is
// combined with WAV in writeWave, and make adds samples into the zeroed buffer, drawing from the
// category's shared Rng.
struct Sound {
    std::string name;
    int rate;
    int format;  // libsndfile subtype
    double seconds;
    Generator make;
};

// One Switch_N folder: label names its text file, description is that file's line, and sounds are
// written in order.
struct Category {
    std::string label;
    std::string description;
    std::vector<Sound> sounds;
};

// libsndfile sample subtypes used by the catalogue's sounds.
constexpr int kU8 = SF_FORMAT_PCM_U8;
constexpr int k16 = SF_FORMAT_PCM_16;
constexpr int k24 = SF_FORMAT_PCM_24;
constexpr int kFloat = SF_FORMAT_FLOAT;

// Straight-line path; lerp(600, 400, 0.5) is 500.
double lerp(double a, double b, double u) {
    return a + (b - a) * u;
}
// Equal ratio per step of u, needing a and b of the same sign as every call here has;
// expSweep(180, 520, 0.5) is about 306, where lerp gives 350.
double expSweep(double a, double b, double u) {
    return a * std::pow(b / a, u);
}

// An entry's position sets its switch number: the first is written to Switch_1, the thirtieth and
// last to Switch_30. Rates from 8000 to 48000 Hz and four sample subtypes occur across the sounds.
std::vector<Category> catalogue() {
    return {
        {"Humpback Whale",
         "Song units of a humpback whale: moans, whoops and cries.",
         {{"Rising Moan", 22050, k16, 3.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 2.8, [](double u) { return expSweep(180, 520, u); },
                   {1.0, 0.6, 0.4, 0.25, 0.15}, 1.0, 0.3, 0.4);
           }},
          {"Song Unit", 44100, kFloat, 3.5,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.05, 1.0, [](double u) { return expSweep(900, 300, u); }, {1.0, 0.5, 0.3},
                   1.0);
               // About 120 Hz with eight harmonics; sin(6u) covers 6 radians, just under one cycle
               // of ±10 Hz wobble.
               addTone(
                   b, 1.2, 0.8, [](double u) { return 120 + 10 * std::sin(6 * u); },
                   {1.0, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2}, 0.8);
               // u * u makes the rise slow first and steep at the end: halfway through the tone it
               // has only reached about 424 Hz.
               addTone(
                   b, 2.2, 1.2, [](double u) { return expSweep(300, 1200, u * u); },
                   {1.0, 0.4, 0.2}, 1.0);
           }},
          {"Cry", 16000, k24, 2.0,
           [](Buffer& b, Rng&) {
               // A falling line with five cycles of ±25 Hz vibrato over the tone.
               addTone(
                   b, 0.05, 1.9,
                   [](double u) { return lerp(600, 400, u) + 25 * std::sin(2 * kPi * 5 * u); },
                   {1.0, 0.5, 0.35, 0.2}, 1.0, 0.2, 0.5);
           }}}},
        {"Blue Whale",
         "Low, long calls of a blue whale, raised in pitch to be heard.",
         {{"A Call", 8000, kU8, 4.0,
           [](Buffer& b, Rng&) {
               // Five 0.6 s pulses 0.78 s apart; the last ends at 3.82 s, inside the 4 s buffer.
               for (int p = 0; p < 5; ++p) {
                   addTone(
                       b, 0.1 + 0.78 * p, 0.6, [](double) { return 90.0; },
                       {1.0, 0.7, 0.5, 0.4, 0.3, 0.2}, 1.0, 0.15, 0.2);
               }
           }},
          {"Downsweep", 11025, k16, 3.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 2.8, [](double u) { return expSweep(160, 70, u); },
                   {1.0, 0.7, 0.5, 0.35, 0.2}, 1.0, 0.3, 0.6);
           }}}},
        {"Dolphin Clicks",
         "Echolocation click trains ending in a buzz.",
         {{"Click Train", 48000, k16, 2.0,
           [](Buffer& b, Rng& rng) {
               double t = 0.05;
               double gap = 0.06;
               while (t < 1.9) {
                   addClick(b, t, 14000, 0.0002, 1.0, rng, 0.4);
                   t += gap;
                   // Each gap is 7% shorter than the one before, down to 4 ms: 60, 55.8, 51.9 ms
                   // and so on, so the train speeds up into a buzz.
                   gap = std::max(0.004, gap * 0.93);
               }
           }},
          {"Echolocation", 44100, k24, 1.5,
           [](Buffer& b, Rng& rng) {
               // A click every 35 ms, each followed 12 ms later by one at 30% strength.
               for (double t = 0.05; t < 1.4; t += 0.035) {
                   addClick(b, t, 11000, 0.00025, 1.0, rng, 0.5);
                   addClick(b, t + 0.012, 11000, 0.00025, 0.3, rng, 0.5);  // echo
               }
           }},
          {"Buzz", 32000, k16, 1.0,
           [](Buffer& b, Rng& rng) {
               // A click every 3 ms, about 300 in all.
               for (double t = 0.05; t < 0.95; t += 0.003) addClick(b, t, 9000, 0.0002, 1.0, rng);
           }}}},
        {"Dolphin Whistles",
         "Signature whistles of bottlenose dolphins.",
         {{"Signature Whistle", 48000, kFloat, 2.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 1.8, [](double u) { return 10000 + 4000 * std::sin(2 * kPi * 1.5 * u); },
                   {1.0, 0.3}, 1.0, 0.05, 0.1);
           }},
          {"Upsweep", 32000, k16, 1.2,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 1.0, [](double u) { return expSweep(5000, 12000, u); }, {1.0, 0.25}, 1.0,
                   0.04, 0.08);
           }}}},
        {"Shrimp Snaps",
         "The crackle of a snapping shrimp bed.",
         {{"Crackle", 44100, k16, 3.0,
           [](Buffer& b, Rng& rng) {
               // A quiet hiss under clicks 1 to 10 ms apart, each with random pitch and strength;
               // the step is drawn after each click, so the loop fixes the order of draws.
               addNoiseBand(b, 0.0, 3.0, 2000, 20000, 0.05, rng);
               for (double t = 0.02; t < 2.95; t += rng.between(0.001, 0.01)) {
                   addClick(b, t, rng.between(3000, 15000), 0.00015, rng.between(0.2, 1.0), rng,
                            0.8);
               }
           }},
          {"Near Colony", 22050, kU8, 2.0,
           [](Buffer& b, Rng& rng) {
               for (double t = 0.02; t < 1.95; t += rng.between(0.004, 0.03)) {
                   addClick(b, t, rng.between(2000, 9000), 0.0003, rng.between(0.3, 1.0), rng, 0.8);
               }
           }}}},
        {"Ship Noise",
         "A passing merchant ship and an outboard motor.",
         {{"Cargo Ship", 22050, k16, 4.0,
           [](Buffer& b, Rng& rng) {
               // Band noise swelling ten times over the 4 s, with a steady 62 Hz tone of uneven
               // harmonics beneath.
               addNoiseBand(b, 0.0, 4.0, 40, 1500, 0.6, rng,
                            [](double u) { return 0.6 + 0.4 * std::sin(2 * kPi * 10 * u); });
               addTone(
                   b, 0.0, 4.0, [](double) { return 62.0; }, {0.5, 0.4, 0.6, 0.3, 0.4, 0.2}, 0.5,
                   0.5, 0.5);
           }},
          {"Outboard Motor", 44100, k24, 3.0,
           [](Buffer& b, Rng& rng) {
               addNoiseBand(b, 0.0, 3.0, 1000, 5000, 0.5, rng,
                            [](double u) { return 0.5 + 0.5 * std::sin(2 * kPi * 22 * u); });
               addTone(
                   b, 0.0, 3.0, [](double u) { return lerp(180, 240, u); },
                   {1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1}, 0.4, 0.4, 0.4);
           }}}},
        {"Orca Calls",
         "Pulsed calls of killer whales.",
         {{"Pulsed Call", 48000, k16, 1.5,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.05, 1.4,
                   [](double u) {
                       // Rises over the first 30% of the tone and falls over the remaining 70%:
                       // 900, then 1400, then 1100 Hz.
                       return u < 0.3 ? lerp(900, 1400, u / 0.3)
                                      : lerp(1400, 1100, (u - 0.3) / 0.7);
                   },
                   {1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.25, 0.2}, 1.0, 0.05, 0.15);
           }},
          {"Biphonic Call", 32000, kFloat, 2.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 1.8, [](double u) { return lerp(700, 1000, u); }, {1.0, 0.6, 0.4, 0.3},
                   0.7);
               // A higher sweep overlapping the first from 0.3 to 1.7 s.
               addTone(
                   b, 0.3, 1.4, [](double u) { return expSweep(5000, 8000, u); }, {1.0}, 0.4);
           }}}},
        {"Sperm Whale",
         "Codas and slow clicks of sperm whales.",
         {{"Coda", 44100, k16, 3.0,
           [](Buffer& b, Rng& rng) {
               // Two codas of five clicks at the same offsets, every click repeated 4 ms later at
               // 40%.
               for (double start : {0.1, 1.6}) {
                   for (double off : {0.0, 0.2, 0.4, 0.55, 0.7}) {
                       addClick(b, start + off, 4000, 0.001, 1.0, rng, 0.6);
                       addClick(b, start + off + 0.004, 4000, 0.001, 0.4, rng, 0.6);
                   }
               }
           }},
          {"Slow Clicks", 16000, k16, 4.0,
           [](Buffer& b, Rng& rng) {
               for (double t = 0.1; t < 3.9; t += 0.8) {
                   for (int pulse = 0; pulse < 3; ++pulse) {
                       // Three pulses 5 ms apart at strengths 1, 1/2 and 1/3.
                       addClick(b, t + pulse * 0.005, 2500, 0.0012, 1.0 / (pulse + 1), rng, 0.6);
                   }
               }
           }}}},
        {"Beluga Chirps",
         "The chirps and squeals of the sea canary.",
         {{"Chirps", 44100, k16, 2.0,
           [](Buffer& b, Rng&) {
               // A 0.08 s upward chirp every 0.16 s.
               for (double t = 0.05; t < 1.9; t += 0.16) {
                   addTone(
                       b, t, 0.08, [](double u) { return expSweep(2000, 6000, u); }, {1.0, 0.3},
                       1.0, 0.01, 0.02);
               }
           }},
          {"Squeals", 22050, k24, 1.5,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.05, 0.6, [](double u) { return lerp(3000, 1800, u); }, {1.0, 0.4, 0.2}, 1.0,
                   0.03, 0.1);
               addTone(
                   b, 0.75, 0.65, [](double u) { return 2200 + 600 * std::sin(2 * kPi * 3 * u); },
                   {1.0, 0.4, 0.2}, 1.0, 0.03, 0.1);
           }}}},
        {"Bearded Seal",
         "The long descending trill of a bearded seal.",
         {{"Trill", 22050, k16, 4.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 3.8,
                   [](double u) {
                       // The falling sweep is multiplied by 1 ± 0.08 at 60 cycles over the tone,
                       // laying the trill on the fall.
                       return expSweep(3000, 300, u) * (1.0 + 0.08 * std::sin(2 * kPi * 60 * u));
                   },
                   {1.0, 0.4, 0.2}, 1.0, 0.2, 0.6);
           }},
          {"Short Trill", 16000, kFloat, 3.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 2.8,
                   [](double u) {
                       return expSweep(2500, 500, u) * (1.0 + 0.1 * std::sin(2 * kPi * 50 * u));
                   },
                   {1.0, 0.3}, 1.0, 0.1, 0.5);
           }}}},
        {"Sonar Ping",
         "Active sonar: tone pings and a swept ping with echoes.",
         {{"Tone Ping", 48000, k16, 3.0,
           [](Buffer& b, Rng&) {
               // Each ping is followed 0.35 s later by a copy at a quarter of its strength.
               for (double t : {0.1, 1.1, 2.1}) {
                   addTone(
                       b, t, 0.1, [](double) { return 3500.0; }, {1.0}, 1.0, 0.005, 0.01);
                   addTone(
                       b, t + 0.35, 0.1, [](double) { return 3500.0; }, {1.0}, 0.25, 0.005, 0.01);
               }
           }},
          {"Swept Ping", 32000, k24, 2.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 0.4, [](double u) { return lerp(2000, 6000, u); }, {1.0}, 1.0, 0.01,
                   0.02);
               addTone(
                   b, 1.0, 0.4, [](double u) { return lerp(2000, 6000, u); }, {1.0}, 0.3, 0.01,
                   0.02);
           }}}},
        {"Rain on Surface",
         "Rain heard from below: a hiss with drop pings.",
         {{"Light Rain", 44100, k16, 3.0,
           [](Buffer& b, Rng& rng) {
               // Drops are 30 ms tones falling from 14500 to 13500 Hz over the hiss; both spacing
               // and loudness come from rng.
               addNoiseBand(b, 0.0, 3.0, 12000, 20000, 0.4, rng);
               for (double t = 0.05; t < 2.9; t += rng.between(0.02, 0.12)) {
                   addTone(
                       b, t, 0.03, [](double u) { return lerp(14500, 13500, u); }, {1.0},
                       rng.between(0.2, 0.6), 0.002, 0.02);
               }
           }},
          {"Heavy Rain", 22050, kU8, 2.0,
           [](Buffer& b, Rng& rng) {
               addNoiseBand(b, 0.0, 2.0, 1000, 10000, 1.0, rng,
                            [](double u) { return 0.7 + 0.3 * u; });
           }}}},
        {"Fish Chorus",
         "Grunts and drumming of fish at dusk.",
         {{"Grunts", 11025, k16, 2.5,
           [](Buffer& b, Rng&) {
               for (double t = 0.1; t < 2.3; t += 0.35) {
                   addTone(
                       b, t, 0.15, [](double) { return 110.0; },
                       {1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2}, 1.0, 0.01, 0.05);
               }
           }},
          {"Drumming", 8000, k16, 2.0,
           [](Buffer& b, Rng& rng) {
               for (double t = 0.05; t < 1.9; t += 0.04) addClick(b, t, 150, 0.008, 1.0, rng, 0.1);
           }}}},
        {"Minke Whale",
         "The boing of a minke whale.",
         {{"Boing", 16000, k16, 2.5,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.1, 2.3, [](double) { return 1400.0; }, {1.0, 0.2}, 1.0, 0.05, 0.4);
               // Pulsed at about 100 per second, which the spectrogram shows as side bands.
               const std::size_t first = b.at(0.1);
               // The modulation runs from 0.1 s to the buffer's end and multiplies what is already
               // there, so it must follow the tone.
               for (std::size_t i = first; i < b.x.size(); ++i) {
                   const double t = static_cast<double>(i - first) / b.rate;
                   b.x[i] *= 0.5 + 0.5 * std::sin(2 * kPi * 100 * t);
               }
           }},
          {"Pulse Train", 22050, kFloat, 3.0,
           [](Buffer& b, Rng&) {
               for (double t = 0.1; t < 2.8; t += 0.3) {
                   addTone(
                       b, t, 0.2, [](double u) { return expSweep(400, 100, u); }, {1.0, 0.6, 0.4},
                       1.0, 0.01, 0.05);
               }
           }}}},
        {"Ice Cracking",
         "Sea ice cracking and groaning.",
         {{"Cracks", 44100, k24, 3.0,
           [](Buffer& b, Rng& rng) {
               for (double t = 0.1; t < 2.8; t += rng.between(0.15, 0.5)) {
                   // Short noise bursts decaying by exp(-8u) at random spacing, over a faint low
                   // groan added after them.
                   addNoiseBand(b, t, 0.12, 500, 15000, 1.0, rng,
                                [](double u) { return std::exp(-8 * u); });
               }
               addTone(
                   b, 0.2, 2.6, [](double u) { return lerp(60, 45, u); }, {1.0, 0.5, 0.3}, 0.3);
           }},
          {"Groan", 16000, k16, 2.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.05, 1.9, [](double u) { return 200 + 80 * std::sin(2 * kPi * u); },
                   {1.0, 0.7, 0.5, 0.4, 0.3, 0.2, 0.15, 0.1}, 1.0, 0.3, 0.4);
           }}}},
        {"Earthquake Rumble",
         "A distant seafloor earthquake.",
         {{"Rumble", 8000, k16, 4.0,
           [](Buffer& b, Rng& rng) {
               // Gain rises linearly to 1 at u = 0.2, then decays to about 0.09 (exp(-2.4)) at the
               // end.
               addNoiseBand(b, 0.0, 4.0, 20, 300, 1.0, rng,
                            [](double u) { return u < 0.2 ? u / 0.2 : std::exp(-3 * (u - 0.2)); });
           }},
          {"Aftershock", 11025, kU8, 2.0,
           [](Buffer& b, Rng& rng) {
               addNoiseBand(b, 0.0, 2.0, 30, 600, 1.0, rng,
                            [](double u) { return std::exp(-4 * u); });
           }}}},
        // Columns 3 and 4: one or two short sounds each, at low rates, so the library stays small.
        {"Fin Whale",
         "The regular pulses of a fin whale, raised in pitch to be heard.",
         {{"Pulses", 8000, k16, 3.0,
           [](Buffer& b, Rng&) {
               for (double t = 0.1; t < 2.8; t += 0.55) {
                   addTone(
                       b, t, 0.4, [](double u) { return expSweep(160, 80, u); },
                       {1.0, 0.6, 0.4, 0.2}, 1.0, 0.05, 0.15);
               }
           }}}},
        {"Right Whale",
         "The up-call of a right whale.",
         {{"Up-call", 11025, k16, 2.0,
           [](Buffer& b, Rng&) {
               addTone(
                   b, 0.2, 1.2, [](double u) { return lerp(110, 220, u * u); },
                   {1.0, 0.7, 0.5, 0.3, 0.2}, 1.0, 0.15, 0.25);
           }}}},
        {"Weddell Seal",
         "Descending whistles and chirps of a Weddell seal under the ice.",
         {{"Whistles", 22050, k16, 2.5,
           [](Buffer& b, Rng&) {
               for (int n = 0; n < 4; ++n) {
                   // Four whistles starting at 7000, 5800, 4600 and 3400 Hz, each falling to a
                   // quarter; top is captured by value for the lambda.
                   const double top = 7000.0 - 1200.0 * n;
                   addTone(
                       b, 0.1 + 0.6 * n, 0.45,
                       [top](double u) { return expSweep(top, top / 4, u); }, {1.0, 0.3}, 1.0, 0.02,
                       0.1);
               }
           }},
          {"Chirps", 16000, kU8, 1.5,
           [](Buffer& b, Rng&) {
               for (double t = 0.05; t < 1.4; t += 0.09) {
                   addTone(
                       b, t, 0.05, [](double u) { return expSweep(4000, 2500, u); }, {1.0}, 1.0,
                       0.005, 0.02);
               }
           }}}},
        {"Walrus",
         "Knocks and a bell-like tone of a courting walrus.",
         {{"Knocks and Bell", 16000, k16, 3.0,
           [](Buffer& b, Rng& rng) {
               for (double t = 0.1; t < 1.6; t += 0.25) addClick(b, t, 600, 0.006, 1.0, rng, 0.2);
               // The zero weights leave only odd partials: 420, 1260 and 2100 Hz.
               addTone(
                   b, 1.7, 1.2, [](double) { return 420.0; }, {1.0, 0.0, 0.5, 0.0, 0.3}, 1.0, 0.005,
                   1.0);
           }}}},
        {"Sea Lion Barks",
         "Barks of a California sea lion.",
         {{"Barks", 16000, k16, 2.0,
           [](Buffer& b, Rng&) {
               for (double t = 0.1; t < 1.8; t += 0.4) {
                   addTone(
                       b, t, 0.2, [](double u) { return lerp(500, 380, u); },
                       {1.0, 0.9, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2}, 1.0, 0.01, 0.08);
               }
           }}}},
        {"Harbour Porpoise",
         "Narrow-band clicks of a harbour porpoise, slowed to be heard.",
         {{"Click Train", 32000, k16, 1.5,
           [](Buffer& b, Rng& rng) {
               double gap = 0.05;
               for (double t = 0.05; t < 1.4; t += gap) {
                   addClick(b, t, 12000, 0.0004, 1.0, rng, 0.05);
                   // Each gap is 5% shorter than the last, down to 8 ms.
                   gap = std::max(0.008, gap * 0.95);
               }
           }}}},
        {"Toadfish",
         "The boat whistle of a toadfish.",
         {{"Boat Whistle", 8000, k16, 2.0,
           [](Buffer& b, Rng&) {
               for (double t : {0.1, 1.1}) {
                   addTone(
                       b, t, 0.6, [](double) { return 200.0; },
                       {1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1}, 1.0, 0.03, 0.1);
               }
           }}}},
        {"Sea Urchins",
         "Sea urchins scraping algae off the rocks.",
         {{"Scraping", 22050, kU8, 2.0,
           [](Buffer& b, Rng& rng) {
               for (double t = 0.05; t < 1.85; t += rng.between(0.05, 0.2)) {
                   // Each scrape gets a random spacing and strength and decays by exp(-5u).
                   addNoiseBand(b, t, 0.08, 1500, 4000, rng.between(0.4, 1.0), rng,
                                [](double u) { return std::exp(-5 * u); });
               }
           }}}},
        {"Surf",
         "Waves breaking on a shore, heard from below the surface.",
         {{"Waves", 11025, k16, 4.0,
           [](Buffer& b, Rng& rng) {
               // fmod(2u, 1) restarts the swell halfway, so two waves break over the 4 s, each
               // running the gain 0.15, 1, 0.15.
               addNoiseBand(b, 0.0, 4.0, 60, 3000, 1.0, rng, [](double u) {
                   const double swell = std::sin(kPi * std::fmod(2.0 * u, 1.0));
                   return 0.15 + 0.85 * swell * swell;
               });
           }}}},
        {"Bubbles",
         "Rising bubbles, each ringing at a pitch set by its size.",
         {{"Bubble Stream", 22050, k16, 2.0,
           [](Buffer& b, Rng& rng) {
               for (double t = 0.05; t < 1.85; t += rng.between(0.03, 0.15)) {
                   // The pitch is drawn first so the lambda can capture it; each bubble rises 30%
                   // over its 60 ms.
                   const double f = rng.between(500, 3000);
                   addTone(
                       b, t, 0.06, [f](double u) { return f * (1.0 + 0.3 * u); }, {1.0},
                       rng.between(0.4, 1.0), 0.002, 0.05);
               }
           }}}},
        {"Black Smoker",
         "The roar and hiss of a hydrothermal vent.",
         {{"Roar", 11025, kFloat, 3.0,
           [](Buffer& b, Rng& rng) {
               addNoiseBand(b, 0.0, 3.0, 30, 400, 1.0, rng);
               addNoiseBand(b, 0.0, 3.0, 2000, 5000, 0.2, rng,
                            [](double u) { return 0.6 + 0.4 * std::sin(2 * kPi * 3 * u); });
           }}}},
        {"Propeller",
         "A ship's propeller turning: cavitation beating at the blade rate.",
         {{"Cavitation", 16000, k24, 3.0,
           [](Buffer& b, Rng& rng) {
               // blade peaks 24 times over the 3 s; squaring sharpens the beats while the gain
               // stays between 0.3 and 1.
               addNoiseBand(b, 0.0, 3.0, 500, 6000, 1.0, rng, [](double u) {
                   const double blade = 0.5 + 0.5 * std::sin(2 * kPi * 24 * u);
                   return 0.3 + 0.7 * blade * blade;
               });
           }}}},
        {"Echo Sounder",
         "A depth sounder's pings and their echo from the sea floor.",
         {{"Pings", 22050, k16, 2.5,
           [](Buffer& b, Rng&) {
               // A 30 ms ping every 0.5 s, with a weaker, longer echo 0.2 s later.
               for (double t = 0.1; t < 2.2; t += 0.5) {
                   addTone(
                       b, t, 0.03, [](double) { return 5000.0; }, {1.0}, 1.0, 0.002, 0.005);
                   addTone(
                       b, t + 0.2, 0.05, [](double) { return 5000.0; }, {1.0}, 0.2, 0.01, 0.02);
               }
           }}}},
        {"Airgun Survey",
         "The booms of a seismic survey's airguns far away.",
         {{"Booms", 8000, k16, 3.5,
           [](Buffer& b, Rng& rng) {
               // Booms at 0.1, 1.2 and 2.3 s, each a decaying low burst with a fainter tail
               // starting 0.35 s in.
               for (double t = 0.1; t < 3.0; t += 1.1) {
                   addNoiseBand(b, t, 0.4, 20, 250, 1.0, rng,
                                [](double u) { return std::exp(-6 * u); });
                   addNoiseBand(b, t + 0.35, 0.5, 20, 200, 0.3, rng,
                                [](double u) { return std::exp(-4 * u); });
               }
           }}}},
    };
}

// Peak to -6 dBFS, then short fades so neither end clicks.
void finish(Buffer& b) {
    double peak = 0.0;
    for (double s : b.x) peak = std::max(peak, std::abs(s));
    // A silent buffer gets gain 0 instead of a division by zero and stays silent; otherwise the
    // loudest sample lands at exactly 0.5.
    const double gain = peak > 0.0 ? kPeak / peak : 0.0;
    // Fade length in samples: 0.015 s at 8000 Hz is 120.
    const double fade = kFadeSeconds * b.rate;
    const double n = static_cast<double>(b.x.size());
    for (std::size_t i = 0; i < b.x.size(); ++i) {
        const double k = static_cast<double>(i);
        // Linear ramps from 0 at the first and last sample up to full gain; fading after
        // normalising means it can only lower samples.
        const double edge = std::min({1.0, k / fade, (n - 1.0 - k) / fade});
        b.x[i] *= gain * std::max(0.0, edge);
    }
}

bool writeWave(const fs::path& file, const Buffer& b, int subtype) {
    // Zero-initialised, so fields not set below stay 0; one channel at the buffer's rate.
    SF_INFO info{};
    info.samplerate = b.rate;
    info.channels = 1;
    // The subtype chooses 8-bit unsigned, 16- or 24-bit integer, or float samples inside a WAV
    // container.
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (sf == nullptr) {
        // sf_strerror(nullptr) gives the reason the last sf_open failed.
        std::fprintf(stderr, "make_demo_library: %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    // The peak chunk carries a time stamp, which would make every build's files differ.
    sf_command(sf, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Samples out of range are clipped, not wrapped, when converted to an integer subtype.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(b.x.size());
    // All frames go in one call; a short write makes the result false, and the file is closed
    // either way.
    const bool ok = sf_writef_double(sf, b.x.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 for any folder or file failure, 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_library <output folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    std::error_code ec;
    // Filesystem errors come back through ec instead of as exceptions.
    fs::create_directories(root, ec);
    if (ec) {
        std::fprintf(stderr, "make_demo_library: %s: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    const std::vector<Category> categories = catalogue();
    // Folders of an earlier, larger catalogue must not linger as stale categories.
    for (int n = static_cast<int>(categories.size()) + 1; n < kFirstUnusedSwitch; ++n) {
        // The range starts one past the catalogue size and ends below kFirstUnusedSwitch, so with
        // 30 entries it holds no number; errors here are not reported.
        fs::remove_all(root / ("Switch_" + std::to_string(n)), ec);
    }
    int number = 0;
    for (const Category& category : categories) {
        ++number;
        const fs::path folder = root / ("Switch_" + std::to_string(number));
        // Each category folder is emptied first, so files the catalogue no longer names are gone;
        // create_directories overwrites ec, so only its failure stops the program.
        fs::remove_all(folder, ec);
        fs::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "make_demo_library: %s: %s\n", folder.c_str(),
                         ec.message().c_str());
            return 1;
        }
        std::ofstream(folder / (category.label + ".txt")) << category.description << '\n';
        // Seeded from the category number, so one category's draws never depend on another's, but
        // sounds inside a category share this Rng, and changing one sound's draws changes those
        // after it; reordering the catalogue changes the seeds.
        Rng rng(0x5eed0000ULL + static_cast<std::uint64_t>(number));
        for (const Sound& sound : category.sounds) {
            // Zero-filled to the sound's length: 3.0 s at 22050 Hz is 66150 samples.
            Buffer b{sound.rate, std::vector<double>(static_cast<std::size_t>(
                                     std::lround(sound.seconds * sound.rate)))};
            // Generate, then normalise and fade, then write; the first failed write ends the
            // program with 1, leaving earlier folders in place.
            sound.make(b, rng);
            finish(b);
            if (!writeWave(folder / (sound.name + ".wav"), b, sound.format)) return 1;
        }
    }
    // number equals the catalogue size here.
    std::printf("make_demo_library: %d categories in %s\n", number, root.c_str());
    return 0;
}
