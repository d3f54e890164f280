/*
 * Calls `onIdle` once feeds have stopped for the idle time. One single-shot timer starts at the
 * first feed and is rearmed only for the wait that remains.
 */
#include "platform/displays/idle_watch.h"

#include <QElapsedTimer>
#include <algorithm>

IdleWatch::IdleWatch(int idleMs, std::function<void()> onIdle, Clock now)
    : idleMs_(std::max(idleMs, 1)), onIdle_(std::move(onIdle)), now_(std::move(now)) {
    if (!now_) {
        QElapsedTimer since;
        since.start();
        now_ = [since] { return since.elapsed(); };
    }
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { expired(); });
}

void IdleWatch::fed() {
    lastFed_ = now_();
    if (!timer_.isActive()) timer_.start(idleMs_);
}

void IdleWatch::stop() {
    timer_.stop();
}

void IdleWatch::expired() {
    const qint64 quiet = now_() - lastFed_;
    if (quiet < idleMs_) {
        // Example: with an idle time of 500 ms and the last feed 300 ms ago, the timer waits 200
        // ms more.
        timer_.start(static_cast<int>(idleMs_ - quiet));
        return;
    }
    timer_.stop();  // already stopped when the timer itself ran out
    onIdle_();
}
