#pragma once

#include <QString>
#include <cstdint>

// The nine fields that coordinate the window's handlers. Owned by the main window for the
// whole run; every handler reads and writes them directly on the UI thread.
struct StateFlags {
    std::int32_t lastFrames = 0;
    bool overflowLit = false;
    bool userStopped = false;
    bool busy = false;
    bool liveTimed = false;
    bool mysteryActive = false;
    QString categoryName;
    QString soundFileName;
    std::int32_t sampleRate = 22050;
};
