/*
 * Turns SIGTERM and SIGINT into the stopRequested signal. The handler only writes the signal's
 * number as one byte into one end of a non-blocking socket pair; a QSocketNotifier on the other
 * end wakes the event loop, and drain reads the bytes there. The pair is kept in file-level state,
 * so the constructor does nothing while a pair already exists, and the destructor puts the default
 * handlers back before closing it.
 */
#include "app/stop_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

// The socket pair between the handler (writes) and the event loop (reads).
int pipeEnds[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

void onStopSignal(int number) {
    // The write in the handler may change errno, which the interrupted code could be reading, so
    // it is saved and put back.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Non-blocking: a burst of signals that fills the buffer loses only repeats.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by a stop signal restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : kStopSignals) sigaction(number, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // A second instance leaves notifier_ null: installed() is false and its destructor does
    // nothing.
    if (pipeEnds[0] != -1) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::drain);
    setHandler(onStopSignal);
}

StopSignals::~StopSignals() {
    if (notifier_ == nullptr) return;
    // The handlers go back to the default before the ends are closed, so no signal writes into a
    // closed descriptor.
    setHandler(SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::drain() {
    unsigned char byte = 0;
    // Reads until the non-blocking socket is empty, emitting once per byte; any byte other than
    // SIGINT is named SIGTERM.
    while (::read(pipeEnds[1], &byte, 1) == 1)
        emit stopRequested(byte == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
}
