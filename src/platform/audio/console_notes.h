#pragma once

#include <QSet>
#include <QString>

#include "stream_taps.h"

// What the sound components say on the console, each cause once: a looping board may start the
// same broken file many times a second, and every attempt on a dead server fails alike. Used on
// the UI thread only.
class ConsoleNotes {
public:
    // Says `text` unless `key` was said since it was last forgotten; whether it was said now.
    bool say(const QString& key, const QString& text) {
        if (said_.contains(key)) return false;
        if (said_.size() >= kMaxKeys) said_.clear();  // bounded, whatever the board plays
        said_.insert(key);
        qCInfo(lcAudio).noquote() << text;
        return true;
    }
    // The cause of `key` has cleared; when it comes back it is said again.
    void forget(const QString& key) { said_.remove(key); }

private:
    static constexpr qsizetype kMaxKeys = 256;
    QSet<QString> said_;
};
