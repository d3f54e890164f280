/*
 * Keeps a QFileSystemWatcher on the library root and its direct subfolders, or, while the root is
 * missing, on the nearest existing folder above it, and turns its directory events into a
 * throttled changed(). Every event runs rewatch, which rebuilds the wanted set from the disk,
 * diffs it against what is watched and reports whether the root exists. raise and intervalElapsed
 * share interval_ and pending_. The first change emits at once and starts the single-shot timer,
 * changes during the timer only set pending_, and the timeout emits once more and restarts the
 * timer.
 */
#include "library_watcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "folder_listing.h"

namespace {

QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

bool isFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

// The nearest folder at or above `path` that exists, or empty when not even the top does.
QString nearestExisting(const QString& path) {
    QString at = path;
    while (!at.isEmpty() && !isFolder(at)) {
        const qsizetype cut = at.lastIndexOf(QLatin1Char('/'));
        // A relative name with no separator falls back to the working folder: a missing "lib"
        // yields ".".
        if (cut < 0) return isFolder(QStringLiteral(".")) ? QStringLiteral(".") : QString();
        // A cut at index 0 means a path such as "/x", whose parent is "/".
        at = cut == 0 ? QStringLiteral("/") : at.left(cut);
    }
    return at;
}

}  // namespace

LibraryWatcher::LibraryWatcher(QObject* parent) : QObject(parent) {
    interval_.setSingleShot(true);
    interval_.setInterval(kIntervalMs);
    connect(&interval_, &QTimer::timeout, this, &LibraryWatcher::intervalElapsed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &LibraryWatcher::folderChanged);
}

void LibraryWatcher::setRoot(const QString& root) {
    root_ = root;
    rootFolder_ = root.isEmpty() ? QString() : withoutTrailingSeparator(root);
    rootExists_ = rewatch();
}

QStringList LibraryWatcher::watchedFolders() const {
    return watcher_.directories();
}

void LibraryWatcher::intervalElapsed() {
    interval_.stop();
    if (!pending_) return;
    pending_ = false;
    emit changed();
    interval_.start();
}

void LibraryWatcher::folderChanged(const QString& path) {
    const bool existed = rootExists_;
    // Any event may mean the root came or went or a category folder was added, so the watch set is
    // rebuilt first.
    rootExists_ = rewatch();
    // Above a missing root only its arrival matters; in the library, every change does.
    const bool inLibrary = path == rootFolder_ || path.startsWith(rootFolder_ + QLatin1Char('/'));
    if (existed != rootExists_ || (inLibrary && rootExists_)) raise();
}

bool LibraryWatcher::rewatch() {
    QSet<QString> wanted;
    bool exists = false;
    if (!rootFolder_.isEmpty()) {
        // A folder made between looking and watching would go unseen; looking again once the
        // watch is in place catches it.
        QString above;
        // The loop ends when the root exists or when the nearest folder stops moving. For a root
        // of /a/b/c, with only /a existing, /a is watched and checked again; if /a/b appeared
        // meanwhile, it becomes the nearest and is watched as well.
        for (;;) {
            exists = isFolder(rootFolder_);
            if (exists) break;
            const QString nearest = nearestExisting(rootFolder_);
            if (nearest.isEmpty() || nearest == above) break;
            above = nearest;
            // The watch is added at once rather than in the diff below, so that nothing made after
            // this point goes unseen; ancestors passed on the way are dropped by the diff, since
            // only the last one is wanted.
            if (!watcher_.directories().contains(nearest)) watcher_.addPath(nearest);
        }
        if (exists) {
            wanted.insert(rootFolder_);
            if (!watcher_.directories().contains(rootFolder_)) watcher_.addPath(rootFolder_);
            // When listing fails, only the root itself stays watched.
            if (const auto listing = listFolder(rootFolder_)) {
                for (const QString& name : listing->subfolders)
                    wanted.insert(rootFolder_ + QLatin1Char('/') + name);
            }
        } else if (!above.isEmpty()) {
            wanted.insert(above);
        }
    }
    const QStringList watched = watcher_.directories();
    QStringList gone;
    for (const QString& folder : watched)
        if (!wanted.contains(folder)) gone.append(folder);
    if (!gone.isEmpty()) watcher_.removePaths(gone);
    QStringList added;
    for (const QString& folder : wanted)
        if (!watched.contains(folder) && folder != rootFolder_) added.append(folder);
    if (!added.isEmpty()) watcher_.addPaths(added);
    return exists;
}

void LibraryWatcher::raise() {
    if (interval_.isActive()) {
        pending_ = true;
        return;
    }
    emit changed();
    interval_.start();
}
