#pragma once

#include <QString>

// A trigger source (the parallel port, the window's keys, an input device), asked by the port
// poll at each tick which switch it holds.
class SwitchSource {
public:
    virtual ~SwitchSource() = default;
    // Reads the switches anew, once per tick, before the questions below. A source told of
    // every change as it happens (keys, a device read on its own thread) has nothing to read.
    virtual void poll() {}
    // False when the last poll could not read the source at all: it then has no value, not even
    // "none held". An absent device still has one: it holds nothing.
    virtual bool hasValue() const { return true; }
    // The lowest switch number held (1-16), 0 when none is or the source is absent. The port
    // gives the value its lines form, which may exceed 16.
    virtual int lowestHeld() const = 0;
    // What the source is, for the line that names the sources in use.
    virtual QString name() const = 0;
    // One line saying why the source holds nothing (missing, unplugged, unreadable); empty
    // while it works.
    virtual QString problem() const = 0;
};
