#pragma once

#include <QHash>
#include <mutex>

// The switches held on one trigger source, each by the key or button code that holds it, so
// two keys mapped to one switch keep it held until both are up. Written by the source (the UI
// thread for the window's keys, a reader's own thread for a device) and read by the poll on
// the UI thread: every call takes the lock.
class HeldSwitches {
public:
    // `code` holds `switchNumber` from now on; a switch number outside 1-16 holds nothing.
    void press(int code, int switchNumber);
    void release(int code);
    void releaseAll();
    // Exactly these codes (code to switch number) are held from now on, in one step.
    void replace(const QHash<int, int>& held);

    // The lowest switch number held, 0 when none is: a port byte shows one switch too.
    int lowest() const;
    bool isHeld(int switchNumber) const;

private:
    mutable std::mutex mutex_;
    QHash<int, int> switchByCode_;
};
