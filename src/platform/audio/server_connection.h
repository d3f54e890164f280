#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "console_notes.h"

struct pa_context;
struct pa_mainloop_api;
struct pa_threaded_mainloop;
struct pa_time_event;
struct timeval;

// The connection to the sound server: a libpulse threaded mainloop, started with the connection,
// runs the server's callbacks on a thread of its own (at real-time priority where allowed), so
// a slow paint or a folder scan on the UI thread never starves the server. It connects at once,
// and again after a failure, waiting longer each time; it knows no stream, and tells the streams
// on it through Stream.
//
// The rules every stream on it keeps:
// - Public functions are called on the UI thread and hold the mainloop lock only for the moment
//   they change the streams.
// - The callbacks on the mainloop thread move samples, update the feeds and connectors, set
//   flags and wake the UI thread through wake(); they allocate nothing of their own, never log
//   and never take a lock of the UI's, nor touch the disk: files are read ahead on a reader
//   thread of their own.
// - Everything that builds or tears down (contexts, streams, readers) and everything said on
//   the console happens on the UI thread, in the calls and in service().
class ServerConnection : public QObject {
    Q_OBJECT
public:
    // Reconnection attempts, starting at the first and doubling up to the last.
    static constexpr int kFirstRetryMs = 100;
    static constexpr int kLastRetryMs = 3200;
    // How often the mainloop thread advances its tick count, server or none. Often enough for a
    // service watchdog of one second, whose heartbeat waits for the count to move.
    static constexpr int kTickMs = 200;

    // A stream on the connection. Each call comes from service() on the UI thread.
    class Stream {
    public:
        virtual ~Stream() = default;
        // Lock held: the connection failed or was lost; whatever the stream had on the server
        // is gone.
        virtual void connectionLost() = 0;
        // Lock held: takes what the mainloop thread flagged; while `connected`, opens a stream
        // that waits for the server.
        virtual void takeEvents(bool connected) = 0;
        // Lock released: says and signals what takeEvents gathered.
        virtual void deliverEvents() = 0;
    };

    // Holds the mainloop lock for its scope; does nothing when no mainloop runs.
    class Lock {
    public:
        explicit Lock(const ServerConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
    };

    explicit ServerConnection(ConsoleNotes& notes, QObject* parent = nullptr);
    // Every attached stream must be gone: it stops the mainloop thread.
    ~ServerConnection() override;
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // UI thread.
    void attach(Stream& stream);
    void detach(Stream& stream);
    bool isConnected() const;
    // Any thread: how many times the mainloop thread has ticked since it started. It ticks
    // every kTickMs whether or not a server is reachable, so a count that stops moving means
    // the thread itself no longer runs; it stays 0 when no mainloop thread could start.
    std::uint64_t ticks() const { return ticks_.load(std::memory_order_relaxed); }
    // Takes what the mainloop thread has flagged: a connection made or lost, and each stream's.
    void service();

    // Lock held.
    // Whether the mainloop thread runs; without it no stream can open.
    bool running() const { return mainloop_ != nullptr; }
    pa_mainloop_api* api() const { return api_; }
    pa_context* context() const { return context_; }
    bool ready() const;
    // A stream wants the server: connects when no connection is under way, and makes sure a
    // failed one is taken by service().
    void request();
    // Any thread: runs service() on the UI thread soon.
    void wake();

private:
    static void onContextState(pa_context* context, void* self);
    static void onTick(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);
    void armTick(pa_time_event* event);

    void connectContext();
    void dropContext();
    void raisePriority();
    void retry();

    ConsoleNotes& notes_;
    PendingNotes pending_;
    std::vector<Stream*> streams_;

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* tick_ = nullptr;
    std::atomic<std::uint64_t> ticks_{0};
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wakeNotifier_;
    QTimer retryTimer_;
    int retryMs_ = kFirstRetryMs;

    // The mainloop lock guards these.
    bool connectedFlag_ = false;    // the context reached the server; not yet taken
    bool failedFlag_ = false;       // the context failed; not yet taken
    bool contextWasReady_ = false;  // the current context reached the server
    bool priorityAsked_ = false;
    int priorityError_ = 0;
    int contextError_ = 0;

    bool serverDown_ = false;  // UI thread: a failure was said and no connection made since
};
