/*
 * These tests check how the board follows station devices that change while it runs. A fake sound
 * route's text is added as one line under the trigger sources in the tool tip, and that line
 * follows later changes and survives a port poll. Library captions are read again only when the
 * changes object emits `changed`. `startUp` and `libraryRootChanged` each pass a root to that
 * object. The last test uses a WatchedLibrary and waits, with timeouts, for captions after folders
 * appear or vanish on disk.
 */
#include <QtTest>
#include <functional>

#include "support/board_fixture.h"
#include "support/fake_station_links.h"

// The board beside the station's devices that come and go: where sound goes, shown under the
// trigger sources in the port box's tool tip, and a library whose folders change on disk while
// the board runs, whose captions follow without anyone typing in the root box.
class StationLinksTest : public QObject {
    Q_OBJECT

private slots:
    void routeReachesTheToolTip_data();
    void routeReachesTheToolTip();
    void captionsFollowTheLibrary_data();
    void captionsFollowTheLibrary();
    void theRootBoxMovesTheWatch();
    void aVanishedCategoryPlaysNothing();
    void theRealWatcherBringsALateLibrary();
};

namespace {

const QString kPortName = QStringLiteral("Parallel port");

// Switch_n in `root` with a label and one sound.
void makeCategory(const QString& root, int n, const QString& label) {
    // The label file's base name is what the board shows as the caption, so "Whale" gives
    // Whale.txt and the caption "Whale".
    const QString folder = SoundLibrary::categoryFolder(root, n);
    // mkpath also makes any missing parents. This is how the "root made after start" row creates
    // the root folder and its category together.
    QDir().mkpath(folder);
    BoardRig::touch(folder + QLatin1Char('/') + label + QStringLiteral(".txt"));
    BoardRig::touch(folder + QStringLiteral("/sound.wav"));
}

void removeCategory(const QString& root, int n) {
    // Removing a folder that is already gone does nothing, so removing the same category twice is
    // harmless.
    QDir(SoundLibrary::categoryFolder(root, n)).removeRecursively();
}

// The library at `root` under `base`, the root folder itself made or not.
struct Library {
    QTemporaryDir base;
    // The root is two levels below the temporary folder, so neither "drive" nor "library" exists
    // until makeCategory creates them. Both go when `base` is destroyed.
    QString root() const { return base.path() + QStringLiteral("/drive/library/"); }
};

using DiskChange = std::function<void(const QString& root)>;

}  // namespace

// The declaration lets a std::function sit in a QTest data column and come back out through
// QFETCH.
Q_DECLARE_METATYPE(DiskChange)

void StationLinksTest::routeReachesTheToolTip_data() {
    QTest::addColumn<bool>("withRoute");
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QString>("later");
    QTest::addColumn<QString>("shownAtStart");
    QTest::addColumn<QString>("shownLater");

    const QString station = QStringLiteral("output: station; input: the default (board_input)");
    // This is the text when the named output is not there: the route falls back to the default
    // output and says why.
    const QString fallback =
        QStringLiteral("output: the default (board_output), as station is not there; input: the "
                       "default (board_input)");
    // An empty route text means no route line, so the tool tip is the sources alone, as with no
    // route at all.
    QTest::newRow("no route: the sources alone")
        << false << QString() << QString() << QString() << QString();
    QTest::newRow("the named output") << true << station << station << station << station;
    QTest::newRow("the output leaves") << true << station << fallback << station << fallback;
    QTest::newRow("the output arrives") << true << fallback << station << fallback << station;
    // An empty start text stands for no server: no line shows until the text arrives.
    QTest::newRow("no server yet, then one")
        << true << QString() << station << QString() << station;
}

void StationLinksTest::routeReachesTheToolTip() {
    QFETCH(bool, withRoute);
    QFETCH(QString, atStart);
    QFETCH(QString, later);
    QFETCH(QString, shownAtStart);
    QFETCH(QString, shownLater);
    FakeSoundRoute route(atStart);
    BoardRig rig(BoardModel::Controls{}, {}, nullptr, withRoute ? &route : nullptr);
    // The sources part is the port's problem when it has one, otherwise its name. The route line,
    // if any, follows after a newline.
    const auto expected = [&rig](const QString& routeLine) {
        const QString sources = rig.portSwitches.problem().isEmpty() ? rig.portSwitches.name()
                                                                     : rig.portSwitches.problem();
        return routeLine.isEmpty() ? sources : sources + QLatin1Char('\n') + routeLine;
    };

    rig.board().startUp();
    QCOMPARE(rig.view.triggerSources, expected(shownAtStart));
    // The tool tip must change at once, with no tick in between.
    route.setText(later);
    QCOMPARE(rig.view.triggerSources, expected(shownLater));
    // The next poll keeps the line.
    rig.board().portCheckChanged(Qt::Checked);
    rig.board().portTick();
    QCOMPARE(rig.view.triggerSources, expected(shownLater));
}

void StationLinksTest::captionsFollowTheLibrary_data() {
    QTest::addColumn<bool>("rootAtStart");
    QTest::addColumn<DiskChange>("change");
    QTest::addColumn<QStringList>("before");  // captions of switches 1 to 3
    QTest::addColumn<QStringList>("after");

    // With no root at start, every caption is empty. The change then creates the root and category
    // 2 in one step.
    QTest::newRow("the root made after start")
        << false << DiskChange([](const QString& root) { makeCategory(root, 2, "Dolphin"); })
        << QStringList{"", "", ""} << QStringList{"", "Dolphin", ""};
    QTest::newRow("a category copied in")
        << true << DiskChange([](const QString& root) { makeCategory(root, 3, "Seal"); })
        << QStringList{"Whale", "", ""} << QStringList{"Whale", "", "Seal"};
    QTest::newRow("a category removed")
        << true << DiskChange([](const QString& root) { removeCategory(root, 1); })
        << QStringList{"Whale", "", ""} << QStringList{"", "", ""};
    // Removing the whole root clears every caption, as removing each category would.
    QTest::newRow("the root removed")
        << true << DiskChange([](const QString& root) { QDir(root).removeRecursively(); })
        << QStringList{"Whale", "", ""} << QStringList{"", "", ""};
    QTest::newRow("a label renamed")
        << true << DiskChange([](const QString& root) {
               const QString folder = SoundLibrary::categoryFolder(root, 1);
               QFile::rename(folder + "/Whale.txt", folder + "/Humpback Whale.txt");
           })
        << QStringList{"Whale", "", ""} << QStringList{"Humpback Whale", "", ""};
}

void StationLinksTest::captionsFollowTheLibrary() {
    QFETCH(bool, rootAtStart);
    QFETCH(DiskChange, change);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    Library library;
    if (rootAtStart) makeCategory(library.root(), 1, QStringLiteral("Whale"));
    FakeLibraryChanges changes;
    BoardModel::Controls controls;
    controls.libraryRoot = library.root();
    BoardRig rig(controls, {}, nullptr, nullptr, &changes);
    const auto captions = [&rig] {
        return QStringList{rig.view.captions[0], rig.view.captions[1], rig.view.captions[2]};
    };

    rig.board().startUp();
    // startUp hands the configured root to the watcher exactly once.
    QCOMPARE(changes.roots, QStringList{library.root()});
    QCOMPARE(captions(), before);
    change(library.root());
    // Nothing is read until the disk says so.
    QCOMPARE(captions(), before);
    // Emitting `changed` stands in for the disk's notice and triggers the re-read.
    emit changes.changed();
    QCOMPARE(captions(), after);
}

void StationLinksTest::theRootBoxMovesTheWatch() {
    FakeLibraryChanges changes;
    BoardRig rig(BoardModel::Controls{}, {}, nullptr, nullptr, &changes);
    rig.board().startUp();
    // Each root change adds its root to the list. Going back to the first root registers it again
    // rather than being skipped.
    rig.board().libraryRootChanged(QStringLiteral("/mnt/usb/"));
    rig.board().libraryRootChanged(rig.root());
    QCOMPARE(changes.roots, (QStringList{rig.root(), QStringLiteral("/mnt/usb/"), rig.root()}));
}

void StationLinksTest::aVanishedCategoryPlaysNothing() {
    FakeLibraryChanges changes;
    BoardRig rig(BoardModel::Controls{}, {}, nullptr, nullptr, &changes);
    // The category is added before startUp, so the first read finds it.
    rig.addCategory(1, QStringLiteral("Whale"), {QStringLiteral("song.wav")});
    rig.board().startUp();
    QCOMPARE(rig.view.captions[0], QStringLiteral("Whale"));

    removeCategory(rig.root(), 1);
    emit changes.changed();
    QCOMPARE(rig.view.captions[0], QString());
    // Slot 0 is switch 1. Once its folder is gone, a click starts no sound and leaves the board
    // idle.
    rig.board().categoryClicked(0);
    QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.start")), 0);
    QVERIFY(!rig.board().busy());

    // Adding the category back and signalling restores both its caption and its playback.
    rig.addCategory(1, QStringLiteral("Whale"), {QStringLiteral("song.wav")});
    emit changes.changed();
    QCOMPARE(rig.view.captions[0], QStringLiteral("Whale"));
    rig.board().categoryClicked(0);
    QCOMPARE(rig.log.calls.count(QStringLiteral("wavOut.start")), 1);
}

void StationLinksTest::theRealWatcherBringsALateLibrary() {
    // A drive mounted after start: its folder appears, then its categories are copied in.
    Library library;
    WatchedLibrary changes;
    BoardModel::Controls controls;
    controls.libraryRoot = library.root();
    BoardRig rig(controls, {}, nullptr, nullptr, &changes);
    rig.board().startUp();
    QCOMPARE(rig.view.captions[0], QString());

    makeCategory(library.root(), 1, QStringLiteral("Whale"));
    // QTRY keeps the event loop running for up to 5000 ms, so the watcher's notices about the new
    // folders can arrive.
    QTRY_COMPARE_WITH_TIMEOUT(rig.view.captions[0], QStringLiteral("Whale"), 5000);
    makeCategory(library.root(), 2, QStringLiteral("Dolphin"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.view.captions[1], QStringLiteral("Dolphin"), 5000);
    // Removing a category must also reach the caption through the watcher alone.
    removeCategory(library.root(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.view.captions[0], QString(), 5000);
}

// The board is driven without widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(StationLinksTest)
#include "station_links_test.moc"
