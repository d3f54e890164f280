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
// A device that is missing, unplugged or unreadable holds nothing, says why in problem() and
// in one console line per change of reason, and is opened again after the retry interval, so
// a box plugged back in works without a restart. The device is grabbed when it allows it, so
// that a keyboard-like box types into no other program.
//
// Anything that delivers the kernel's `struct input_event` records can stand in for a device:
// a FIFO at the path (reopened like a device), or an already-open pipe or socket descriptor.
class InputDeviceReader final : public SwitchSource {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kRetryInterval{3000};

    struct Options {
        SwitchMap map = SwitchMap::defaultDeviceCodes();
        // Exclusive access (EVIOCGRAB) while open; a device grabbed by another program is
        // treated as unreadable.
        bool grab = true;
        std::chrono::milliseconds retryInterval = kRetryInterval;
        Clock now;  // steady_clock::now when empty
        // Without a thread of its own, whoever owns the reader calls step().
        bool ownThread = true;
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
    // closed and a retry is due, then takes every record waiting. Never waits. Only for a
    // reader without a thread of its own.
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

    void run();
    bool retryDue() const;
    int millisecondsUntilRetry() const;
    void open();
    void readAvailable();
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
