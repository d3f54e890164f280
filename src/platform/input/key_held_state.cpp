/*
 * Feeds the window's key events through the map into held_, which records presses and releases by
 * key code and answers which switch is lowest held. Only a press that held_.press reports as new
 * reaches onPress_.
 */
#include "key_held_state.h"

#include <utility>

KeyHeldState::KeyHeldState(SwitchMap map) : KeyHeldState(std::move(map), Options{}) {}

KeyHeldState::KeyHeldState(SwitchMap map, Options options)
    : map_(std::move(map)),
      onPress_(std::move(options.onPress)),
      held_(options.debounce, std::move(options.now)) {}

bool KeyHeldState::keyPressed(int key, bool autoRepeat) {
    const int number = map_.switchFor(key);
    // Autorepeat events and unmapped keys never reach held_, yet a mapped key still returns true
    // so the window keeps the event.
    if (number != 0 && !autoRepeat && held_.press(key, number) && onPress_) onPress_(number);
    return number != 0;
}

bool KeyHeldState::keyReleased(int key, bool autoRepeat) {
    const int number = map_.switchFor(key);
    if (number != 0 && !autoRepeat) held_.release(key);
    return number != 0;
}

void KeyHeldState::focusLost() {
    held_.releaseAll();
}

QString KeyHeldState::name() const {
    return QStringLiteral("Keys of the window");
}
