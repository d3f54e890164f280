#pragma once

#include <linux/input.h>

#include <QByteArray>
#include <initializer_list>

// Input-event records as the kernel delivers them from /dev/input/event*, for feeding a reader
// through a pipe or a socket instead of a device node.
inline input_event inputRecord(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

inline QByteArray inputRecords(std::initializer_list<input_event> events) {
    QByteArray bytes;
    for (const input_event& event : events)
        bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
    return bytes;
}

// One key or button report as a device sends it: the key record and its report marker.
inline QByteArray keyReport(int code, int value) {
    return inputRecords({inputRecord(EV_KEY, code, value), inputRecord(EV_SYN, SYN_REPORT, 0)});
}
