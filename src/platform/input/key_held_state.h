#pragma once

#include <chrono>
#include <functional>

#include "held_switches.h"
#include "switch_map.h"
#include "switch_source.h"

// The switches held by keys of the board's window. The window feeds it its key presses and
// releases (never those typed into a text box) and tells it when it loses the focus, since
// a key let go in another window is never reported here.
class KeyHeldState : public SwitchSource {
public:
    struct Options {
        // A key let go and pressed again within this is one press (see HeldSwitches); zero
        // lets go at once.
        std::chrono::milliseconds debounce{0};
        HeldSwitches::Clock now;  // steady_clock::now when empty
        // Called within keyPressed, on the UI thread, when a key puts down a switch that was
        // not held, so that a press can be acted on before the next poll. Never for a bounce
        // or an autorepeat.
        std::function<void(int switchNumber)> onPress;
    };

    explicit KeyHeldState(SwitchMap map = SwitchMap::defaultKeys());
    KeyHeldState(SwitchMap map, Options options);

    // `key` is a `Qt::Key`. True when the key stands for a switch, so the window may take the
    // event as its own. Autorepeat changes nothing: the key was held already.
    bool keyPressed(int key, bool autoRepeat);
    bool keyReleased(int key, bool autoRepeat);
    void focusLost();

    int lowestHeld() const override { return held_.lowest(); }
    QString name() const override;
    QString problem() const override { return {}; }

private:
    SwitchMap map_;
    std::function<void(int switchNumber)> onPress_;
    HeldSwitches held_;
};
