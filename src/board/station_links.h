#pragma once

#include <QObject>
#include <QString>

#include "platform/files/library_watcher.h"

// Where the station's sound goes and comes from, as one line for the port box's tool tip.
class SoundRoute : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString routeText() const = 0;

signals:
    void routeChanged(const QString& text);
};

// What happens on disk in the sound library: a drive mounted late, a category copied in, a
// folder removed. Raises changed() when the library at the root it watches changes.
class LibraryChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Watches the library at `root` (the root box's text) in place of the one before.
    virtual void watch(const QString& root) = 0;

signals:
    void changed();
};

// The library's changes as the folders on disk show them.
class WatchedLibrary : public LibraryChanges {
    Q_OBJECT
public:
    explicit WatchedLibrary(QObject* parent = nullptr);
    void watch(const QString& root) override;
    LibraryWatcher& watcher() { return watcher_; }

private:
    LibraryWatcher watcher_;
};
