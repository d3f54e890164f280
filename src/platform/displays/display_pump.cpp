#include "platform/displays/display_pump.h"

#include <algorithm>
#include <span>

#include "platform/analysis/sample_feed.h"

DisplayPump::DisplayPump(QObject* parent) : QObject(parent), buffer_(kBufferSamples, 0.0f) {
    // A coarse timer may fire up to a twentieth of its interval late, and that wait is part of
    // what the picture trails the sound by.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &DisplayPump::tick);
}

void DisplayPump::add(SampleFeed& feed, const DisplayChain& chain) {
    routes_.push_back({&feed, chain});
}

void DisplayPump::start() {
    timer_.start();
}
void DisplayPump::stop() {
    timer_.stop();
}

void DisplayPump::tick() {
    for (const Route& route : routes_) drain(route);
}

void DisplayPump::drain(const Route& route) {
    for (int i = 0; i < kMaxPulls; ++i) {
        std::size_t n = route.feed->pull(buffer_.data(), buffer_.size());
        if (n == 0) break;
        n = std::min(n, buffer_.size());  // a feed must not claim more than it was given room for
        const std::span<const float> samples(buffer_.data(), n);
        route.chain.feed(samples, route.feed->sampleRate());
        if (n < buffer_.size()) break;
    }
}
