#pragma once

#include <QHash>
#include <QList>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

// The switches held on one trigger source, each by the key or button code that holds it, so
// two keys mapped to one switch keep it held until both are up. Written by the source (the UI
// thread for the window's keys, a reader's own thread for a device) and read by the poll on
// the UI thread: every call takes the lock.
//
// With a debounce, a code released and pressed again within it stays held throughout, so a
// bouncing contact or a doubled tap is one press: a press holds its switch at once, a release
// lets go only once the debounce has passed without a new press. Nothing runs when it passes;
// whoever reads next finds the switch let go.
class HeldSwitches {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The debounce of a station whose settings name none: longer than the bounce of an arcade
    // button, shorter than two presses by hand.
    static constexpr std::chrono::milliseconds kDefaultDebounce{30};

    // Without a debounce: a release lets go at once.
    HeldSwitches() = default;
    // `now` is steady_clock::now when empty.
    HeldSwitches(std::chrono::milliseconds debounce, Clock now);

    // `code` holds `switchNumber` from now on; a switch number outside 1-16 holds nothing.
    // True when the switch went down: it was not held before, not even by a release still
    // within the debounce.
    bool press(int code, int switchNumber);
    void release(int code);
    // Lets go of everything at once, the debounce aside: the source is gone or blind.
    void releaseAll();
    // Exactly these codes (code to switch number) are held from now on, in one step; answers
    // the switches that went down, lowest first.
    QList<int> replace(const QHash<int, int>& held);

    // The lowest switch number held, 0 when none is: a port byte shows one switch too.
    int lowest() const;
    bool isHeld(int switchNumber) const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Hold {
        int switchNumber = 0;
        std::optional<TimePoint> releasedAt;
    };

    TimePoint now() const;
    bool holds(const Hold& hold, TimePoint now) const;
    bool heldAt(int switchNumber, TimePoint now) const;
    void forgetReleased(TimePoint now);

    std::chrono::milliseconds debounce_{0};
    Clock now_;
    mutable std::mutex mutex_;
    QHash<int, Hold> holdByCode_;
};
