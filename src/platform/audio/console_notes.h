#pragma once

#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <vector>

// What the sound components say on the console, each cause once: a looping board may start the
// same broken file many times a second, and every attempt on a dead server fails alike. Used on
// the UI thread only. The keys are shared by every category, so one part may forget a cause
// another said.
class ConsoleNotes {
public:
    // Says `text` on `category` unless `key` was said since it was last forgotten; whether it
    // was said now.
    bool say(const QLoggingCategory& category, const QString& key, const QString& text) {
        if (said_.contains(key)) return false;
        if (said_.size() >= kMaxKeys) said_.clear();  // bounded, whatever the board plays
        said_.insert(key);
        qCInfo(category).noquote() << text;
        return true;
    }
    // The cause of `key` has cleared; when it comes back it is said again.
    void forget(const QString& key) { said_.remove(key); }

private:
    static constexpr qsizetype kMaxKeys = 256;
    QSet<QString> said_;
};

// Notes gathered while the sound server's lock is held and said once it is released, so that
// the server's thread never waits on the console.
class PendingNotes {
public:
    void add(QString key, QString text) { pending_.push_back({std::move(key), std::move(text)}); }
    void sayOn(ConsoleNotes& notes, const QLoggingCategory& category) {
        for (const Note& n : pending_) notes.say(category, n.key, n.text);
        pending_.clear();
    }

private:
    struct Note {
        QString key, text;
    };
    std::vector<Note> pending_;
};
