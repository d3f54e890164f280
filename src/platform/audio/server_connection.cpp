/*
 * Runs one libpulse threaded mainloop and one context, and passes what the mainloop thread sees to
 * the UI thread. Callbacks on the mainloop thread only set flags under the mainloop lock and write
 * to an eventfd. A QSocketNotifier turns that write into service() on the UI thread, which takes
 * the flags, tells the attached streams, says notes and starts the reconnect timer with a doubling
 * delay. A repeating time event on the mainloop thread raises a tick count, so a watchdog can see
 * that the thread still runs.
 */
#include "server_connection.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcServer, "soundboard.audio.server")
}  // namespace

// The pointer is copied once. When no mainloop started, the Lock does nothing.
ServerConnection::Lock::Lock(const ServerConnection& connection) : mainloop_(connection.mainloop_) {
    if (mainloop_) pa_threaded_mainloop_lock(mainloop_);
}

ServerConnection::Lock::~Lock() {
    if (mainloop_) pa_threaded_mainloop_unlock(mainloop_);
}

ServerConnection::ServerConnection(ConsoleNotes& notes, QObject* parent)
    : QObject(parent), notes_(notes) {
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &ServerConnection::retry);
    // The eventfd is a counter, so many wakes before the UI thread reads merge into a single
    // service() call.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
        connect(wakeNotifier_.get(), &QSocketNotifier::activated, this, &ServerConnection::service);
    }
    mainloop_ = pa_threaded_mainloop_new();
    // Both parts are needed. Without the eventfd the mainloop thread could not reach the UI
    // thread, so a mainloop made without one is freed below.
    if (mainloop_ && wakeFd_ >= 0) {
        pa_threaded_mainloop_set_name(mainloop_, "audio");
        api_ = pa_threaded_mainloop_get_api(mainloop_);
        if (pa_threaded_mainloop_start(mainloop_) == 0) {
            // The thread is already running, so the time event and the context must be created
            // under its lock.
            Lock lock(*this);
            tick_ = api_->time_new(api_, nullptr, &ServerConnection::onTick, this);
            armTick(tick_);
            connectContext();
            return;
        }
    }
    // With mainloop_ null, Lock, request, retry and running all do nothing, and ticks() stays 0.
    if (mainloop_) pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
    api_ = nullptr;
    notes_.say(lcServer(), QStringLiteral("mainloop"),
               QStringLiteral("the sound server's client could not start; no sound"));
}

ServerConnection::~ServerConnection() {
    retryTimer_.stop();
    // The context and the tick are released under the lock before the thread stops, so no callback
    // can run on them afterwards.
    if (mainloop_) {
        {
            Lock lock(*this);
            dropContext();
            if (tick_) api_->time_free(tick_);
            tick_ = nullptr;
        }
        pa_threaded_mainloop_stop(mainloop_);
        pa_threaded_mainloop_free(mainloop_);
    }
    // The notifier goes before the descriptor it watches is closed.
    wakeNotifier_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ServerConnection::attach(Stream& stream) {
    streams_.push_back(&stream);
}

void ServerConnection::detach(Stream& stream) {
    std::erase(streams_, &stream);
}

bool ServerConnection::isConnected() const {
    Lock lock(*this);
    return ready();
}

bool ServerConnection::ready() const {
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void ServerConnection::request() {
    if (!mainloop_) return;
    // With no context a new connection starts. A failed context is left for service() to take. A
    // connection still under way is left alone.
    if (!context_)
        connectContext();
    else if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        wake();  // a failed connection not yet taken by service()
}

void ServerConnection::retry() {
    Lock lock(*this);
    // context_ is checked again, because request() may have connected since the timer was started.
    if (mainloop_ && !context_) connectContext();
}

void ServerConnection::service() {
    if (wakeFd_ >= 0) {
        std::uint64_t count = 0;
        // Reading sets the counter back to zero. A failed read, such as EAGAIN on an empty
        // counter, is ignored.
        if (::read(wakeFd_, &count, sizeof count) < 0) count = 0;
    }
    bool lost = false;
    {
        Lock lock(*this);
        if (priorityError_ != 0) {
            pending_.add(QStringLiteral("priority"),
                         QStringLiteral("sound server thread keeps ordinary scheduling: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(priorityError_))));
            priorityError_ = 0;
        }
        // The flag is always cleared, but it only acts when a context exists and is no longer
        // good.
        if (std::exchange(failedFlag_, false) && context_ &&
            !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            const QString why = QString::fromUtf8(pa_strerror(contextError_));
            // The wording depends on whether this context ever reached ready: a lost server or one
            // never found.
            if (contextWasReady_)
                pending_.add(QStringLiteral("server"),
                             QStringLiteral("lost the sound server (%1); reconnecting").arg(why));
            else
                pending_.add(QStringLiteral("server"),
                             QStringLiteral("no sound server (%1); sound comes back once one is "
                                            "reachable")
                                 .arg(why));
            serverDown_ = true;
            notes_.forget(QStringLiteral("server back"));
            // The streams are told while the old context still exists. The context is then
            // disconnected and released, and the null context_ lets retry() connect again.
            for (Stream* stream : streams_) stream->connectionLost();
            dropContext();
            lost = true;
        }
        if (std::exchange(connectedFlag_, false) && ready()) {
            // A successful connection resets the retry delay to the first step.
            retryMs_ = kFirstRetryMs;
            if (serverDown_) {
                serverDown_ = false;
                notes_.forget(QStringLiteral("server"));
                pending_.add(QStringLiteral("server back"),
                             QStringLiteral("sound server reachable again"));
            }
        }
        // This is read after any drop above, so a connection lost in this call reaches every
        // stream as false.
        const bool connected = ready();
        for (Stream* stream : streams_) stream->takeEvents(connected);
    }
    // Notes are said with the lock released, so console output never holds up the mainloop thread.
    pending_.sayOn(notes_, lcServer());
    if (lost && !retryTimer_.isActive()) {
        // The delays go 100, 200, 400, 800, 1600 and 3200 ms, then stay at 3200. A timer already
        // running is not restarted by a second loss.
        retryTimer_.start(retryMs_);
        retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
    }
    for (Stream* stream : streams_) stream->deliverEvents();
}

void ServerConnection::wake() {
    if (wakeFd_ < 0) {
        // No descriptor means no mainloop thread either: this is the UI thread.
        QMetaObject::invokeMethod(this, &ServerConnection::service, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is already non-zero: the UI thread is woken all the same.
    }
}

void ServerConnection::connectContext() {
    pa_proplist* props = pa_proplist_new();
    // NOAUTOSPAWN keeps libpulse from starting a server. Failure comes either at once below or
    // later through the state callback.
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "soundboard");
    context_ = pa_context_new_with_proplist(api_, "soundboard", props);
    pa_proplist_free(props);
    contextWasReady_ = false;
    if (!context_) {
        contextError_ = PA_ERR_INTERNAL;
        failedFlag_ = true;
        wake();
        return;
    }
    pa_context_set_state_callback(context_, &ServerConnection::onContextState, this);
    // A connect that is refused at once is flagged like a later failure, so service() handles both
    // the same way.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        contextError_ = pa_context_errno(context_);
        failedFlag_ = true;
        wake();
    }
}

void ServerConnection::dropContext() {
    if (!context_) return;
    // The callback is cleared before the disconnect, so the TERMINATED state it causes is not
    // flagged as a failure.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    contextWasReady_ = false;
}

void ServerConnection::armTick(pa_time_event* event) {
    if (!event) return;
    // Without a context there is no monotonic time event to ask for; a clock step only moves
    // one tick.
    timeval when{};
    pa_gettimeofday(&when);
    // The next tick is set kTickMs (200 ms) from now, by the wall clock.
    pa_timeval_add(&when, static_cast<pa_usec_t>(kTickMs) * PA_USEC_PER_MSEC);
    api_->time_restart(event, &when);
}

// The mainloop thread with the lock held.
void ServerConnection::onTick(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self) {
    auto* c = static_cast<ServerConnection*>(self);
    // A relaxed add is enough, since readers only look for the count to move.
    c->ticks_.fetch_add(1, std::memory_order_relaxed);
    c->armTick(event);
}

void ServerConnection::raisePriority() {
    priorityAsked_ = true;
    // Just above the lowest real-time level: ahead of every ordinary thread, behind the
    // server's own (which uses 5).
    sched_param param{};
    // The level is the minimum plus 2, unless that passes the maximum.
    param.sched_priority =
        std::min(sched_get_priority_min(SCHED_RR) + 2, sched_get_priority_max(SCHED_RR));
    // pthread_setschedparam returns the error number itself rather than setting errno. It is kept
    // here for service() to report.
    priorityError_ = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    if (priorityError_ != 0) wake();
}

// The mainloop thread with the lock held, or a UI-thread call that caused it.
void ServerConnection::onContextState(pa_context* context, void* self) {
    auto* c = static_cast<ServerConnection*>(self);
    // The raise is tried once, from the first state callback that runs on the mainloop thread. A
    // callback caused by a UI-thread call does not count, since the priority belongs to the
    // calling thread.
    if (!c->priorityAsked_ && pa_threaded_mainloop_in_thread(c->mainloop_)) c->raisePriority();
    // State changes of a context that has already been replaced or dropped are ignored.
    if (context != c->context_) return;
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            c->contextWasReady_ = true;
            c->connectedFlag_ = true;
            c->wake();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            c->contextError_ = pa_context_errno(context);
            c->failedFlag_ = true;
            c->wake();
            break;
        // Connecting and authorizing states need no action.
        default:
            break;
    }
}
