// Lag from a click being heard to its column appearing in the file spectrogram, against one
// display frame. A WAV of clicks plays through the real engine; its file feed goes through a
// display pump into a spectrogram, as in the window. The moment each click reaches the sink
// monitor comes from parec on a thread of its own, its samples placed on the clock by the
// earliest chunk arrival (the least-delayed delivery); the moment its column appears is the
// end of the pump tick that wrote it, read from the display's backing image.
#include <sndfile.h>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "integration/monitor_recorder.h"
#include "platform/analysis/sample_feed.h"
#include "platform/audio/audio_engine.h"
#include "platform/displays/display_pump.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr double kLead = 0.6;  // silence before the first click, seconds
constexpr double kFrameMs = 1000.0 / 60.0;
// Between clicks. Not a whole number of display frames: successive clicks fall at every phase
// of the pump's tick, so the median is the display's average wait, not one chance phase.
constexpr double kSpacing = 0.4 + kFrameMs / 1000.0 / 7;

double secondsSince(Clock::time_point origin, Clock::time_point t) {
    return std::chrono::duration<double>(t - origin).count();
}

bool writeClicks(const std::string& path, int clicks) {
    const auto frames = static_cast<std::size_t>((kLead + kSpacing * clicks + 0.4) * kRate);
    std::vector<short> s(frames, 0);
    for (int c = 0; c < clicks; ++c) {
        const auto at = static_cast<std::size_t>((kLead + kSpacing * c) * kRate);
        for (std::size_t i = 0; i < 3; ++i) s[at + i] = static_cast<short>(i == 1 ? -29000 : 29000);
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    const auto written = sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return written == static_cast<sf_count_t>(s.size());
}

// Records the default sink's monitor for a fixed time on its own thread, so that the UI
// thread's work cannot delay a chunk's time stamp.
class MonitorTap {
public:
    MonitorTap(Clock::time_point origin, double seconds) : origin_(origin) {
        const std::string cmd = "timeout " + std::to_string(seconds) +
                                " parec --latency-msec=20 -d @DEFAULT_MONITOR@ --raw"
                                " --format=s16le --channels=1 --rate=" +
                                std::to_string(kRate) + " 2>/dev/null";
        pipe_ = popen(cmd.c_str(), "r");
        if (pipe_ != nullptr) thread_ = std::thread([this] { run(); });
    }
    ~MonitorTap() { finish(); }
    bool ok() const { return pipe_ != nullptr; }
    std::size_t size() const { return count_.load(); }
    void finish() {
        if (thread_.joinable()) thread_.join();
        if (pipe_ != nullptr) pclose(pipe_);
        pipe_ = nullptr;
    }

    // Clock seconds at which each click (a sample past half scale after silence) was heard.
    std::vector<double> clicks() const {
        // The least-delayed chunk puts the sample count on the clock: sample n was heard at
        // base + n / rate, base the smallest arrival minus samples delivered so far.
        double base = 1e30;
        for (const auto& [n, t] : arrivals_)
            base = std::min(base, t - static_cast<double>(n) / kRate);
        std::vector<double> out;
        std::size_t quietSince = 0;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            if (std::abs(samples_[i]) < 16384) continue;
            if (i - quietSince > kRate / 10) out.push_back(base + static_cast<double>(i) / kRate);
            quietSince = i;
        }
        return out;
    }

private:
    void run() {
        std::vector<char> buf(4096);
        std::vector<char> pending;
        const int fd = fileno(pipe_);
        for (;;) {
            const ssize_t got = read(fd, buf.data(), buf.size());
            const double t = secondsSince(origin_, Clock::now());
            if (got <= 0) break;
            pending.insert(pending.end(), buf.begin(), buf.begin() + got);
            const std::size_t whole = pending.size() / 2 * 2;
            for (std::size_t i = 0; i < whole; i += 2)
                samples_.push_back(static_cast<std::int16_t>(
                    static_cast<std::uint16_t>(static_cast<unsigned char>(pending[i])) |
                    static_cast<std::uint16_t>(static_cast<unsigned char>(pending[i + 1]) << 8)));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
            arrivals_.emplace_back(samples_.size(), t);
            count_ = samples_.size();
        }
    }

    Clock::time_point origin_;
    FILE* pipe_ = nullptr;
    std::thread thread_;
    std::vector<std::int16_t> samples_;
    std::vector<std::pair<std::size_t, double>> arrivals_;
    std::atomic<std::size_t> count_{0};
};

// Stands between the engine's file feed and the pump. A 1 ms timer drains the engine's feed
// into a stash, noting when each click is released there; the pump then takes the stash at
// its own ticks, as it would take the feed, noting when each click is pulled. That splits
// the lag into the tap (heard to released), the pump's wait (released to pulled) and the
// display's own work (pulled to drawn).
class TimedFeed : public SampleFeed {
public:
    TimedFeed(SampleFeed& feed, Clock::time_point origin) : feed_(feed), origin_(origin) {
        stash_.reserve(1 << 20);
    }
    void poll() {
        const std::size_t at = stash_.size();
        stash_.resize(at + 8192);
        const std::size_t n = feed_.pull(stash_.data() + at, 8192);
        stash_.resize(at + n);
        note(stash_.data() + at, n, released_, releasedIndex_, releasedLoudAt_);
    }
    std::size_t pull(float* dst, std::size_t max) override {
        const std::size_t n = std::min(max, stash_.size());
        std::copy(stash_.begin(), stash_.begin() + static_cast<std::ptrdiff_t>(n), dst);
        stash_.erase(stash_.begin(), stash_.begin() + static_cast<std::ptrdiff_t>(n));
        note(dst, n, pulled_, pulledIndex_, pulledLoudAt_);
        return n;
    }
    int sampleRate() const override { return feed_.sampleRate(); }
    const std::vector<double>& released() const { return released_; }
    const std::vector<double>& pulled() const { return pulled_; }

private:
    // The time of each sample past half scale that follows a tenth of a second of quiet.
    void note(const float* s, std::size_t n, std::vector<double>& times, std::size_t& index,
              std::size_t& loudAt) const {
        const double t = secondsSince(origin_, Clock::now());
        for (std::size_t i = 0; i < n; ++i, ++index) {
            if (std::abs(s[i]) < 0.5f) continue;
            if (index - loudAt > kRate / 10) times.push_back(t);
            loudAt = index;
        }
    }

    SampleFeed& feed_;
    Clock::time_point origin_;
    std::vector<float> stash_;
    std::vector<double> released_, pulled_;
    std::size_t releasedIndex_ = 0, releasedLoudAt_ = 0, pulledIndex_ = 0, pulledLoudAt_ = 0;
};

// Watches the spectrogram after every pump tick for a column that lights up most rows.
class ColumnWatch {
public:
    ColumnWatch(SpectrogramDisplay& display, Clock::time_point origin)
        : display_(display), origin_(origin) {}

    void afterTick() {
        const double t = secondsSince(origin_, Clock::now());
        const int cursor = display_.sweepPosition();
        const QImage plot = display_.plotImage();
        const int w = plot.width();
        const int fresh = (cursor - cursor_ + w) % w;
        cursor_ = cursor;
        // Scrolling: the newest columns are the rightmost, oldest of them first.
        for (int x = w - fresh; x < w; ++x) {
            int lit = 0;
            for (int y = 0; y < plot.height(); ++y) lit += qGray(plot.pixel(x, y)) > 100 ? 1 : 0;
            const bool bright = lit > plot.height() / 2;
            if (bright && darkRun_ >= 10) shown_.push_back(t);
            darkRun_ = bright ? 0 : darkRun_ + 1;
        }
    }
    const std::vector<double>& shown() const { return shown_; }

private:
    SpectrogramDisplay& display_;
    Clock::time_point origin_;
    int cursor_ = 0;
    int darkRun_ = 1000;
    std::vector<double> shown_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!soundServerNamed()) return 2;
    const int clicks = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const int fftLength = argc > 2 ? std::atoi(argv[2]) : 512;
    QTemporaryDir dir;
    const std::string path = dir.filePath("clicks.wav").toStdString();
    if (!writeClicks(path, clicks)) return 1;

    const auto origin = Clock::now();
    AudioEngine engine;
    SpectrogramDisplay spectrogram;
    OscilloscopeDisplay scope;
    SpectrumDisplay spectrum;
    spectrogram.resize(617, 241);  // as the window places it
    spectrogram.setOption(DisplayOption::Scroll, true);
    spectrogram.setOption(DisplayOption::LogAmplitude, true);
    spectrogram.setPaletteIndex(2);  // black to white
    spectrogram.setFftLength(fftLength);
    TimedFeed feed(engine.fileFeed(), origin);
    DisplayPump pump;
    pump.add(feed, DisplayChain{&spectrogram, &scope, &spectrum});
    ColumnWatch watch(spectrogram, origin);
    // Connected after the pump's own tick, so it runs right after each one.
    QObject::connect(&pump.timer(), &QTimer::timeout, &app, [&] { watch.afterTick(); });
    pump.start();
    QTimer releaseWatch;
    releaseWatch.setTimerType(Qt::PreciseTimer);
    releaseWatch.setInterval(1);
    QObject::connect(&releaseWatch, &QTimer::timeout, &app, [&] { feed.poll(); });
    releaseWatch.start();

    const double playSeconds = kLead + kSpacing * clicks + 0.4;
    MonitorTap tap(origin, 1.5 + playSeconds + 2.0);
    if (!tap.ok()) return 1;
    engine.volumeStage().setLevel(32768);
    QTimer::singleShot(1500, &app, [&] {
        engine.wavFile().setFileName(QString::fromStdString(path));
        engine.wavOut().start();
    });
    QObject::connect(&engine.wavOut(), &WaveOutput::playbackEnded, &app,
                     [&] { QTimer::singleShot(500, &app, &QApplication::quit); });
    QTimer::singleShot(static_cast<int>((1.5 + playSeconds + 5.0) * 1000), &app,
                       &QApplication::quit);
    app.exec();
    pump.stop();
    tap.finish();

    const auto heard = tap.clicks();
    const auto& shown = watch.shown();
    if (heard.empty() || shown.empty()) {
        std::fprintf(stderr, "clicks heard %zu, shown %zu: nothing to compare\n", heard.size(),
                     shown.size());
        return 1;
    }
    // Pair each heard click with the first event of a series that follows it by less than
    // half the spacing of the clicks (or precedes it, for a feed that runs early).
    const auto pair = [&](const std::vector<double>& events) {
        std::vector<double> lags;
        for (const double h : heard) {
            const auto it = std::find_if(events.begin(), events.end(),
                                         [&](double e) { return std::abs(e - h) < kSpacing / 2; });
            if (it != events.end()) lags.push_back((*it - h) * 1000.0);
        }
        std::sort(lags.begin(), lags.end());
        return lags;
    };
    const auto total = pair(watch.shown());
    const auto tapPart = pair(feed.released());
    const auto feedPart = pair(feed.pulled());
    if (total.empty() || feedPart.empty() || tapPart.empty()) {
        std::fprintf(stderr, "no click paired (heard %zu, pulled %zu, shown %zu)\n", heard.size(),
                     feed.pulled().size(), watch.shown().size());
        return 1;
    }
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    std::printf("click heard at the sink monitor to its column in the spectrogram image\n");
    std::printf("  FFT length %d, %zu clicks heard, %zu paired\n", fftLength, heard.size(),
                total.size());
    std::printf("  heard -> column shown:           median %6.1f ms, min %6.1f, max %6.1f\n",
                median(total), total.front(), total.back());
    std::printf("    heard -> released by the tap: median %6.1f ms, min %6.1f, max %6.1f\n",
                median(tapPart), tapPart.front(), tapPart.back());
    std::printf("    heard -> pulled by the pump:  median %6.1f ms, min %6.1f, max %6.1f\n",
                median(feedPart), feedPart.front(), feedPart.back());
    std::printf("  one display frame: %.1f ms; lag / frame: %.2f (goal: at most half a frame)\n",
                kFrameMs, median(total) / kFrameMs);
    return 0;
}
