/*
 * Tracks which switches are held, keyed by the code that holds them, in holdByCode_ under mutex_.
 * Each public call reads the clock through now() before it takes the lock and passes that one
 * instant down to holds and heldAt. A release does not remove its entry while a debounce runs: it
 * stamps releasedAt, and holds still counts the entry as held until the debounce has passed. press
 * purges expired entries, and replace swaps in a whole new map.
 */
#include "held_switches.h"

#include <algorithm>
#include <utility>

#include "switch_map.h"

namespace {

bool isSwitch(int number) {
    return number >= SwitchMap::kFirstSwitch && number <= SwitchMap::kLastSwitch;
}

}  // namespace

HeldSwitches::HeldSwitches(std::chrono::milliseconds debounce, Clock now)
    : debounce_(std::max(debounce, std::chrono::milliseconds{0})), now_(std::move(now)) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

HeldSwitches::TimePoint HeldSwitches::now() const {
    // Without a debounce no time is ever compared, so none is asked for.
    return debounce_.count() > 0 ? now_() : TimePoint{};
}

bool HeldSwitches::holds(const Hold& hold, TimePoint now) const {
    // With a 30 ms debounce and a release at t=100 ms, the hold still counts at t=129 and ends at
    // t=130.
    return !hold.releasedAt || now - *hold.releasedAt < debounce_;
}

bool HeldSwitches::heldAt(int switchNumber, TimePoint now) const {
    for (const Hold& hold : holdByCode_)
        if (hold.switchNumber == switchNumber && holds(hold, now)) return true;
    return false;
}

void HeldSwitches::forgetReleased(TimePoint now) {
    holdByCode_.removeIf([&](const auto& entry) { return !holds(entry.value(), now); });
}

bool HeldSwitches::press(int code, int switchNumber) {
    if (!isSwitch(switchNumber)) return false;
    const TimePoint at = now();
    std::lock_guard lock(mutex_);
    // Expired releases are purged first, so a stale entry cannot make a real new press look like a
    // bounce.
    forgetReleased(at);
    const bool wasHeld = heldAt(switchNumber, at);
    // Inserting overwrites this code's earlier entry and clears its releasedAt, so a press again
    // within the debounce simply continues the hold.
    holdByCode_.insert(code, Hold{switchNumber, std::nullopt});
    return !wasHeld;
}

void HeldSwitches::release(int code) {
    const TimePoint at = now();
    std::lock_guard lock(mutex_);
    const auto it = holdByCode_.find(code);
    if (it == holdByCode_.end()) return;
    // Only a released entry can fail holds(), so this erases an expired one. Otherwise the first
    // release time is kept, and a repeated release does not lengthen the debounce.
    if (debounce_.count() == 0 || !holds(*it, at))
        holdByCode_.erase(it);
    else if (!it->releasedAt)
        it->releasedAt = at;
}

void HeldSwitches::releaseAll() {
    std::lock_guard lock(mutex_);
    holdByCode_.clear();
}

QList<int> HeldSwitches::replace(const QHash<int, int>& held) {
    QHash<int, Hold> valid;
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (isSwitch(it.value())) valid.insert(it.key(), Hold{it.value(), std::nullopt});
    const TimePoint at = now();
    QList<int> wentDown;
    std::lock_guard lock(mutex_);
    // The check runs against the old map before the swap. A switch held before, even one within
    // its debounce, is therefore not reported, and a switch held by several codes is reported
    // once.
    for (const Hold& hold : std::as_const(valid))
        if (!wentDown.contains(hold.switchNumber) && !heldAt(hold.switchNumber, at))
            wentDown << hold.switchNumber;
    holdByCode_.swap(valid);
    std::sort(wentDown.begin(), wentDown.end());
    return wentDown;
}

int HeldSwitches::lowest() const {
    const TimePoint at = now();
    std::lock_guard lock(mutex_);
    // Zero serves as "none" because valid switch numbers start above it.
    int lowest = 0;
    for (const Hold& hold : holdByCode_)
        if (holds(hold, at) && (lowest == 0 || hold.switchNumber < lowest))
            lowest = hold.switchNumber;
    return lowest;
}

bool HeldSwitches::isHeld(int switchNumber) const {
    const TimePoint at = now();
    std::lock_guard lock(mutex_);
    return heldAt(switchNumber, at);
}
