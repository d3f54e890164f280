/*
 * Tells a service manager on NOTIFY_SOCKET, through sd_notify, that the board is ready, alive or
 * stopping. The constructor decides once whether anyone listens and sets the heartbeat timer's
 * interval. ready() sends READY=1 and starts that timer, whose timeout runs beat(). beat() sends
 * WATCHDOG=1 only when the audio counter has moved, and stopping() stops the timer before sending
 * STOPPING=1.
 */
#include "app/service_notify.h"

#include <systemd/sd-daemon.h>

#include <QLoggingCategory>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

Q_LOGGING_CATEGORY(lcService, "soundboard.service")

ServiceNotifier::ServiceNotifier(AudioProgress audioProgress, QObject* parent)
    : QObject(parent), audioProgress_(std::move(audioProgress)) {
    const char* socket = std::getenv("NOTIFY_SOCKET");
    managed_ = socket != nullptr && *socket != '\0';
    connect(&heartbeat_, &QTimer::timeout, this, &ServiceNotifier::beat);
    std::uint64_t watchdogUsec = 0;
    // Unless a watchdog is set for this process, the interval stays 0, so ready() never starts the
    // timer.
    if (!managed_ || sd_watchdog_enabled(0, &watchdogUsec) <= 0 || watchdogUsec == 0) return;
    // Half the watchdog time leaves a whole interval for one late tick.
    const std::uint64_t halfMs = watchdogUsec / 2000;
    heartbeat_.setInterval(static_cast<int>(
        std::clamp<std::uint64_t>(halfMs, 1, static_cast<std::uint64_t>(INT_MAX))));
}

void ServiceNotifier::ready() {
    if (!managed_) return;
    send("READY=1");
    if (heartbeat_.interval() > 0) {
        // Takes the counter's value at start, so the first tick compares against it rather than
        // against 0.
        if (audioProgress_) lastProgress_ = audioProgress_();
        heartbeat_.start();
    }
}

void ServiceNotifier::stopping() {
    if (!managed_) return;
    heartbeat_.stop();
    send("STOPPING=1");
}

void ServiceNotifier::beat() {
    // A timeout that was already queued when stopping() ran sends nothing.
    if (!heartbeat_.isActive()) return;
    if (audioProgress_) {
        const std::uint64_t progress = audioProgress_();
        const bool moved = progress != lastProgress_;
        lastProgress_ = progress;
        if (!moved) {
            // Warns once for each stall, not on every tick of it.
            if (!audioStalled_)
                qCWarning(lcService) << "the audio thread has not answered for"
                                     << heartbeat_.interval() << "ms; the watchdog is not told";
            audioStalled_ = true;
            return;
        }
        if (audioStalled_) qCInfo(lcService) << "the audio thread answers again";
        audioStalled_ = false;
    }
    send("WATCHDOG=1");
}

void ServiceNotifier::send(const char* state) {
    const int result = sd_notify(0, state);
    if (result < 0 && !sendFailed_)
        qCWarning(lcService) << "the service manager could not be told" << state << ":"
                             << qt_error_string(-result);
    // A success clears the flag, so a later failure is warned about again.
    sendFailed_ = result < 0;
}
