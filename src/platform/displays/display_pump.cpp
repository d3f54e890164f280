#include "platform/displays/display_pump.h"

#include <span>

#include "platform/analysis/sample_feed.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"

DisplayPump::DisplayPump(SampleFeed& feed, SpectrogramDisplay& spectrogram,
                         OscilloscopeDisplay& scope, SpectrumDisplay& spectrum, QObject* parent)
    : QObject(parent),
      feed_(feed),
      spectrogram_(spectrogram),
      scope_(scope),
      spectrum_(spectrum),
      buffer_(kBufferSamples, 0.0f) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &DisplayPump::tick);
}

void DisplayPump::start() {
    timer_.start();
}
void DisplayPump::stop() {
    timer_.stop();
}

void DisplayPump::tick() {
    for (int i = 0; i < kMaxPulls; ++i) {
        std::size_t n = feed_.pull(buffer_.data(), buffer_.size());
        if (n == 0) break;
        n = std::min(n, buffer_.size());  // a feed must not claim more than it was given room for
        const int rate = feed_.sampleRate();
        const std::span<const float> samples(buffer_.data(), n);
        spectrogram_.feed(samples, rate);
        scope_.feed(samples, rate);
        spectrum_.feed(samples, rate);
        if (n < buffer_.size()) break;
    }
}
