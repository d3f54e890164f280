#include "platform/displays/idle_watch.h"

#include <algorithm>

IdleWatch::IdleWatch(int idleMs, std::function<void()> onIdle)
    : idleMs_(std::max(idleMs, 1)), onIdle_(std::move(onIdle)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { expired(); });
}

void IdleWatch::fed() {
    sinceFed_.start();
    if (!timer_.isActive()) timer_.start(idleMs_);
}

void IdleWatch::stop() {
    timer_.stop();
}

void IdleWatch::expired() {
    const qint64 quiet = sinceFed_.elapsed();
    if (quiet < idleMs_) {
        timer_.start(static_cast<int>(idleMs_ - quiet));
        return;
    }
    onIdle_();
}
