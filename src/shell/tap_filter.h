#pragma once

#include <QHash>
#include <chrono>
#include <functional>

class QObject;

// Taps on the board's press buttons (the categories, the Mystery button, the Stops) with a
// touch screen's doubles taken out: some screens deliver one tap twice, a few milliseconds
// apart, and each copy would cut the sound it just started. A tap on a button within the
// debounce of the previous tap on that same button is the same press; a tap on another button,
// or one by hand more than the debounce after the last, is a press of its own. It judges by
// time alone, since a doubled tap may reach the window as touch or as mouse events.
class TapFilter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Without a debounce: every tap is a press.
    TapFilter() = default;
    // `now` is steady_clock::now when empty; a debounce of zero or less lets every tap through.
    TapFilter(std::chrono::milliseconds debounce, Clock now);

    // A tap on `button` now: true when it is a press to act on. A tap taken as a double still
    // counts as the last tap, so a burst of copies is one press however long it runs.
    bool tapped(const QObject* button);

    std::chrono::milliseconds debounce() const { return debounce_; }

private:
    std::chrono::milliseconds debounce_{0};
    Clock now_;
    QHash<const QObject*, std::chrono::steady_clock::time_point> lastTap_;
};
