#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

// Tells when a display has not been fed for a while. The displays are fed sixty times a
// second, and restarting a timer at every feed cost more than the check itself: instead the
// timer runs out once, sees how long ago the last feed was, and waits only the rest.
class IdleWatch {
public:
    IdleWatch(int idleMs, std::function<void()> onIdle);

    // Something was fed now.
    void fed();
    // Forget the feeds so far: no idle call until the next feed has gone quiet.
    void stop();
    bool watching() const { return timer_.isActive(); }

private:
    void expired();

    int idleMs_;
    std::function<void()> onIdle_;
    QTimer timer_;
    QElapsedTimer sinceFed_;
};
