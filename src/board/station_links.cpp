/*
 * Relays the owned watcher's change signal as changed() and passes each new root to it.
 */
#include "board/station_links.h"

WatchedLibrary::WatchedLibrary(QObject* parent) : LibraryChanges(parent) {
    connect(&watcher_, &LibraryWatcher::changed, this, &LibraryChanges::changed);
}

void WatchedLibrary::watch(const QString& root) {
    watcher_.setRoot(root);
}
