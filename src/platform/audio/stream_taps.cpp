/*
 * Counts samples from the producer thread into whole frames kept in atomics, and on the UI thread
 * turns growth of the running total into one frame() signal per poll. setWatching switches polling
 * on and off. Polls come from a fallback timer and from the dispatcher just before the thread
 * blocks, and a poll with no new frames emits nothing.
 */
#include "stream_taps.h"

#include <QAbstractEventDispatcher>
#include <QMetaMethod>

EngineConnector::EngineConnector(int frameSize, QObject* parent)
    : FrameConnector(parent), frameSize_(frameSize > 0 ? frameSize : 1) {
    timer_.setInterval(kFallbackPollMs);
    connect(&timer_, &QTimer::timeout, this, &EngineConnector::poll);
}

void EngineConnector::addSamples(std::uint64_t samples) {
    pendingSamples_ += samples;
    const auto size = static_cast<std::uint64_t>(frameSize_);
    // Leftover samples carry over: with frameSize 1024 and 2500 pending, two frames count and 452
    // samples wait for the next call.
    const std::uint64_t frames = pendingSamples_ / size;
    if (frames == 0) return;
    pendingSamples_ -= frames * size;
    count_.fetch_add(static_cast<std::int32_t>(frames), std::memory_order_relaxed);
    total_.fetch_add(frames, std::memory_order_relaxed);
}

void EngineConnector::setWatching(bool on) {
    if (on) {
        lastSeen_ = totalFrames();
        // Polling starts only if something is already connected to frame(); a listener connected
        // later waits for the next setWatching(true).
        if (isSignalConnected(QMetaMethod::fromSignal(&FrameConnector::frame))) startPolling();
    } else if (timer_.isActive()) {
        poll();  // report frames that passed since the last poll
        stopPolling();
    }
}

void EngineConnector::startPolling() {
    timer_.start();
    if (beforeWait_) return;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        beforeWait_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                              &EngineConnector::poll);
}

void EngineConnector::stopPolling() {
    timer_.stop();
    disconnect(beforeWait_);
    beforeWait_ = {};
}

void EngineConnector::poll() {
    const std::uint64_t total = totalFrames();
    if (total == lastSeen_) return;
    lastSeen_ = total;
    emit frame();
}
