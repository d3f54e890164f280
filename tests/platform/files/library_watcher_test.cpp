#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/files/library_watcher.h"

// Notifications come from the file system's events, so each step waits for the signal itself
// (an event, not a time); the once-a-second limit is driven by hand through its tick.

namespace {

// Generous: an event on a loaded machine may take a while, and waiting ends with it.
constexpr int kEventLimitMs = 10000;

// One step on disk below `base`: "+a/b" makes folders, "-a" removes a folder and what it holds,
// "*a/f" writes a file.
bool apply(const QString& base, const QString& step) {
    const QString path = base + QLatin1Char('/') + step.mid(1);
    switch (step.at(0).toLatin1()) {
        case '+':
            return QDir().mkpath(path);
        case '-':
            return QDir(path).removeRecursively();
        case '*': {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("whales\n") == 7;
        }
        default:
            return false;
    }
}

}  // namespace

class LibraryWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheLibrary_data();
    void followsTheLibrary();
    void watchesWhatThereIs_data();
    void watchesWhatThereIs();
    void aFolderAboveTheRootAloneRaisesNothing();
    void raisesAtMostOncePerInterval();
    void anEmptyRootWatchesNothing();
};

void LibraryWatcherTest::followsTheLibrary_data() {
    QTest::addColumn<QStringList>("before");  // steps before watching starts
    QTest::addColumn<QString>("root");        // below the temporary folder, as the root box has it
    QTest::addColumn<QString>("step");        // the change the watcher must raise for
    QTest::newRow("root created after start") << QStringList{} << "lib/"
                                              << "+lib";
    QTest::newRow("root on a drive mounted late, made whole") << QStringList{} << "media/usb/lib/"
                                                              << "+media/usb/lib";
    QTest::newRow("root created below an existing parent") << QStringList{"+media"} << "media/lib/"
                                                           << "+media/lib";
    QTest::newRow("a category folder added") << QStringList{"+lib/whales"} << "lib/"
                                             << "+lib/birds";
    QTest::newRow("a category folder removed") << QStringList{"+lib/whales", "+lib/birds"} << "lib/"
                                               << "-lib/whales";
    QTest::newRow("a sound copied into a category") << QStringList{"+lib/whales"} << "lib/"
                                                    << "*lib/whales/song.wav";
    QTest::newRow("the root removed") << QStringList{"+lib/whales"} << "lib/"
                                      << "-lib";
    QTest::newRow("the drive above the root removed")
        << QStringList{"+media/lib/whales"} << "media/lib/"
        << "-media";
}

void LibraryWatcherTest::followsTheLibrary() {
    QFETCH(QStringList, before);
    QFETCH(QString, root);
    QFETCH(QString, step);
    QTemporaryDir dir;
    for (const QString& s : before) QVERIFY(apply(dir.path(), s));
    LibraryWatcher watcher;
    QSignalSpy changed(&watcher, &LibraryWatcher::changed);
    watcher.setRoot(dir.filePath(root));
    QCOMPARE(changed.count(), 0);
    QVERIFY(apply(dir.path(), step));
    QVERIFY(changed.wait(kEventLimitMs));
    QVERIFY(watcher.intervalTimer().isActive());
    QCOMPARE(watcher.intervalTimer().interval(), LibraryWatcher::kIntervalMs);
}

void LibraryWatcherTest::watchesWhatThereIs_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("watched");  // below the temporary folder; "" is the folder
    QTest::newRow("the root missing: its parent") << QStringList{} << "lib/" << QStringList{""};
    QTest::newRow("the root and its parent missing: the nearest that exists")
        << QStringList{"+media"} << "media/usb/lib/" << QStringList{"media"};
    QTest::newRow("the root without categories")
        << QStringList{"+lib"} << "lib/" << QStringList{"lib"};
    QTest::newRow("the root and each category, not deeper")
        << QStringList{"+lib/whales/deep", "+lib/birds", "*lib/label.txt"} << "lib/"
        << QStringList{"lib", "lib/birds", "lib/whales"};
    QTest::newRow("a root given without its separator")
        << QStringList{"+lib/whales"} << "lib" << QStringList{"lib", "lib/whales"};
}

void LibraryWatcherTest::watchesWhatThereIs() {
    QFETCH(QStringList, before);
    QFETCH(QString, root);
    QFETCH(QStringList, watched);
    QTemporaryDir dir;
    for (const QString& s : before) QVERIFY(apply(dir.path(), s));
    LibraryWatcher watcher;
    watcher.setRoot(dir.filePath(root));
    QStringList expected;
    for (const QString& w : watched) expected << (w.isEmpty() ? dir.path() : dir.filePath(w));
    QStringList actual = watcher.watchedFolders();
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);
}

void LibraryWatcherTest::aFolderAboveTheRootAloneRaisesNothing() {
    QTemporaryDir dir;
    LibraryWatcher watcher;
    QSignalSpy changed(&watcher, &LibraryWatcher::changed);
    watcher.setRoot(dir.filePath("media/usb/lib/"));
    // The drive's folder appears first; the watcher moves down to it and says nothing, then
    // the library itself arrives and is said once.
    QVERIFY(apply(dir.path(), "+media"));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.watchedFolders() == QStringList{dir.filePath("media")},
                             kEventLimitMs);
    QVERIFY(apply(dir.path(), "+media/usb/lib"));
    QVERIFY(changed.wait(kEventLimitMs));
    QCOMPARE(changed.count(), 1);
    // Nothing gathered in the interval: the parent's arrival raised nothing.
    watcher.intervalElapsed();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(watcher.watchedFolders(), QStringList{dir.filePath("media/usb/lib")});
}

void LibraryWatcherTest::raisesAtMostOncePerInterval() {
    QTemporaryDir dir;
    QVERIFY(apply(dir.path(), "+lib/whales"));
    LibraryWatcher watcher;
    QSignalSpy changed(&watcher, &LibraryWatcher::changed);
    watcher.setRoot(dir.filePath("lib/"));
    QVERIFY(apply(dir.path(), "+lib/birds"));
    QVERIFY(changed.wait(kEventLimitMs));
    QCOMPARE(changed.count(), 1);
    // Further changes within the interval are held, however many, and said once at its end.
    QVERIFY(apply(dir.path(), "+lib/insects"));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.watchedFolders().contains(dir.filePath("lib/insects")),
                             kEventLimitMs);
    QVERIFY(apply(dir.path(), "*lib/insects/label.txt"));
    QVERIFY(apply(dir.path(), "-lib/whales"));
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.watchedFolders().contains(dir.filePath("lib/whales")),
                             kEventLimitMs);
    QCOMPARE(changed.count(), 1);
    watcher.intervalElapsed();
    QCOMPARE(changed.count(), 2);
    QVERIFY(watcher.intervalTimer().isActive());
    // An interval with nothing in it raises nothing and lets the next change through at once.
    watcher.intervalElapsed();
    QCOMPARE(changed.count(), 2);
    QVERIFY(!watcher.intervalTimer().isActive());
    QVERIFY(apply(dir.path(), "+lib/frogs"));
    QVERIFY(changed.wait(kEventLimitMs));
    QCOMPARE(changed.count(), 3);
}

void LibraryWatcherTest::anEmptyRootWatchesNothing() {
    LibraryWatcher watcher;
    watcher.setRoot(QString());
    QVERIFY(watcher.watchedFolders().isEmpty());
}

QTEST_GUILESS_MAIN(LibraryWatcherTest)
#include "library_watcher_test.moc"
