#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

#include "held_switches.h"
#include "switch_map.h"

// The trigger keys and input devices of a station, from the groups of its settings file:
//
//   [keys]      ; keys of the board's window, by Qt key name, each = a switch number 1-16
//   1=1         ; when the group is there it is the whole map; without it the default
//   Q=11        ; map holds: 1-9 and 0 for switches 1-10, Q W E R 11-14, M 15, L 16
//   F1=1
//
//   [input]     ; input devices read whether or not the window has the focus
//   device=/dev/input/by-id/usb-Vendor_Box-event-joystick   ; several: comma-separated
//   grab=true   ; the default: the box's presses reach no other program
//
//   [buttons]   ; the devices' buttons and keys, by kernel name or number, each = a switch
//   BTN_TRIGGER=1   ; when the group is there it is the whole map; without it joystick
//   BTN_THUMB=2     ; and gamepad buttons 1-16 are switches 1-16, and the keys KEY_1..KEY_0,
//   KEY_A=3         ; KEY_Q KEY_W KEY_E KEY_R KEY_M KEY_L as in the keys' default map
//   0x12f=16
//
// The station's settings reader opens the file; this room only knows what its names mean.
struct InputSettings {
    SwitchMap keys = SwitchMap::defaultKeys();
    SwitchMap buttons = SwitchMap::defaultDeviceCodes();
    QStringList devices;
    bool grab = true;
    // A switch let go and pressed again within this, on a key or a device, is one press.
    std::chrono::milliseconds debounce = HeldSwitches::kDefaultDebounce;
};

// One entry of [keys] (a Qt key name) or [buttons] (a kernel name or number): maps the switch
// numbered `value` into `map`. Answers why the entry is skipped (an unknown name, no switch
// number from 1 to 16), or empty text when it is mapped; a skipped entry leaves `map` as it was.
QString mapKeyEntry(SwitchMap& map, const QString& name, const QString& value);
QString mapButtonEntry(SwitchMap& map, const QString& name, const QString& value);
