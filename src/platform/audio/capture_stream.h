#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console_notes.h"
#include "server_connection.h"
#include "station_devices.h"
#include "stream_taps.h"

struct pa_stream;

// The record stream of the live chain: 16-bit mono from the station's input (the default while
// it is not there), converted to floats and handed to the live feed and its connector as it
// arrives. Asked for while the server is away, it opens once the server is reachable, and again
// after the server comes back; an input that goes away while capturing is replaced by the
// default.
// Threads and locking are those of ServerConnection; its lock guards all of the capture.
class CaptureStream : private ServerConnection::Stream {
public:
    // Capture is delivered in fragments of this length.
    static constexpr int kFragmentMs = 10;
    // Captured samples converted at a time.
    static constexpr std::size_t kConvertSamples = 4096;

    CaptureStream(ServerConnection& server, StationDevices& devices, RingSampleFeed& feed,
                  EngineConnector& connector, ConsoleNotes& notes);
    ~CaptureStream() override;
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    void start(int rate);
    void stop();
    // Bytes held by the sample buffers.
    std::size_t bufferBytes() const;

private:
    void connectionLost() override;
    void takeEvents(bool connected) override;
    void deliverEvents() override;

    static void onState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    // Lock held.
    void open();
    void close();
    void fail(int error);
    void read();

    ServerConnection& server_;
    StationDevices& devices_;
    RingSampleFeed& feed_;
    EngineConnector& connector_;
    ConsoleNotes& notes_;
    PendingNotes pending_;

    bool wanted_ = false;
    int rate_ = 0;
    int error_ = 0;
    bool failed_ = false;     // the stream failed; not yet taken
    bool reopen_ = false;     // the stream's input went away or was refused; not yet taken
    bool onStation_ = false;  // the stream was opened on the station's named input
    bool wasReady_ = false;   // the stream reached the server
    pa_stream* stream_ = nullptr;
    std::vector<std::int16_t> samples_;
    std::vector<float> floats_;
};
