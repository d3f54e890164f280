#pragma once

#include <complex>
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

    // The bare transform of whatever input() holds, for comparison in measurements.
    float* input() { return in_.get(); }
    void execute() { fftwf_execute(plan_); }
    const fftwf_complex* output() const { return out_.get(); }

private:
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

// Level of silence: powers below this read as this.
constexpr float kFloorDb = -150.0f;

// 10 * log10(power), with silence at kFloorDb. Accurate to about 1e-4 dB and cheap enough to
// run per pixel row: it works on the float's exponent and a short series for the mantissa.
float powerToDb(float power);
void powersToDb(std::span<const float> powers, std::span<float> dB);

}  // namespace analysis
