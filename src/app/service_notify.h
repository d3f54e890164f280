#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

// Tells a service manager listening on NOTIFY_SOCKET that the board is ready, that it is
// stopping and, while it is well, that it lives. The heartbeat goes out from a timer on the UI
// thread, so a wedged event loop stops it, and only when the audio thread's counter has moved
// since the previous tick, so a dead audio thread stops it too; the manager then restarts the
// board. Without NOTIFY_SOCKET it sends nothing and starts no timer.
class ServiceNotifier : public QObject {
    Q_OBJECT
public:
    // A counter the audio engine's thread advances while it runs, more often than once per
    // heartbeat interval. An empty function means there is no audio thread to watch.
    using AudioProgress = std::function<std::uint64_t()>;

    // Reads NOTIFY_SOCKET and the watchdog's WATCHDOG_USEC (and WATCHDOG_PID) once, here.
    explicit ServiceNotifier(AudioProgress audioProgress, QObject* parent = nullptr);

    // Whether a manager listens; false means every call below does nothing.
    bool managed() const { return managed_; }

    // READY=1, once the window is shown and the captions are read; starts the heartbeat when
    // the manager asked for one.
    void ready();
    // STOPPING=1 at shut-down; ends the heartbeat.
    void stopping();

    // The heartbeat's tick: WATCHDOG=1 when the audio counter has moved since the last tick.
    void beat();
    // Half the manager's watchdog time; inactive when it asked for none or nobody listens.
    const QTimer& heartbeat() const { return heartbeat_; }

private:
    void send(const char* state);

    AudioProgress audioProgress_;
    QTimer heartbeat_;
    bool managed_ = false;
    std::uint64_t lastProgress_ = 0;
    bool audioStalled_ = false;
    bool sendFailed_ = false;
};
