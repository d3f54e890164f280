#pragma once

#include <sndfile.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Records what the default sink plays (its monitor) with parec, as mono 16-bit at kRate, and
// notes when each chunk arrived so recorded sound can be put on the test's clock.
class MonitorRecorder {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBlock = kRate / 100;  // 10 ms analysis blocks

    explicit MonitorRecorder(const QElapsedTimer& clock) : clock_(clock) {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                         [this] { drain(); });
    }
    ~MonitorRecorder() {
        process_.kill();
        process_.waitForFinished(2000);
    }

    bool start() {
        process_.start("parec",
                       {"--latency-msec=20", "-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le",
                        "--channels=1", QString("--rate=%1").arg(kRate)});
        return process_.waitForStarted(5000);
    }
    std::size_t size() const { return samples_.size(); }
    const std::vector<float>& samples() const { return samples_; }
    // Test clock (ms) at which sample `index` had arrived.
    qint64 arrivalMs(std::size_t index) const {
        for (const auto& [end, ms] : arrivals_)
            if (index < end) return ms;
        return arrivals_.empty() ? 0 : arrivals_.back().second;
    }

    // Per 10 ms block: is a signal there?
    std::vector<bool> loudBlocks(float threshold = 0.05f) const {
        std::vector<bool> loud;
        for (std::size_t i = 0; i + kBlock <= samples_.size(); i += kBlock) {
            float peak = 0.0f;
            for (std::size_t j = i; j < i + kBlock; ++j)
                peak = std::max(peak, std::abs(samples_[j]));
            loud.push_back(peak > threshold);
        }
        return loud;
    }

private:
    void drain() {
        const QByteArray data = process_.readAllStandardOutput();
        pending_.append(data);
        const qsizetype whole = pending_.size() / 2 * 2;
        for (qsizetype i = 0; i < whole; i += 2) {
            std::int16_t v;
            std::memcpy(&v, pending_.constData() + i, 2);
            samples_.push_back(static_cast<float>(v) / 32768.0f);
        }
        pending_.remove(0, whole);
        arrivals_.push_back({samples_.size(), clock_.elapsed()});
    }

    const QElapsedTimer& clock_;
    QProcess process_;
    QByteArray pending_;
    std::vector<float> samples_;
    std::vector<std::pair<std::size_t, qint64>> arrivals_;
};

// The span of sound in a recording, in 10 ms blocks.
struct SoundSpan {
    int first = -1;
    int last = -1;
    int loud = 0;  // loud blocks in all
    int gaps = 0;  // quiet blocks between first and last
    int length() const { return first < 0 ? 0 : last - first + 1; }
};

inline SoundSpan findSound(const std::vector<bool>& loud, int from = 0) {
    if (qEnvironmentVariableIsSet("SOUNDBOARD_DUMP_BLOCKS")) {
        QString line;
        for (std::size_t i = static_cast<std::size_t>(from); i < loud.size(); ++i)
            line += loud[i] ? '#' : '.';
        qDebug().noquote() << line;
    }
    SoundSpan s;
    for (int i = from; i < static_cast<int>(loud.size()); ++i) {
        if (!loud[static_cast<std::size_t>(i)]) continue;
        if (s.first < 0) s.first = i;
        s.last = i;
        ++s.loud;
    }
    s.gaps = s.length() - s.loud;
    return s;
}

// Frequency of the signal in [begin, end) by counting upward zero crossings.
inline double zeroCrossingHz(const std::vector<float>& x, std::size_t begin, std::size_t end,
                             int rate) {
    int crossings = 0;
    std::size_t firstCross = 0;
    std::size_t lastCross = 0;
    for (std::size_t i = begin + 1; i < end && i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (crossings == 0) firstCross = i;
            lastCross = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * static_cast<double>(rate) /
           static_cast<double>(lastCross - firstCross);
}

// Share of the power of x[begin, end) that lies at `hz` (Goertzel over the span).
inline double toneShare(const std::vector<float>& x, std::size_t begin, std::size_t end, double hz,
                        int rate) {
    const double w = 2.0 * M_PI * hz / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0, total = 0.0;
    for (std::size_t i = begin; i < end && i < x.size(); ++i) {
        const double s0 = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
        total += static_cast<double>(x[i]) * x[i];
    }
    const double n = static_cast<double>(end - begin);
    const double power = (s1 * s1 + s2 * s2 - coeff * s1 * s2) * 2.0 / n;  // = n * A^2 / 2
    return total > 0.0 ? power / total : 0.0;
}

// A mono 16-bit sine WAV at `amplitude` of full scale.
inline bool writeSine(const QString& path, int rate, double hz, double seconds,
                      double amplitude = 0.5) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!f) return false;
    const auto frames = static_cast<sf_count_t>(std::lround(seconds * rate));
    std::vector<double> data(static_cast<std::size_t>(frames));
    for (sf_count_t i = 0; i < frames; ++i)
        data[static_cast<std::size_t>(i)] =
            amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
    const sf_count_t n = sf_writef_double(f, data.data(), frames);
    sf_close(f);
    return n == frames;
}
