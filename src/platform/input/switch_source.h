#pragma once

#include <QString>

// A trigger source beside the parallel port (the window's keys, an input device), asked by the
// port poll at each tick which switch it holds.
class SwitchSource {
public:
    virtual ~SwitchSource() = default;
    // The lowest switch number held (1-16), 0 when none is or the source is absent.
    virtual int lowestHeld() const = 0;
    // What the source is, for the line that names the sources in use.
    virtual QString name() const = 0;
    // One line saying why the source holds nothing (missing, unplugged, unreadable); empty
    // while it works.
    virtual QString problem() const = 0;
};
