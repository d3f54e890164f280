/*
 * Keeps the time of each button's last tap, keyed by the button's pointer. A tap sooner than the
 * debounce after that time is refused, and every tap records its time.
 */
#include "shell/tap_filter.h"

#include <algorithm>
#include <utility>

TapFilter::TapFilter(std::chrono::milliseconds debounce, Clock now)
    : debounce_(std::max(debounce, std::chrono::milliseconds{0})), now_(std::move(now)) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

bool TapFilter::tapped(const QObject* button) {
    if (debounce_.count() == 0) return true;
    const auto at = now_();
    const auto last = lastTap_.constFind(button);
    const bool doubled = last != lastTap_.cend() && at - *last < debounce_;
    lastTap_.insert(button, at);
    return !doubled;
}
