// The time from a library folder appearing on disk (a drive mounted late: the thirty category
// folders with their label files, moved into place at once as a mount does) to the watcher's
// notification and the captions read again, against the goal of two seconds. Also a category
// copied into a library that is there.
//
// build-dir/bench/library/library_watch_bench [rounds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/files/folder_listing.h"
#include "platform/files/library_watcher.h"
#include "support/board_fixture.h"

namespace {

constexpr int kGoalMs = 2000;

bool makeCategory(const QString& folder, int n) {
    if (!QDir().mkpath(folder)) return false;
    QFile label(folder + QStringLiteral("/Category %1.txt").arg(n));
    return label.open(QIODevice::WriteOnly) && label.write("caption\n") == 8;
}

bool makeLibrary(const QString& root) {
    for (int n = 1; n <= board::kCategoryCount; ++n)
        if (!makeCategory(root + QStringLiteral("Switch_%1").arg(n), n)) return false;
    return true;
}

// What the board does with a notification: lists each category folder for its label.
int readCaptions(const QString& root) {
    int labels = 0;
    for (int n = 1; n <= board::kCategoryCount; ++n)
        if (const auto listing = listFolder(root + QStringLiteral("Switch_%1/").arg(n)))
            labels += static_cast<int>(listing->files.size());
    return labels;
}

struct Timing {
    double notifiedMs = -1;
    double captionsMs = -1;
};

void report(const char* what, std::vector<Timing> t) {
    std::sort(t.begin(), t.end(),
              [](const Timing& a, const Timing& b) { return a.captionsMs < b.captionsMs; });
    const bool all = std::all_of(t.begin(), t.end(), [](const Timing& x) {
        return x.captionsMs >= 0 && x.captionsMs <= kGoalMs;
    });
    std::printf(
        "  %-40s notified median %6.1f ms, captions read median %6.1f ms, worst %6.1f "
        "ms over %zu rounds: %s\n",
        what, t[t.size() / 2].notifiedMs, t[t.size() / 2].captionsMs, t.back().captionsMs, t.size(),
        all ? "within 2 s" : "OVER 2 s");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<Timing> mounted;
    std::vector<Timing> copied;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("media/usb/library/"));
        const QString staged = dir.filePath(QStringLiteral("staged/library/"));
        if (!QDir().mkpath(dir.filePath("media")) || !QDir().mkpath(dir.filePath("staged")) ||
            !makeLibrary(staged))
            return 1;
        LibraryWatcher watcher;
        watcher.setRoot(root);
        QSignalSpy changed(&watcher, &LibraryWatcher::changed);
        QElapsedTimer clock;
        clock.start();
        if (!QDir().rename(dir.filePath("staged"), dir.filePath("media/usb"))) return 1;
        Timing t;
        if (changed.wait(10000)) {
            t.notifiedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (readCaptions(root) == board::kCategoryCount)
                t.captionsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        mounted.push_back(t);

        // A category copied in, once the interval after the arrival has passed.
        watcher.intervalElapsed();
        clock.restart();
        Timing c;
        if (makeCategory(root + QStringLiteral("Extra"), 31) && changed.wait(10000)) {
            c.notifiedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            readCaptions(root);
            c.captionsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        copied.push_back(c);
    }
    std::printf("library watch: goal %d ms from a folder appearing to its captions read\n",
                kGoalMs);
    report("library on a drive mounted late", mounted);
    report("a category copied in", copied);
    return 0;
}
