#include "held_switches.h"

#include "switch_map.h"

namespace {

bool isSwitch(int number) {
    return number >= SwitchMap::kFirstSwitch && number <= SwitchMap::kLastSwitch;
}

}  // namespace

void HeldSwitches::press(int code, int switchNumber) {
    if (!isSwitch(switchNumber)) return;
    std::lock_guard lock(mutex_);
    switchByCode_.insert(code, switchNumber);
}

void HeldSwitches::release(int code) {
    std::lock_guard lock(mutex_);
    switchByCode_.remove(code);
}

void HeldSwitches::releaseAll() {
    std::lock_guard lock(mutex_);
    switchByCode_.clear();
}

void HeldSwitches::replace(const QHash<int, int>& held) {
    QHash<int, int> valid;
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (isSwitch(it.value())) valid.insert(it.key(), it.value());
    std::lock_guard lock(mutex_);
    switchByCode_.swap(valid);
}

int HeldSwitches::lowest() const {
    std::lock_guard lock(mutex_);
    int lowest = 0;
    for (const int number : switchByCode_)
        if (lowest == 0 || number < lowest) lowest = number;
    return lowest;
}

bool HeldSwitches::isHeld(int switchNumber) const {
    std::lock_guard lock(mutex_);
    for (const int number : switchByCode_)
        if (number == switchNumber) return true;
    return false;
}
