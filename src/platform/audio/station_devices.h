#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "console_notes.h"
#include "server_connection.h"

struct pa_operation;

// The station's output and input: a sink and a source named as the sound server lists them
// (`pactl list short sinks`), or none to use the server's defaults. It follows the server's
// sink, source and default events, so the streams open on the named device while it exists
// and on the default while it does not, and it keeps one line saying where sound goes and why.
// A stream already playing is never moved by it. Threads and locking are those of
// ServerConnection.
class StationDevices : public QObject, private ServerConnection::Stream {
    Q_OBJECT
public:
    StationDevices(ServerConnection& server, const QString& sink, const QString& source,
                   ConsoleNotes& notes, QObject* parent = nullptr);
    ~StationDevices() override;
    StationDevices(const StationDevices&) = delete;
    StationDevices& operator=(const StationDevices&) = delete;

    // UI thread: one line for the port box's tool tip, e.g. "output: station; input: the
    // default (board_input), as mic is not there".
    QString routeText() const { return text_; }

    // Lock held. The device to open a stream on, or null for the server's default.
    const char* sinkTarget() const { return sink_.target(); }
    const char* sourceTarget() const { return source_.target(); }
    // Whether the server has said whether the named device is there (always, when none is
    // named); a stream waits for it so that the first sound goes where it should.
    bool sinkSettled() const { return sink_.settled(); }
    bool sourceSettled() const { return source_.settled(); }
    // A stream asked for the named device and the server refused it: it went away before its
    // event reached us. Taken as missing until the server says otherwise.
    void sinkRefused() { refused(sink_); }
    void sourceRefused() { refused(source_); }

signals:
    void routeChanged(const QString& text);

private:
    // One named device (or none) and what the server last said of it; the lock guards all but
    // `name`, which never changes.
    struct Device {
        QByteArray name;
        bool known = false;    // an answer about `name` has come since connecting
        bool present = false;  // the server has it
        pa_operation* query = nullptr;
        const char* target() const { return present ? name.constData() : nullptr; }
        bool settled() const { return name.isEmpty() || known; }
    };

    void connectionLost() override;
    void takeEvents(bool connected) override;
    void deliverEvents() override;

    // The server's callbacks, in the source file where libpulse's types are known.
    struct Callbacks;
    friend struct Callbacks;

    // Lock held.
    void querySink();
    void querySource();
    void queryServer();
    void answer(Device& device, bool present);
    void refused(Device& device);
    void dropQueries();

    static QString describe(const char* what, const QByteArray& named, const QString& defaultName,
                            bool known, bool present);
    void noteChange(const char* what, const Device& device, bool wasPresent, bool wasKnown);

    ServerConnection& server_;
    ConsoleNotes& notes_;
    PendingNotes pending_;
    Device sink_;
    Device source_;

    // The mainloop lock guards these.
    bool subscribed_ = false;
    bool changed_ = false;  // something the line shows has changed; not yet taken
    pa_operation* serverQuery_ = nullptr;
    std::array<char, 256> defaultSink_{};
    std::array<char, 256> defaultSource_{};

    // UI thread: what the line was last made from.
    bool connected_ = false;
    bool sinkPresent_ = false;
    bool sinkKnown_ = false;
    bool sourcePresent_ = false;
    bool sourceKnown_ = false;
    QString defaultSinkName_;
    QString defaultSourceName_;
    QString text_;
    bool textChanged_ = false;
};
