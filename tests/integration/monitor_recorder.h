#pragma once

#include <sndfile.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "support/wave_fixtures.h"

// Whether a sound server is named; says how to start one when not. For the programs that
// record the monitor outside the test runner.
inline bool soundServerNamed() {
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    std::fprintf(stderr, "start the sound server first: eval \"$(scripts/sound-server start)\"\n");
    return false;
}

// The rate every monitor recording is made at.
inline constexpr int kMonitorRate = 44100;

inline QStringList monitorRecorderArguments(int rate, const QString& source = "@DEFAULT_MONITOR@") {
    return {"--latency-msec=20",           "-d", source, "--raw", "--format=s16le", "--channels=1",
            QString("--rate=%1").arg(rate)};
}

// Per 10 ms block of x: is a signal there?
inline std::vector<bool> loudBlocksOf(const std::vector<float>& x, float threshold = 0.05f) {
    std::vector<bool> loud;
    const auto block = static_cast<std::size_t>(kMonitorRate / 100);
    for (std::size_t i = 0; i + block <= x.size(); i += block) {
        float peak = 0.0f;
        for (std::size_t j = i; j < i + block; ++j) peak = std::max(peak, std::abs(x[j]));
        loud.push_back(peak > threshold);
    }
    return loud;
}

// Records what the default sink plays (its monitor), or another source, with parec, as mono
// 16-bit at kRate, and notes when each chunk arrived so recorded sound can be put on the test's
// clock.
class MonitorRecorder {
public:
    static constexpr int kRate = kMonitorRate;
    static constexpr int kBlock = kRate / 100;  // 10 ms analysis blocks

    explicit MonitorRecorder(const QElapsedTimer& clock, QString source = "@DEFAULT_MONITOR@")
        : clock_(clock), source_(std::move(source)) {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                         [this] { drain(); });
    }
    ~MonitorRecorder() {
        process_.kill();
        process_.waitForFinished(2000);
    }

    bool start() {
        process_.start("parec", monitorRecorderArguments(kRate, source_));
        return process_.waitForStarted(5000);
    }
    // Whether parec still records; it ends when its source goes away.
    bool recording() const { return process_.state() == QProcess::Running; }
    std::size_t size() const { return samples_.size(); }
    // Waits in the event loop until `ms` more milliseconds of sound have arrived.
    [[nodiscard]] bool recordFor(int ms) {
        const std::size_t target = size() + static_cast<std::size_t>(ms) * kRate / 1000;
        return QTest::qWaitFor([&] { return size() >= target; }, ms + 5000);
    }
    const std::vector<float>& samples() const { return samples_; }
    // Test clock (ms) at which sample `index` had arrived.
    qint64 arrivalMs(std::size_t index) const {
        for (const auto& [end, ms] : arrivals_)
            if (index < end) return ms;
        return arrivals_.empty() ? 0 : arrivals_.back().second;
    }

    // Per 10 ms block: is a signal there?
    std::vector<bool> loudBlocks(float threshold = 0.05f) const;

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
    QString source_;
    QProcess process_;
    QByteArray pending_;
    std::vector<float> samples_;
    std::vector<std::pair<std::size_t, qint64>> arrivals_;
};

// Records the default sink's monitor with parec straight into a file. The samples never pass
// through this program's event loop, so a stalled thread here can neither lose nor delay one;
// the recording is read once it is stopped.
class MonitorFileRecorder {
public:
    static constexpr int kRate = MonitorRecorder::kRate;
    static constexpr int kBlock = MonitorRecorder::kBlock;

    explicit MonitorFileRecorder(QString path) : path_(std::move(path)) {}
    ~MonitorFileRecorder() { stop(); }

    bool start() {
        process_.setStandardOutputFile(path_, QIODevice::Truncate);
        process_.start("parec", monitorRecorderArguments(kRate));
        return process_.waitForStarted(5000);
    }
    // Samples in the file so far.
    std::size_t size() const { return static_cast<std::size_t>(QFileInfo(path_).size() / 2); }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    // The whole recording as floats in [-1, 1).
    std::vector<float> load() const {
        QFile f(path_);
        std::vector<float> out;
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QByteArray data = f.readAll();
        out.resize(static_cast<std::size_t>(data.size() / 2));
        for (std::size_t i = 0; i < out.size(); ++i) {
            std::int16_t v;
            std::memcpy(&v, data.constData() + 2 * i, 2);
            out[i] = static_cast<float>(v) / 32768.0f;
        }
        return out;
    }

private:
    QString path_;
    QProcess process_;
};

inline std::vector<bool> MonitorRecorder::loudBlocks(float threshold) const {
    return loudBlocksOf(samples_, threshold);
}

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

// Index of the first sample at or after `from` louder than `threshold`, or -1: the onset.
inline std::ptrdiff_t onsetIndex(const std::vector<float>& x, std::size_t from,
                                 float threshold = 0.05f) {
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::abs(x[i]) > threshold) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Index of the last sample louder than `threshold` at or after `from`, or -1.
inline std::ptrdiff_t lastLoudIndex(const std::vector<float>& x, std::size_t from,
                                    float threshold = 0.05f) {
    for (std::size_t i = x.size(); i > from; --i)
        if (std::abs(x[i - 1]) > threshold) return static_cast<std::ptrdiff_t>(i - 1);
    return -1;
}

// The pitch and purity of a tone, measured window by window so that a dropout (a few silent
// milliseconds a starved server inserts) spoils only the windows it falls in, instead of the
// phase of one long transform over the whole sound.
struct ToneReport {
    int windows = 0;
    double medianHz = 0.0;      // median of the windows' zero-crossing frequencies
    double share = 0.0;         // mean share of a window's power at the expected frequency
    double tonalWindows = 0.0;  // fraction of windows within 2% of the expected frequency
};

inline ToneReport analyseTone(const std::vector<float>& x, std::size_t begin, std::size_t end,
                              double hz, int rate, std::size_t window = 2048) {
    ToneReport r;
    end = std::min(end, x.size());
    std::vector<double> freqs;
    double shares = 0.0;
    for (std::size_t w = begin; w + window <= end; w += window / 2) {
        // Zero crossings, placed between samples by linear interpolation.
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (std::size_t i = w + 1; i < w + window; ++i) {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
                const double t =
                    static_cast<double>(i - 1) +
                    static_cast<double>(-x[i - 1]) / static_cast<double>(x[i] - x[i - 1]);
                if (crossings == 0) first = t;
                last = t;
                ++crossings;
            }
        }
        freqs.push_back(crossings >= 2 ? (crossings - 1) * rate / (last - first) : 0.0);
        shares += toneShare(x, w, w + window, hz, rate);
    }
    r.windows = static_cast<int>(freqs.size());
    if (freqs.empty()) return r;
    r.share = shares / static_cast<double>(freqs.size());
    const auto tonal = std::count_if(freqs.begin(), freqs.end(),
                                     [hz](double f) { return std::abs(f - hz) <= hz * 0.02; });
    r.tonalWindows = static_cast<double>(tonal) / static_cast<double>(freqs.size());
    std::nth_element(freqs.begin(), freqs.begin() + static_cast<std::ptrdiff_t>(freqs.size() / 2),
                     freqs.end());
    r.medianHz = freqs[freqs.size() / 2];
    return r;
}

// A mono 16-bit sine WAV at `amplitude` of full scale.
inline bool writeSine(const QString& path, int rate, double hz, double seconds,
                      double amplitude = 0.5) {
    std::vector<double> data(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
    return writeWave(path, data, 1, rate, SF_FORMAT_PCM_16);
}
