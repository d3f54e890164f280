#pragma once

#include <QTimer>
#include <functional>

// Tells when a display has not been fed for a while. The displays are fed sixty times a
// second, and restarting a timer at every feed cost more than the check itself: instead the
// timer runs out once, sees how long ago the last feed was, and waits only the rest.
class IdleWatch {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    // Without a clock, the watch reads the system's monotonic clock.
    IdleWatch(int idleMs, std::function<void()> onIdle, Clock now = {});

    // Something was fed now.
    void fed();
    // Forget the feeds so far: no idle call until the next feed has gone quiet.
    void stop();
    bool watching() const { return timer_.isActive(); }
    // How long the timer waits since it last started.
    int waitMs() const { return timer_.interval(); }
    // The timer running out (a test calls it directly): idle if the last feed is a full idle
    // time ago, else the timer waits the rest.
    void expired();

private:
    int idleMs_;
    std::function<void()> onIdle_;
    Clock now_;
    QTimer timer_;
    qint64 lastFed_ = 0;
};
