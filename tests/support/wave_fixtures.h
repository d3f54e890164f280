#pragma once

#include <sndfile.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <random>
#include <type_traits>
#include <vector>

// The 44-byte header of a 16-bit mono 22050 Hz WAV that promises 4096 bytes of samples and
// carries none: a truncated file, and with left() any shorter fragment of a header.
inline QByteArray wavHeaderWithoutSamples() {
    return QByteArray(
        "RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00"
        "\x44\xac\x00\x00\x02\x00\x10\x00"  // "data" stands apart: \x00da would be one escape
        "data\x00\x10\x00\x00",
        44);
}

// Writes interleaved samples (short, float or double) of `channels` channels as a WAV file at
// `rate`, stored in libsndfile's sample `format` (SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, ...), to a
// path given in the file system's own bytes. True when every frame is written.
template <typename Sample>
bool writeWaveAt(const QByteArray& nativePath, const std::vector<Sample>& samples, int channels,
                 int rate, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* f = sf_open(nativePath.constData(), SFM_WRITE, &info);
    if (!f) return false;
    const auto frames =
        static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    sf_count_t written = 0;
    if constexpr (std::is_same_v<Sample, short>) {
        written = sf_writef_short(f, samples.data(), frames);
    } else if constexpr (std::is_same_v<Sample, float>) {
        written = sf_writef_float(f, samples.data(), frames);
    } else {
        static_assert(std::is_same_v<Sample, double>, "samples are short, float or double");
        written = sf_writef_double(f, samples.data(), frames);
    }
    sf_close(f);
    return written == frames;
}

template <typename Sample>
bool writeWave(const QString& path, const std::vector<Sample>& samples, int channels, int rate,
               int format) {
    return writeWaveAt(QFile::encodeName(path), samples, channels, rate, format);
}

// `frames` of pink noise, unscaled: Paul Kellett's filter over white noise drawn from
// `generator`, which the next call goes on drawing from.
inline std::vector<double> pinkNoise(std::size_t frames, std::mt19937& generator) {
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    std::vector<double> pink(frames);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (double& v : pink) {
        const double w = white(generator);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
    }
    return pink;
}
