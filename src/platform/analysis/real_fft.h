#pragma once

#include <bit>
#include <complex>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <fftw3.h>

namespace analysis {

// Buffers allocated by FFTW so they carry the alignment its SIMD kernels want.
struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};

// A real forward transform of one length: plan and buffers are made once and reused for
// every block, so a transform never allocates.
class RealFft {
public:
    explicit RealFft(int length);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int length() const { return length_; }
    int bins() const { return length_ / 2 + 1; }

    // Power per bin of `samples` (length() of them) under a Hann window, or no window when
    // `windowed` is false, scaled so that a sine of amplitude A centred on a bin reads A^2
    // there and a constant A reads A^2 in bin 0. `powers` holds bins() values.
    void powers(const float* samples, float* powers, bool windowed = true);
    // The same powers as keys (powerKey() of each), made in the same pass: for a display
    // that only ranks and buckets them, half the bytes and no float left to convert.
    void powerKeys(const float* samples, std::uint16_t* keys, bool windowed = true);

    // The bare transform of whatever input() holds, for comparison in measurements.
    float* input() { return in_.get(); }
    void execute() { fftwf_execute(plan_); }
    const fftwf_complex* output() const { return out_.get(); }

private:
    // Window (or copy) the samples into the input and run the transform.
    void transform(const float* samples, bool windowed);
    float scale(bool windowed) const { return windowed ? windowedScale_ : flatScale_; }

    int length_;
    std::unique_ptr<float[], FftwFree> in_;
    std::unique_ptr<fftwf_complex[], FftwFree> out_;
    std::vector<float> window_;
    float windowedScale_ = 1.0f;
    float flatScale_ = 1.0f;
    fftwf_plan plan_ = nullptr;
};

// One transform per length, made on first use and kept, so switching lengths back and forth
// plans each length once.
class FftBank {
public:
    RealFft& get(int length);

private:
    std::map<int, std::unique_ptr<RealFft>> byLength_;
};

// The top 16 bits of a power: sign, exponent and 7 bits of mantissa, a bucket 0.034 dB wide.
// Over the non-negative powers the transform gives, a larger key never means a smaller power,
// so the loudest of several bins has the largest key. Infinity's key lies above every finite
// power's, and a NaN's (of either sign) above that.
inline std::uint16_t powerKey(float power) {
    return static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(power) >> 16);
}

// Level of silence: powers below this read as this.
constexpr float kFloorDb = -150.0f;

// 10 * log10(power), with silence (and NaN) at kFloorDb. Accurate to about 1e-4 dB and cheap
// enough to run per pixel row: it works on the float's exponent and a short series for the
// mantissa, without branches, so a loop over rows compiles to vector code.
inline float powerToDb(float power) {
    constexpr float kFloorPower = 1e-15f;  // 10 * log10 of it is kFloorDb
    float p = power > kFloorPower ? power : kFloorPower;
    p = p < 3.0e38f ? p : 3.0e38f;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(p);
    const int exponent = static_cast<int>(bits >> 23) - 127;
    // Mantissa in [1, 2), folded into [sqrt(1/2), sqrt(2)) so the series converges fast.
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    const float m1 = std::bit_cast<float>(bits);
    const bool fold = m1 > 1.41421356f;
    const float m = fold ? m1 * 0.5f : m1;
    const float e = static_cast<float>(exponent) + (fold ? 1.0f : 0.0f);
    // ln(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| < 0.172.
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float lnM = 2.0f * t * (1.0f + t2 * (1.0f / 3 + t2 * (1.0f / 5 + t2 * (1.0f / 7))));
    constexpr float kDbPerLn = 4.3429448f;      // 10 / ln 10
    constexpr float kDbPerOctave = 3.0103000f;  // 10 * log10(2)
    const float dB = e * kDbPerOctave + lnM * kDbPerLn;
    return power > kFloorPower ? dB : kFloorDb;
}
void powersToDb(std::span<const float> powers, std::span<float> dB);

}  // namespace analysis
