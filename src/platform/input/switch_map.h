#pragma once

#include <QHash>
#include <QString>
#include <optional>

// Which switch number (1 to 16, as the buttons on the parallel port count them) a key or
// button stands for. One map holds one kind of code: the window's keys as `Qt::Key` values, or
// an input device's key and button codes as the kernel numbers them. A code that is not in the
// map stands for no switch.
class SwitchMap {
public:
    static constexpr int kFirstSwitch = 1;
    static constexpr int kLastSwitch = 16;

    // `1`-`9` and `0` for switches 1-10, `Q` `W` `E` `R` for 11-14, `M` for 15, `L` for 16.
    static SwitchMap defaultKeys();
    // The same keys on a keyboard-like box, and buttons 1 to 16 of a joystick-like or a
    // gamepad-like box for switches 1 to 16 (the order in which the kernel numbers the buttons
    // of such a box).
    static SwitchMap defaultDeviceCodes();

    // A `Qt::Key` from its name: "Q", "1", "F1", "Space" or "Key_Q", in any case.
    static std::optional<int> keyCode(const QString& name);
    // An input key or button code: its name in the kernel's input headers ("KEY_A",
    // "BTN_TRIGGER", in any case) or its number ("288", "0x120").
    static std::optional<int> deviceCode(const QString& name);

    // Maps `code` to `switchNumber`; false, and nothing changed, for a number outside 1-16.
    bool set(int code, int switchNumber);
    // The switch number for `code`, 0 when it stands for none.
    int switchFor(int code) const { return switches_.value(code, 0); }
    bool isEmpty() const { return switches_.isEmpty(); }
    int size() const { return static_cast<int>(switches_.size()); }

    friend bool operator==(const SwitchMap& a, const SwitchMap& b) {
        return a.switches_ == b.switches_;
    }

private:
    QHash<int, int> switches_;
};
