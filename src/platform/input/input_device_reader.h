#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "held_switches.h"
#include "switch_map.h"
#include "switch_source.h"

struct input_event;

// A Linux input device (/dev/input/event*, best named by its stable link under
// /dev/input/by-id/) read on a thread of its own, whether or not the board's window has the
// focus. Its key and button presses become held switches through a SwitchMap; nothing else of
// the device reaches the rest of the program.
//
// A device that is missing, unplugged or unreadable, or a path that is no input device at all
// (a FIFO, a plain file, /dev/zero), holds nothing, says why in problem() and in one console
// line per change of reason, and is opened again after the retry interval, so a box plugged
// back in works without a restart. The device is grabbed when it allows it, so that a
// keyboard-like box types into no other program.
//
// Records are taken a batch at a time, and a source that fills a whole batch is read on after
// a short pause: one that never runs dry can neither hold a core nor keep the reader from
// seeing that it is to stop. A real device never fills a batch.
//
// An already-open pipe or socket descriptor that delivers the kernel's `struct input_event`
// records can stand in for a device.
class InputDeviceReader final : public SwitchSource {
public:
    using Clock = HeldSwitches::Clock;

    static constexpr std::chrono::milliseconds kRetryInterval{3000};
    // The most records one pass of the loop takes, and the pause after a pass that took that
    // many.
    static constexpr int kBatchRecords = 1024;
    static constexpr std::chrono::milliseconds kFloodPause{10};

    struct Options {
        SwitchMap map = SwitchMap::defaultDeviceCodes();
        // Exclusive access (EVIOCGRAB) while open; a device grabbed by another program is
        // treated as unreadable.
        bool grab = true;
        std::chrono::milliseconds retryInterval = kRetryInterval;
        Clock now;  // steady_clock::now when empty
        // Without a thread of its own, whoever owns the reader calls step().
        bool ownThread = true;
        // A button let go and pressed again within this is one press (see HeldSwitches);
        // zero lets go at once.
        std::chrono::milliseconds debounce{0};
        // Called on the thread that reads (the reader's own, or the one calling step()) when a
        // record puts down a switch that was not held, so that a press can be acted on before
        // the next poll; never for a bounce or an autorepeat. It must return quickly and must
        // not destroy the reader.
        std::function<void(int switchNumber)> onPress;
    };

    InputDeviceReader(QString path, Options options);
    // Reads `fd` (taken over, closed here) until it ends; it is never reopened. `name` stands
    // for it in what the reader says.
    InputDeviceReader(int fd, QString name, Options options);
    ~InputDeviceReader() override;
    InputDeviceReader(const InputDeviceReader&) = delete;
    InputDeviceReader& operator=(const InputDeviceReader&) = delete;

    int lowestHeld() const override { return held_.lowest(); }
    bool isHeld(int switchNumber) const { return held_.isHeld(switchNumber); }
    QString name() const override { return name_; }
    QString problem() const override;

    // One pass of the reader's loop, the one its thread runs: opens the device when it is
    // closed and a retry is due, then takes the records waiting, at most kBatchRecords. Never
    // waits. Only for a reader without a thread of its own.
    void step();

    // Counts as of the end of the last pass, when the held state and problem() agree with them.
    int openAttempts() const { return openAttempts_.load(); }
    int opens() const { return opens_.load(); }
    std::uint64_t recordsRead() const { return recordsRead_.load(); }
    // Waits at most `timeout` until `done` holds, checked after every pass of the loop; so a
    // caller can tell that what it wrote has been read.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) const;

private:
    InputDeviceReader(QString path, int fd, QString name, Options options);
    static Options withClock(Options options);

    void run();
    bool retryDue() const;
    int millisecondsUntilRetry() const;
    void open();
    void readBatch();
    void handle(const input_event& event);
    void syncWithDevice();
    void lose(const QString& why);
    void setProblem(const QString& why);
    void passDone();

    const QString path_;
    const QString name_;
    Options options_;
    HeldSwitches held_;

    // Used only by the thread that steps the loop.
    int fd_ = -1;
    QByteArray partial_;
    bool dropped_ = false;
    bool batchFull_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastAttempt_;
    int attemptsSoFar_ = 0;
    int opensSoFar_ = 0;
    std::uint64_t recordsSoFar_ = 0;

    mutable std::mutex problemMutex_;
    QString problem_;

    std::atomic<int> openAttempts_{0};
    std::atomic<int> opens_{0};
    std::atomic<std::uint64_t> recordsRead_{0};
    mutable std::mutex passMutex_;
    mutable std::condition_variable passed_;

    int wake_ = -1;  // an eventfd, written once to end the thread
    std::thread thread_;
};
