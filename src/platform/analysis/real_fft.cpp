#include "platform/analysis/real_fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

// The hand-written AVX2 pass and the AVX2 clones exist on x86-64 only; elsewhere (arm64, or
// an x86 build asked for plain loops to measure them) the plain loops below serve, which the
// compiler vectorises for the target's own vector unit.
#if defined(__x86_64__) && !defined(SOUNDBOARD_PLAIN_LOOPS)
#define SOUNDBOARD_X86_VECTORS 1
#include <immintrin.h>
#else
#define SOUNDBOARD_X86_VECTORS 0
#endif

namespace analysis {

RealFft::RealFft(int length)
    : length_(length < 2 ? 2 : length),
      in_(static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(length_)))),
      out_(static_cast<fftwf_complex*>(
          fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(bins())))),
      window_(static_cast<std::size_t>(length_)) {
    double sum = 0.0;
    for (int i = 0; i < length_; ++i) {
        // Periodic Hann: its bins fall exactly on the transform's, so a centred sine
        // leaks into its two neighbours only.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / length_);
        window_[static_cast<std::size_t>(i)] = static_cast<float>(w);
        sum += w;
    }
    windowedScale_ = static_cast<float>(4.0 / (sum * sum));
    flatScale_ = static_cast<float>(4.0 / (static_cast<double>(length_) * length_));
    std::memset(in_.get(), 0, sizeof(float) * static_cast<std::size_t>(length_));
    plan_ = fftwf_plan_dft_r2c_1d(length_, in_.get(), out_.get(), FFTW_ESTIMATE);
}

RealFft::~RealFft() {
    if (plan_) fftwf_destroy_plan(plan_);
}

namespace {

// Blocks of eight over restrict parameters: each block becomes a few vector instructions
// even at -O2, whose cost model leaves alone loops that need a scalar tail or alias checks.
// Each function is built twice, for the baseline and for AVX2 (a block in one instruction),
// and the loader picks the one the processor runs. Neither has FMA, which would round the
// norms differently from one machine to the next.
#if SOUNDBOARD_X86_VECTORS
#define SOUNDBOARD_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SOUNDBOARD_VECTOR_CLONES
#endif

SOUNDBOARD_VECTOR_CLONES
void multiply(float* __restrict out, const float* __restrict a, const float* __restrict b,
              int n) {
    const int blocked = n - n % 8;
    for (int i = 0; i < blocked; i += 8)
        for (int j = 0; j < 8; ++j) out[i + j] = a[i + j] * b[i + j];
    for (int i = blocked; i < n; ++i) out[i] = a[i] * b[i];
}

// |c|^2 * scale of the k-th of interleaved complex values: every pass rounds it this way.
inline float scaledNorm(const float* c, int k, float scale) {
    const float re = c[2 * k];
    const float im = c[2 * k + 1];
    return (re * re + im * im) * scale;
}

// |c|^2 * scale of `count` interleaved complex values.
SOUNDBOARD_VECTOR_CLONES
void scaledNorms(float* __restrict out, const float* __restrict c, int count, float scale) {
    const int blocked = count - count % 8;
    for (int k = 0; k < blocked; k += 8)
        for (int j = 0; j < 8; ++j) out[k + j] = scaledNorm(c, k + j, scale);
    for (int k = blocked; k < count; ++k) out[k] = scaledNorm(c, k, scale);
}

// powerKey() of the powers scaledNorms() gives.
#if SOUNDBOARD_X86_VECTORS
__attribute__((target("default")))
#endif
void scaledNormKeys(std::uint16_t* __restrict out,
                                                       const float* __restrict c, int count,
                                                       float scale) {
    for (int k = 0; k < count; ++k) out[k] = powerKey(scaledNorm(c, k, scale));
}

#if SOUNDBOARD_X86_VECTORS
// |c|^2 of four complex values, in the low half of each 64-bit pair: each square added to
// its neighbour in place, with no shuffle.
__attribute__((target("avx2"))) inline __m256i fourNorms(const float* c) {
    const __m256 v = _mm256_loadu_ps(c);
    const __m256 squares = _mm256_mul_ps(v, v);
    const __m256i im = _mm256_srli_epi64(_mm256_castps_si256(squares), 32);
    return _mm256_castps_si256(_mm256_add_ps(squares, _mm256_castsi256_ps(im)));
}

// powerKey() of eight complex values' |c|^2 * scale, each in a 32-bit lane, in the order
// 0 4 1 5 | 2 6 3 7.
__attribute__((target("avx2"))) inline __m256i eightKeys(const float* c, __m256 scale) {
    const __m256i low = fourNorms(c);
    const __m256i high = _mm256_slli_epi64(fourNorms(c + 8), 32);
    const __m256 norms = _mm256_castsi256_ps(_mm256_blend_epi32(low, high, 0xaa));
    return _mm256_srli_epi32(_mm256_castps_si256(_mm256_mul_ps(norms, scale)), 16);
}

// The same keys sixteen at a time. The compiler's version of the loop above separates real
// and imaginary parts with eight lane-crossing shuffles a block, all on the one port that
// does them; this one needs three.
__attribute__((target("avx2"))) void scaledNormKeys(std::uint16_t* __restrict out,
                                                    const float* __restrict c, int count,
                                                    float scale) {
    const __m256 factor = _mm256_set1_ps(scale);
    // Packing gives 0 4 1 5 8 12 9 13 | 2 6 3 7 10 14 11 15: the pairs put in order within
    // each half, then the halves' pairs interleaved.
    const __m256i pairs = _mm256_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15, 0,
                                           1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
    const __m256i halves = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const int blocked = count - count % 16;
    for (int k = 0; k < blocked; k += 16) {
        const __m256i packed =
            _mm256_packus_epi32(eightKeys(c + 2 * k, factor), eightKeys(c + 2 * k + 16, factor));
        const __m256i ordered =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, pairs), halves);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), ordered);
    }
    for (int k = blocked; k < count; ++k) out[k] = powerKey(scaledNorm(c, k, scale));
}
#endif

// DC and the Nyquist bin have no mirror image, so they carry the whole amplitude: their
// power is a quarter of the norm's.
float edgePower(const fftwf_complex& c, float scale) {
    return scaledNorm(c, 0, scale) * 0.25f;
}

}  // namespace

void RealFft::transform(const float* samples, bool windowed) {
    if (windowed) {
        multiply(in_.get(), samples, window_.data(), length_);
    } else {
        std::memcpy(in_.get(), samples, sizeof(float) * static_cast<std::size_t>(length_));
    }
    fftwf_execute(plan_);
}

void RealFft::powers(const float* samples, float* powers, bool windowed) {
    transform(samples, windowed);
    const int b = bins();
    scaledNorms(powers, out_[0], b, scale(windowed));
    powers[0] = edgePower(out_[0], scale(windowed));
    powers[b - 1] = edgePower(out_[b - 1], scale(windowed));
}

void RealFft::powerKeys(const float* samples, std::uint16_t* keys, bool windowed) {
    transform(samples, windowed);
    const int b = bins();
    scaledNormKeys(keys, out_[0], b, scale(windowed));
    keys[0] = powerKey(edgePower(out_[0], scale(windowed)));
    keys[b - 1] = powerKey(edgePower(out_[b - 1], scale(windowed)));
}

RealFft& FftBank::get(int length) {
    auto& slot = byLength_[length];
    if (!slot) slot = std::make_unique<RealFft>(length);
    return *slot;
}

void powersToDb(std::span<const float> powers, std::span<float> dB) {
    const std::size_t n = std::min(powers.size(), dB.size());
    for (std::size_t i = 0; i < n; ++i) dB[i] = powerToDb(powers[i]);
}

}  // namespace analysis
