#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Watches a sound library on disk so that the captions can follow a drive mounted late, a share
// that comes back or a curator copying in a category: the root folder and the category folders
// inside it, or, while the root is missing, the nearest folder above it that exists. Raises
// changed() when the root appears or goes, or anything in it or a category changes; at most once
// per interval: the first change at once, later ones gathered into one at the interval's end.
class LibraryWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;

    explicit LibraryWatcher(QObject* parent = nullptr);

    // Watches the library at `root` (the root box's text: a folder path, normally ending in the
    // separator); empty watches nothing. Raises nothing by itself.
    void setRoot(const QString& root);
    QString root() const { return root_; }
    // The folders watched now, without trailing separators.
    QStringList watchedFolders() const;

    // The interval after a change; a test fires it with intervalElapsed().
    const QTimer& intervalTimer() const { return interval_; }
    void intervalElapsed();

signals:
    void changed();

private:
    void folderChanged(const QString& path);
    // Watches what there is to watch now; whether the root exists.
    bool rewatch();
    void raise();

    QString root_;
    QString rootFolder_;  // root_ without its trailing separator
    bool rootExists_ = false;
    QFileSystemWatcher watcher_;
    QTimer interval_;
    bool pending_ = false;  // a change came during the interval
};
