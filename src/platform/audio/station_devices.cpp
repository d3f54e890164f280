/*
 * Tracks whether the configured output and input device names exist on the sound server, and which
 * devices are the server's defaults. Once connected, it subscribes to sink, source and server
 * events. Mainloop callbacks then update the Device fields and the default-name arrays, set
 * changed_ and wake the connection. takeEvents() on the UI thread copies that state into UI
 * fields, queues notes when presence flips and rebuilds the route text, which deliverEvents() then
 * says and emits. Each question stays held as an operation, so a newer one cancels the older, and
 * all are cancelled on loss or destruction.
 */
#include "station_devices.h"

#include <pulse/pulseaudio.h>

#include <cstring>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcDevices, "soundboard.audio.devices")

template <std::size_t N>
void copyName(std::array<char, N>& to, const char* from) {
    // At most N-1 characters are copied and the last byte is always zeroed. A longer name is cut
    // short and a null name becomes empty.
    std::strncpy(to.data(), from ? from : "", N - 1);
    to[N - 1] = '\0';
}

// A newer question makes an earlier one's answer stale, and no answer may come once the
// asker is gone: every question dropped is cancelled.
void release(pa_operation*& op) {
    if (!op) return;
    // Only a running operation is cancelled. Nulling op makes a second release do nothing.
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
    pa_operation_unref(op);
    op = nullptr;
}
}  // namespace

// The mainloop thread with the lock held, or a UI-thread call that caused them.
struct StationDevices::Callbacks {
    static void onEvent(pa_context* context, pa_subscription_event_type_t event, std::uint32_t,
                        void* self) {
        auto* d = static_cast<StationDevices*>(self);
        // Events from a context that has been replaced are ignored.
        if (context != d->server_.context()) return;
        const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const bool change =
            (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE;
        // A device coming or going is all that matters of it; the server's own change event
        // carries a new default.
        if (facility == PA_SUBSCRIPTION_EVENT_SINK && !change)
            d->querySink();
        else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && !change)
            d->querySource();
        else if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
            d->queryServer();
    }
    static void onSink(pa_context* context, const pa_sink_info* info, int eol, void* self) {
        auto* d = static_cast<StationDevices*>(self);
        if (context != d->server_.context()) return;
        // An info marks the device present. The closing call with no info and a positive eol
        // follows a found answer and is ignored. A negative eol, which is an error answer, marks
        // it absent.
        if (info)
            d->answer(d->sink_, true);
        else if (eol < 0)
            d->answer(d->sink_, false);
    }
    static void onSource(pa_context* context, const pa_source_info* info, int eol, void* self) {
        auto* d = static_cast<StationDevices*>(self);
        if (context != d->server_.context()) return;
        if (info)
            d->answer(d->source_, true);
        else if (eol < 0)
            d->answer(d->source_, false);
    }
    static void onServer(pa_context* context, const pa_server_info* info, void* self) {
        auto* d = static_cast<StationDevices*>(self);
        // A failed answer (null info) leaves the known defaults as they are.
        if (context != d->server_.context() || !info) return;
        copyName(d->defaultSink_, info->default_sink_name);
        copyName(d->defaultSource_, info->default_source_name);
        // changed_ is set even when the names are unchanged. takeEvents() then only emits if the
        // text actually differs.
        d->changed_ = true;
        d->server_.wake();
    }
};

StationDevices::StationDevices(ServerConnection& server, const QString& sink, const QString& source,
                               ConsoleNotes& notes, QObject* parent)
    : QObject(parent), server_(server), notes_(notes) {
    sink_.name = sink.toUtf8();
    source_.name = source.toUtf8();
    // Before any answer, known is false, so a named device reads as waiting for the server.
    text_ = describe("output", sink_.name, {}, false, false) + QStringLiteral("; ") +
            describe("input", source_.name, {}, false, false);
    server_.attach(*this);
}

StationDevices::~StationDevices() {
    // detach() comes first so service() stops calling in. Under the lock, the subscribe callback
    // and pending queries are then removed, so no answer reaches a destroyed object.
    server_.detach(*this);
    ServerConnection::Lock lock(server_);
    if (subscribed_ && server_.context())
        pa_context_set_subscribe_callback(server_.context(), nullptr, nullptr);
    dropQueries();
}

// ---- UI thread, lock held

void StationDevices::connectionLost() {
    // Everything learned from the old connection is reset. The next connected takeEvents()
    // subscribes and asks again.
    dropQueries();
    subscribed_ = false;
    sink_.known = sink_.present = false;
    source_.known = source_.present = false;
    defaultSink_[0] = defaultSource_[0] = '\0';
    changed_ = true;
}

void StationDevices::takeEvents(bool connected) {
    if (connected && !subscribed_) {
        pa_context* context = server_.context();
        // The subscription is set up once per connection. Its operation is released at once
        // because its result is not needed.
        pa_context_set_subscribe_callback(context, &Callbacks::onEvent, this);
        const auto mask = static_cast<pa_subscription_mask_t>(
            PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(op);
        subscribed_ = true;
        // Subscribing only reports later changes, so the current state is asked for explicitly.
        querySink();
        querySource();
        queryServer();
    }
    // The snapshot is rebuilt only when a callback flagged something or the connection state
    // changed.
    if (!std::exchange(changed_, false) && connected == connected_) return;
    // The previous UI copies are kept so noteChange() can tell a flip from a repeat.
    const bool wasSinkPresent = sinkPresent_, wasSinkKnown = sinkKnown_;
    const bool wasSourcePresent = sourcePresent_, wasSourceKnown = sourceKnown_;
    connected_ = connected;
    sinkPresent_ = sink_.present;
    sinkKnown_ = sink_.known;
    sourcePresent_ = source_.present;
    sourceKnown_ = source_.known;
    // The char arrays written by the mainloop thread are copied to QStrings here, while the lock
    // is held.
    defaultSinkName_ = QString::fromUtf8(defaultSink_.data());
    defaultSourceName_ = QString::fromUtf8(defaultSource_.data());
    noteChange("output", sink_, wasSinkPresent, wasSinkKnown);
    noteChange("input", source_, wasSourcePresent, wasSourceKnown);
    QString text;
    if (!connected_)
        text = QStringLiteral("no sound server: sound goes out once one is reachable");
    else
        text = describe("output", sink_.name, defaultSinkName_, sinkKnown_, sinkPresent_) +
               QStringLiteral("; ") +
               describe("input", source_.name, defaultSourceName_, sourceKnown_, sourcePresent_);
    if (text != text_) {
        text_ = text;
        textChanged_ = true;
    }
}

void StationDevices::deliverEvents() {
    pending_.sayOn(notes_, lcDevices());
    if (std::exchange(textChanged_, false)) emit routeChanged(text_);
}

QString StationDevices::describe(const char* what, const QByteArray& named,
                                 const QString& defaultName, bool known, bool present) {
    const QLatin1String kind(what);
    const QString name = QString::fromUtf8(named);
    // For example, an empty name gives "output: the default (X)". A name not yet answered gives
    // "output: foo once the server answers". Present gives "output: foo", and absent gives
    // "output: the default (X), as foo is not there".
    const QString fallback = defaultName.isEmpty()
                                 ? QStringLiteral("the default")
                                 : QStringLiteral("the default (%1)").arg(defaultName);
    if (name.isEmpty()) return QStringLiteral("%1: %2").arg(kind, fallback);
    if (!known) return QStringLiteral("%1: %2 once the server answers").arg(kind, name);
    if (present) return QStringLiteral("%1: %2").arg(kind, name);
    return QStringLiteral("%1: %2, as %3 is not there").arg(kind, fallback, name);
}

void StationDevices::noteChange(const char* what, const Device& device, bool wasPresent,
                                bool wasKnown) {
    // No note is made for an unnamed device or one the server has not answered about.
    if (device.name.isEmpty() || !device.known) return;
    // The first answer always gives a note; after that, a note comes only when presence flips.
    if (wasKnown && wasPresent == device.present) return;
    const QString name = QString::fromUtf8(device.name);
    const QString missingKey = QStringLiteral("%1 missing %2").arg(QLatin1String(what), name);
    const QString presentKey = QStringLiteral("%1 present %2").arg(QLatin1String(what), name);
    if (device.present) {
        // The opposite note is forgotten, so the console does not keep a stale one.
        notes_.forget(missingKey);
        pending_.add(presentKey, QStringLiteral("%1 %2 is there; the next stream opens on it")
                                     .arg(QLatin1String(what), name));
    } else {
        notes_.forget(presentKey);
        pending_.add(missingKey, QStringLiteral("%1 %2 is not there; the server's default is used "
                                                "until it appears")
                                     .arg(QLatin1String(what), name));
    }
}

// ---- Lock held (UI thread, or a callback on the mainloop thread)

void StationDevices::querySink() {
    // Nothing is asked for an unnamed device or while the context is not ready.
    if (sink_.name.isEmpty() || !server_.ready()) return;
    // The earlier question is cancelled first, so its older answer cannot overwrite the newer one.
    release(sink_.query);
    sink_.query = pa_context_get_sink_info_by_name(server_.context(), sink_.name.constData(),
                                                   &Callbacks::onSink, this);
}

void StationDevices::querySource() {
    if (source_.name.isEmpty() || !server_.ready()) return;
    release(source_.query);
    source_.query = pa_context_get_source_info_by_name(server_.context(), source_.name.constData(),
                                                       &Callbacks::onSource, this);
}

void StationDevices::queryServer() {
    if (!server_.ready()) return;
    release(serverQuery_);
    serverQuery_ = pa_context_get_server_info(server_.context(), &Callbacks::onServer, this);
}

void StationDevices::answer(Device& device, bool present) {
    // A repeat of the same answer neither sets changed_ nor wakes the UI thread.
    if (device.known && device.present == present) return;
    device.known = true;
    device.present = present;
    changed_ = true;
    server_.wake();
}

void StationDevices::refused(Device& device) {
    // The device is marked absent at once and asked about again, so a later answer can bring it
    // back.
    answer(device, false);
    if (&device == &sink_)
        querySink();
    else
        querySource();
}

void StationDevices::dropQueries() {
    release(sink_.query);
    release(source_.query);
    release(serverQuery_);
}
