/*
 * Tests listFolder against real temporary folders. It must refuse paths that are missing, empty,
 * not folders, looping or unreadable. It must split one level of entries into files and subfolders
 * without descending, and keep the order a plain directory enumeration gives. It follows links to
 * files and folders but drops dangling or looping links and a FIFO. Each test builds its tree with
 * touch, QDir and POSIX calls, then compares the listing, sorting both sides wherever order is not
 * what the test checks.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <filesystem>

#include "platform/files/folder_listing.h"

namespace {

// A failed open records the path in the failure but returns only from touch, so the calling test
// carries on; QFile closes the empty file when it goes out of scope.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// Takes its argument by value and returns the sorted copy, so a listing compares against a literal
// in alphabetical order whatever order the folder gave.
std::vector<QString> sorted(std::vector<QString> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class FolderListingTest : public QObject {
    Q_OBJECT

private slots:
    void missingOrNotAFolderCannotBeOpened_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << "nowhere";
        QTest::newRow("a file") << "plain.wav";
        QTest::newRow("missing with trailing separator") << "nowhere/";
        QTest::newRow("empty path") << "";
    }
    void missingOrNotAFolderCannotBeOpened() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        touch(dir.filePath("plain.wav"));
        // The empty row passes a null QString; dir.filePath of an empty name would instead name
        // the temporary folder itself, which opens.
        const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
        QVERIFY(!listFolder(path).has_value());
    }

    // Names without a .wav ending still count as files, so nothing is filtered by extension;
    // inside.wav and deeper sit below Switch_1 and must not appear.
    void separatesFilesFromSubfoldersWithoutDescending() {
        QTemporaryDir dir;
        touch(dir.filePath("Whales.txt"));
        touch(dir.filePath("Humpback song.WAV"));
        touch(dir.filePath("README"));
        QVERIFY(QDir(dir.path()).mkpath("Switch_1/deeper"));
        touch(dir.filePath("Switch_1/inside.wav"));
        QVERIFY(QDir(dir.path()).mkdir("Ünterwasser Klänge"));

        const auto listing = listFolder(dir.path());
        QVERIFY(listing.has_value());
        QCOMPARE(sorted(listing->files),
                 (std::vector<QString>{"Humpback song.WAV", "README", "Whales.txt"}));
        QCOMPARE(sorted(listing->subfolders),
                 (std::vector<QString>{"Switch_1", QStringLiteral("Ünterwasser Klänge")}));
    }

    void emptyFolderListsNothing() {
        QTemporaryDir dir;
        const auto listing = listFolder(dir.path());
        QVERIFY(listing.has_value());
        QVERIFY(listing->files.empty());
        QVERIFY(listing->subfolders.empty());
    }

    // The order must be the file system's own: the same as a plain enumeration of the folder,
    // never sorted. Enough names make a hashed directory order differ from any sorted one.
    void keepsTheFileSystemOrder() {
        QTemporaryDir dir;
        for (int i = 0; i < 200; ++i) touch(dir.filePath(QStringLiteral("clip%1.wav").arg(i)));
        for (int i = 0; i < 40; ++i)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Switch_%1").arg(i)));

        std::vector<QString> files;
        std::vector<QString> folders;
        // The reference order comes from std::filesystem::directory_iterator, which never yields
        // "." or "..", so the listing must leave them out too.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString())) {
            const QString name = QString::fromStdString(entry.path().filename().string());
            (entry.is_directory() ? folders : files).push_back(name);
        }
        const auto listing = listFolder(dir.path());
        QVERIFY(listing.has_value());
        QCOMPARE(listing->files, files);
        QCOMPARE(listing->subfolders, folders);
    }

    void linksAreFollowedOrSkipped() {
        QTemporaryDir dir;
        touch(dir.filePath("real.wav"));
        QVERIFY(QDir(dir.path()).mkdir("realFolder"));
        // A failed QCOMPARE here returns only from the lambda, not from the test.
        const auto link = [&](const char* target, const char* name) {
            QCOMPARE(::symlink(target, QFile::encodeName(dir.filePath(name)).constData()), 0);
        };
        link("real.wav", "toFile.wav");
        link("realFolder", "toFolder");
        link("nothing-here", "dangling.wav");
        link("loopA", "loopB");
        link("loopB", "loopA");
        // self.wav points at itself and, like the loopA/loopB pair, never resolves, so neither it
        // nor dangling.wav may be listed.
        link("self.wav", "self.wav");
        // A FIFO is left out even though its name ends in .wav.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.wav")).constData(), 0600), 0);

        const auto listing = listFolder(dir.path());
        QVERIFY(listing.has_value());
        QCOMPARE(sorted(listing->files), (std::vector<QString>{"real.wav", "toFile.wav"}));
        QCOMPARE(sorted(listing->subfolders), (std::vector<QString>{"realFolder", "toFolder"}));
    }

    void listsALinkedFolderButNotALoopingOne() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("inside"));
        // again points to "." inside inside, so inside/again/again/again resolves back to inside
        // and opens, while loop points at itself and cannot.
        QCOMPARE(::symlink(".", QFile::encodeName(dir.filePath("inside/again")).constData()), 0);
        QCOMPARE(::symlink("loop", QFile::encodeName(dir.filePath("loop")).constData()), 0);
        QVERIFY(listFolder(dir.filePath("inside/again/again/again")).has_value());
        QVERIFY(!listFolder(dir.filePath("loop")).has_value());
    }

    void unreadableFolderCannotBeOpened() {
        // Root ignores the mode bits, so a mode-0 folder would still open.
        if (::geteuid() == 0) QSKIP("permissions do not bind the superuser");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        touch(dir.filePath("locked/a.wav"));
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0), 0);
        // The result is kept and the mode restored before checking, so QTemporaryDir can still
        // remove the folder when the check fails.
        const bool opened = listFolder(dir.filePath("locked")).has_value();
        ::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0700);
        QVERIFY(!opened);
    }
};

QTEST_GUILESS_MAIN(FolderListingTest)
#include "folder_listing_test.moc"
