/*
 * Tests SoundLibrary, which reads category folders under a library root: the label taken from a
 * .txt file, the random pick of a sound and the mystery draw over subfolders, gated by the
 * selection boxes. Some cases run again through BoardRig to see what the board then shows. Board
 * holds a temporary root, a ScriptedRandom whose values each test sets, the library built on that
 * generator and a selection that starts with every bit set. soundsListed and subfoldersListed
 * reproduce the listing order so that middleOf can aim a generator value at a chosen entry. The
 * draw counts of ScriptedRandom fix how many values each pick consumes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "board/sound_library.h"
#include "platform/files/folder_listing.h"
#include "platform/random/uniform_random.h"
#include "support/board_fixture.h"
#include "support/scripted_random.h"

namespace {

void touch(const QString& path) {
    // Opening for writing creates an empty file, which is all a sound or label needs here; a
    // failure fails the test and names the path.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

void makeFolder(const QString& path) {
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

// The sound files of a folder in the order the library will meet them.
std::vector<QString> soundsListed(const QString& folder) {
    std::vector<QString> sounds;
    const auto listing = listFolder(folder);
    if (!listing) return sounds;
    for (const QString& name : listing->files) {
        // A case-sensitive ".wav" suffix, which matches the library's rule only for tests whose
        // sound names are lower case with the type last.
        if (name.endsWith(QLatin1String(".wav"))) sounds.push_back(name);
    }
    return sounds;
}

std::vector<QString> subfoldersListed(const QString& root) {
    const auto listing = listFolder(root);
    return listing ? listing->subfolders : std::vector<QString>{};
}

qsizetype indexOf(const std::vector<QString>& names, const QString& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : it - names.begin();
}

// The middle of the generator interval that must select entry i of n.
double middleOf(qsizetype i, std::size_t n) {
    // Example: i = 1 of n = 4 gives 0.375, inside [0.25, 0.5), the quarter that the uniform tests
    // show picks entry 1.
    return (static_cast<double>(i) + 0.5) / static_cast<double>(n);
}

// A library root in a temporary folder, the generator and the selection of the boxes.
struct Board {
    QTemporaryDir dir;
    ScriptedRandom random;
    SoundLibrary library{random};
    // Every bit set, so every box starts checked.
    SoundLibrary::Selection selection = SoundLibrary::Selection().set();

    QString root() const { return dir.path() + QLatin1Char('/'); }
    QString folder(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString file(const QString& folderName, const QString& name) const {
        return folder(folderName) + QLatin1Char('/') + name;
    }
    // A category folder holding the given files.
    void category(const QString& name, const QStringList& files) {
        makeFolder(folder(name));
        for (const QString& f : files) touch(file(name, f));
    }
    void checkOnly(std::initializer_list<int> switchNumbers) {
        selection.reset();
        // Switch number n is bit n - 1, so switch 1 is bit 0.
        for (int n : switchNumbers) selection.set(static_cast<std::size_t>(n - 1));
    }
    MysteryDraw mystery(const QString& root) { return library.pickMysterySound(root, selection); }
    MysteryDraw mystery() { return mystery(root()); }
};

}  // namespace

class SoundLibraryTest : public QObject {
    Q_OBJECT

private slots:
    // One file alone in a category folder, and what it counts as.
    void fileNameRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isLabel");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("isSound");
        // The rows fix the rule: the type is the text between the first and second dot, compared
        // without case. TXT makes a label whose text is everything before the first dot, and WAV
        // makes a sound.
        QTest::newRow("label") << "Whales.txt" << true << "Whales" << false;
        QTest::newRow("sound upper case") << "Humpback song.WAV" << false << "" << true;
        QTest::newRow("type after first dot") << "clip.Wav.bak" << false << "" << true;
        QTest::newRow("second dot before extension") << "clip.2.wav" << false << "" << false;
        QTest::newRow("label with trailing part") << "notes.TXT.old" << true << "notes" << false;
        QTest::newRow("empty label") << ".txt" << true << "" << false;
        QTest::newRow("empty type") << "abc." << false << "" << false;
        QTest::newRow("mixed case label") << "Shrimp Snaps.tXt" << true << "Shrimp Snaps" << false;
        // WAV between the first two dots makes this a sound, so the trailing .txt makes no label.
        QTest::newRow("sound named like a label") << "song.wav.txt" << false << "" << true;
        QTest::newRow("sound with empty base") << ".wav" << false << "" << true;
        // Two leading dots leave an empty type, so neither rule applies.
        QTest::newRow("two leading dots") << "..wav" << false << "" << false;
        QTest::newRow("no dot") << "README" << false << "" << false;
        QTest::newRow("no dot but wav-like") << "clipwav" << false << "" << false;
        QTest::newRow("other type") << "clip.mp3" << false << "" << false;
        QTest::newRow("type with blank") << "clip. wav" << false << "" << false;
    }
    void fileNameRules() {
        QFETCH(QString, name);
        QFETCH(bool, isLabel);
        QFETCH(QString, label);
        QFETCH(bool, isSound);
        Board board;
        board.category("Switch_1", {name});

        QCOMPARE(SoundLibrary::readCategoryLabel(board.folder("Switch_1")), label);
        const SoundDraw draw = board.library.pickRandomSound(board.folder("Switch_1"));
        QCOMPARE(draw.label.has_value(), isLabel);
        QCOMPARE(draw.label.value_or(QString()), label);
        QCOMPARE(draw.path, isSound ? board.file("Switch_1", name) : QString());
        QCOMPARE(draw.fileName, isSound ? name : QString());

        // On the board: the label replaces an earlier one, the sound's name is shown.
        BoardRig rig;
        // Button index k is switch k + 1, and category 2 supplies a label for the folder under
        // test to replace or leave.
        rig.addCategory(2, QStringLiteral("earlier"), {});
        rig.addCategory(1, QString(), {});
        BoardRig::touch(rig.folder(1) + QLatin1Char('/') + name);
        // Clicking index 1 shows "earlier". The file name is then forced to "kept", so clicking
        // index 0 shows whether Switch_1 replaced either.
        rig.board().categoryClicked(1);
        rig.view.setFileName(QStringLiteral("kept"));
        rig.board().categoryClicked(0);
        QCOMPARE(rig.board().categoryName(), isLabel ? label : QStringLiteral("earlier"));
        QCOMPARE(rig.view.fileName, isSound ? name : QStringLiteral("kept"));
    }

    // Names without a dot are skipped, wherever they are listed, and do not end the scan.
    void namesWithoutADotDoNotEndTheLabelScan() {
        Board board;
        board.category("Switch_1", {"Whales.txt"});
        // Adds dotless names, up to 100 of them, until Whales.txt is no longer listed first. A
        // scan that stopped at the first dotless name would then miss the label.
        for (int i = 0;
             i < 100 && indexOf(listFolder(board.folder("Switch_1"))->files, "Whales.txt") == 0;
             ++i) {
            touch(board.file("Switch_1", QStringLiteral("README%1").arg(i)));
        }
        QVERIFY(indexOf(listFolder(board.folder("Switch_1"))->files, "Whales.txt") > 0);
        QCOMPARE(SoundLibrary::readCategoryLabel(board.folder("Switch_1")),
                 QStringLiteral("Whales"));
    }

    void theLabelListedLastWins() {
        Board board;
        board.category("Switch_1", {"Alpha.txt", "Bravo.TXT", "Charlie.txt", "x.wav"});
        QString last;
        const auto listing = listFolder(board.folder("Switch_1"));
        QVERIFY(listing.has_value());
        for (const QString& name : listing->files) {
            // Mirrors the library's rule, with the type between the first two dots and the label
            // before the first, keeping the last match.
            if (name.section('.', 1, 1).toUpper() == "TXT") last = name.section('.', 0, 0);
        }
        QCOMPARE(SoundLibrary::readCategoryLabel(board.folder("Switch_1")), last);
        QCOMPARE(board.library.pickRandomSound(board.folder("Switch_1")).label, last);
    }

    void captionsComeFromTheRootAsItReadsNow() {
        BoardRig rig;
        rig.addCategory(1, QStringLiteral("Humpback Whale"), {QStringLiteral("a.wav")});
        rig.addCategory(2, QString(), {QStringLiteral("a.wav")});
        rig.addCategory(30, QStringLiteral("Ship Noise"), {});
        QDir().mkpath(rig.root() + "Switch_07");
        BoardRig::touch(rig.root() + "Switch_07/Padded.txt");
        // A padded number names a folder that the caption loader never asks for, so button 7 gets
        // no caption from it.
        QCOMPARE(SoundLibrary::categoryFolder(rig.root(), 7), rig.root() + "Switch_7");

        rig.board().loadButtonCaptions();
        for (std::size_t k = 0; k < 30; ++k) {
            // Only categories with a label file give a caption, here 1 and 30; category 2 has
            // sounds but no label.
            const QString expected = k == 0 ? "Humpback Whale" : k == 29 ? "Ship Noise" : "";
            QCOMPARE(rig.view.captions[k], expected);
        }

        // The root is used as given, so without a separator it names no category folder and every
        // caption is cleared.
        rig.board().libraryRootChanged(rig.dir.path());  // no trailing separator
        for (const QString& caption : rig.view.captions) QCOMPARE(caption, QString());

        rig.log.calls.clear();
        rig.board().libraryRootChanged(rig.root());
        QCOMPARE(rig.view.captions[0], QStringLiteral("Humpback Whale"));
        // Reloading with the good root sets all 30 captions, empty ones included.
        QCOMPARE(rig.log.calls.size(), 30);  // every button, in order
        QCOMPARE(rig.log.calls.first(),
                 QStringLiteral("view.setCategoryCaption(0,Humpback Whale)"));
        QCOMPARE(rig.log.calls.last(), QStringLiteral("view.setCategoryCaption(29,Ship Noise)"));
    }

    // Each time the captions are read, every sound of every category goes to what measures them.
    void captionsHandEverySoundOn_data() {
        QTest::addColumn<QStringList>("files");  // "n/name": a file of Switch_n
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("no library") << QStringList{} << QStringList{};
        QTest::newRow("one category")
            << QStringList{"1/a.wav", "1/b.wav"} << QStringList{"1/a.wav", "1/b.wav"};
        QTest::newRow("every category") << QStringList{"1/a.wav", "14/b.wav", "30/c.wav"}
                                        << QStringList{"1/a.wav", "14/b.wav", "30/c.wav"};
        // Only files whose type is WAV in any case are handed on, here a.WAV and d.wav.bak.
        QTest::newRow("labels and other types are no sounds")
            << QStringList{"2/Whale.txt", "2/a.WAV", "2/b.mp3", "2/c", "2/d.wav.bak"}
            << QStringList{"2/a.WAV", "2/d.wav.bak"};
        // Switch_07 and Switch_31 are no category folders, so only the sound of Switch_3 is handed
        // on.
        QTest::newRow("a folder of no category")
            << QStringList{"07/a.wav", "31/b.wav", "3/c.wav"} << QStringList{"3/c.wav"};
    }
    void captionsHandEverySoundOn() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, sounds);
        BoardRig rig;
        const auto path = [&rig](const QString& file) {
            return rig.root() + "Switch_" + file.section('/', 0, 0) + '/' + file.section('/', 1);
        };
        for (const QString& file : files) {
            QDir().mkpath(rig.root() + "Switch_" + file.section('/', 0, 0));
            BoardRig::touch(path(file));
        }
        QStringList expected;
        for (const QString& sound : sounds) expected << path(sound);
        // The order in which sounds are handed on is not fixed, so both lists are sorted before
        // comparing.
        expected.sort();

        rig.board().loadButtonCaptions();
        QCOMPARE(rig.librarySounds.libraries.size(), 1);
        QStringList handed = rig.librarySounds.libraries.first();
        handed.sort();
        QCOMPARE(handed, expected);

        // A root with no categories hands on one more list, and that list is empty.
        rig.board().libraryRootChanged(rig.root() + "elsewhere/");
        QCOMPARE(rig.librarySounds.libraries.size(), 2);
        QCOMPARE(rig.librarySounds.libraries.last(), QStringList{});
    }

    void eachPickTakesOneValueWhateverTheFolderHolds_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("sounds") << QStringList{"a.wav", "b.wav"} << true;
        QTest::newRow("label only") << QStringList{"Whales.txt"} << true;
        QTest::newRow("empty") << QStringList{} << true;
        QTest::newRow("missing") << QStringList{} << false;
    }
    void eachPickTakesOneValueWhateverTheFolderHolds() {
        QFETCH(QStringList, files);
        QFETCH(bool, folderExists);
        Board board;
        if (folderExists) board.category("Switch_1", files);
        // One value is drawn for each pick even when the folder holds no sound or does not exist.
        board.library.pickRandomSound(board.folder("Switch_1"));
        board.library.pickRandomSound(board.folder("Switch_1"));
        QCOMPARE(board.random.draws(), 2);
    }

    void aLabelOnlyCategoryGivesNothingButItsLabel() {
        Board board;
        board.category("Switch_1", {"Whales.txt", "notes.doc"});
        board.category("Switch_2", {"x.wav"});
        // notes.doc is neither sound nor label, so only the label comes back.
        const SoundDraw labelOnly = board.library.pickRandomSound(board.folder("Switch_1"));
        QCOMPARE(labelOnly.path, QString());
        QCOMPARE(labelOnly.fileName, QString());
        QCOMPARE(labelOnly.label, QStringLiteral("Whales"));
        const SoundDraw unlabelled = board.library.pickRandomSound(board.folder("Switch_2"));
        QCOMPARE(unlabelled.path, board.file("Switch_2", "x.wav"));
        QVERIFY(!unlabelled.label.has_value());
        // Switch_9 was never created.
        const SoundDraw missing = board.library.pickRandomSound(board.folder("Switch_9"));
        QCOMPARE(missing.path, QString());
        QVERIFY(!missing.label.has_value());

        // On the board a folder without a label leaves the last label standing, and a folder
        // without a sound leaves the file name box alone.
        BoardRig rig;
        rig.addCategory(1, QStringLiteral("Whales"), {QStringLiteral("notes.doc")});
        rig.addCategory(2, QString(), {QStringLiteral("x.wav")});
        rig.view.setFileName(QStringLiteral("kept"));
        // Index 0 is Switch_1, with a label and no sound, so the file name box keeps "kept".
        rig.board().categoryClicked(0);
        QCOMPARE(rig.view.fileName, QStringLiteral("kept"));
        QCOMPARE(rig.board().categoryName(), QStringLiteral("Whales"));
        // Switch_2 has a sound but no label, so the name changes while the label of Switch_1
        // stays.
        rig.board().categoryClicked(1);
        QCOMPARE(rig.view.fileName, QStringLiteral("x.wav"));
        QCOMPARE(rig.board().categoryName(), QStringLiteral("Whales"));
    }

    // Uniform over all n sounds: on a fine grid of generator values every sound is chosen
    // equally often, the first and last included, even beyond 101 files.
    void aRandomSoundIsDrawnUniformly_data() {
        QTest::addColumn<int>("count");
        for (int n : {1, 2, 3, 5, 101, 150}) QTest::addRow("%d sounds", n) << n;
    }
    void aRandomSoundIsDrawnUniformly() {
        QFETCH(int, count);
        Board board;
        // The label file sits among the sounds to show that it is never picked.
        QStringList files{"Label.txt"};
        for (int i = 0; i < count; ++i) files << QStringLiteral("s%1.wav").arg(i);
        board.category("Switch_1", files);
        const std::vector<QString> sounds = soundsListed(board.folder("Switch_1"));
        QCOMPARE(int(sounds.size()), count);

        constexpr int kPerSound = 4;
        const int grid = count * kPerSound;
        std::vector<double> values;
        // Example for 3 sounds: grid 12 gives values from 0.0417 to 0.9583, four in each third, so
        // k / 4 is the index expected.
        for (int k = 0; k < grid; ++k) values.push_back((k + 0.5) / grid);
        // The two ends of [0, 1). 0.0 must give the first sound and the largest double below 1
        // must give the last, so no index runs past n - 1.
        values.push_back(0.0);
        values.push_back(std::nextafter(1.0, 0.0));
        board.random.setValues(values);

        std::map<QString, int> hits;
        for (int k = 0; k < grid; ++k) {
            const QString path = board.library.pickRandomSound(board.folder("Switch_1")).path;
            ++hits[path.section('/', -1)];
            // Values rise along the grid, so the sound chosen follows the listing.
            QCOMPARE(path.section('/', -1), sounds[static_cast<std::size_t>(k / kPerSound)]);
        }
        for (const QString& s : sounds) QCOMPARE(hits[s], kPerSound);
        QCOMPARE(board.library.pickRandomSound(board.folder("Switch_1")).path,
                 board.file("Switch_1", sounds.front()));
        const SoundDraw last = board.library.pickRandomSound(board.folder("Switch_1"));
        QCOMPARE(last.path, board.file("Switch_1", sounds.back()));
        QCOMPARE(last.fileName, sounds.back());
    }

    // Uniform over all n subfolders, the one listed last included, beyond 101 too.
    void theMysteryDrawReachesEverySubfolder_data() {
        QTest::addColumn<int>("count");
        for (int n : {1, 2, 5, 30}) QTest::addRow("%d categories", n) << n;
    }
    void theMysteryDrawReachesEverySubfolder() {
        QFETCH(int, count);
        Board board;
        for (int n = 1; n <= count; ++n) {
            board.category(
                QStringLiteral("Switch_%1").arg(n),
                {QStringLiteral("Label %1.txt").arg(n), QStringLiteral("sound%1.wav").arg(n)});
        }
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            // The second value, 0.0, picks the only sound of the chosen folder.
            board.random.setValues({middleOf(qsizetype(i), subfolders.size()), 0.0});
            const int drawsBefore = board.random.draws();
            const MysteryDraw pick = board.mystery();
            // Folder Switch_n holds "Label n.txt" and "soundn.wav", so the number after the
            // underscore names every expected result.
            const QString number = subfolders[i].section('_', 1, 1);
            QCOMPARE(pick.path, board.root() + subfolders[i] + "/sound" + number + ".wav");
            QCOMPARE(pick.label, "Label " + number);
            QCOMPARE(pick.fileName, "sound" + number + ".wav");
            QCOMPARE(pick.lastLabelMet, "Label " + number);
            QCOMPARE(board.random.draws() - drawsBefore, 2);  // the category, then the sound
        }
    }

    void manySubfoldersAreAllTaken() {
        Board board;
        // 130 subfolders without a number in their name, plus one real category that the single
        // value aims straight at.
        for (int i = 0; i < 130; ++i) makeFolder(board.folder(QStringLiteral("Other%1").arg(i)));
        board.category("Switch_5", {"Whales.txt", "w.wav"});
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        QCOMPARE(int(subfolders.size()), 131);
        board.random.setValues({middleOf(indexOf(subfolders, "Switch_5"), subfolders.size()), 0.0});
        QCOMPARE(board.mystery().path, board.file("Switch_5", "w.wav"));
    }

    // Only a whole number from 1 to 30 between the first and second "_" names a selection box.
    void subfolderNamesAndTheirBoxes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("switchNumber");  // 0: never eligible
        QTest::newRow("plain") << "Switch_7" << 7;
        QTest::newRow("thirty") << "Switch_30" << 30;
        QTest::newRow("one") << "Switch_1" << 1;
        QTest::newRow("leading zero") << "Switch_07" << 7;
        QTest::newRow("text after second underscore") << "Switch_12_spare" << 12;
        QTest::newRow("any prefix") << "Whales_3" << 3;
        QTest::newRow("zero") << "Switch_0" << 0;
        QTest::newRow("thirty-one") << "Switch_31" << 0;
        QTest::newRow("no underscore") << "Switch7" << 0;
        QTest::newRow("nothing after underscore") << "Switch_" << 0;
        QTest::newRow("not a number") << "Switch_x" << 0;
        QTest::newRow("number and text") << "Switch_7b" << 0;
        QTest::newRow("blank") << "Switch_ 7" << 0;
        QTest::newRow("sign") << "Switch_-7" << 0;
        QTest::newRow("decimal") << "Switch_7.0" << 0;
        QTest::newRow("huge") << "Switch_99999999999999999999" << 0;
        QTest::newRow("empty between underscores") << "Switch__7" << 0;
    }
    void subfolderNamesAndTheirBoxes() {
        QFETCH(QString, name);
        QFETCH(int, switchNumber);
        Board board;
        board.category(name, {"s.wav"});
        // 0.0 picks the only subfolder, and its only sound if it is eligible.
        board.random.setValues({0.0});
        const MysteryDraw pick = board.mystery();
        QCOMPARE(pick.path, switchNumber > 0 ? board.file(name, "s.wav") : QString());
        if (switchNumber == 0) return;

        // Only the box of this switch number matters.
        board.selection.reset(std::size_t(switchNumber - 1));
        QCOMPARE(board.mystery().path, QString());
        board.checkOnly({switchNumber});
        QCOMPARE(board.mystery().path, board.file(name, "s.wav"));
    }

    // An ineligible draw is repeated with new values; the label yielded is the accepted
    // category's own, not one left behind by an earlier scan.
    void anIneligibleDrawIsRepeated() {
        Board board;
        board.category("Switch_1", {"Humpback Whale.txt", "moan.wav"});
        board.category("Switch_2", {"click.wav"});
        board.checkOnly({2});
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        // n = 2 because there are exactly two subfolders. The first pair aims at the unchecked
        // Switch_1 and the second at Switch_2.
        board.random.setValues({middleOf(indexOf(subfolders, "Switch_1"), 2), 0.0,
                                middleOf(indexOf(subfolders, "Switch_2"), 2), 0.0});
        const MysteryDraw pick = board.mystery();
        QCOMPARE(pick.path, board.file("Switch_2", "click.wav"));
        // Switch_2 has no label file, so the label is empty though the scan met one.
        QCOMPARE(pick.label, QString());
        QCOMPARE(pick.fileName, QStringLiteral("click.wav"));
        // The rejected category's label was still met on the way.
        QCOMPARE(pick.lastLabelMet, QStringLiteral("Humpback Whale"));
        // The rejected pass also consumed two values.
        QCOMPARE(board.random.draws(), 4);
    }

    // When no subfolder can give a sound the draw ends with no game, as soon as every
    // subfolder has been seen to fail.
    void aDrawWithNothingEligibleEnds_data() {
        QTest::addColumn<QStringList>("folders");  // "name:file,file"
        QTest::addColumn<QList<int>>("checked");
        QTest::newRow("every box cleared")
            << QStringList{"Switch_1:a.wav", "Switch_2:b.wav", "Switch_3:c.wav"} << QList<int>{};
        QTest::newRow("checked but silent")
            << QStringList{"Switch_1:L.txt", "Switch_2:", "Switch_3:x.mp3"} << QList<int>{1, 2, 3};
        QTest::newRow("names without a number")
            << QStringList{"Switch:a.wav", "Switch_x:b.wav", "Switch_31:c.wav"}
            << QList<int>{1, 2, 3};
        QTest::newRow("mixed") << QStringList{"Switch_1:a.wav", "Switch_2:", "Other:c.wav"}
                               << QList<int>{2};
    }
    void aDrawWithNothingEligibleEnds() {
        QFETCH(QStringList, folders);
        QFETCH(QList<int>, checked);
        Board board;
        for (const QString& entry : folders) {
            const QString files = entry.section(':', 1);
            // An empty file part gives no files, where split would give one empty name.
            board.category(entry.section(':', 0, 0),
                           files.isEmpty() ? QStringList{} : files.split(','));
        }
        board.checkOnly({});
        for (int n : checked) board.selection.set(std::size_t(n - 1));
        // Each subfolder drawn twice in turn, then all of them once more: the draw must stop
        // after it has met the third distinct one.
        board.random.setValues({0.1, 0.0, 0.1, 0.0, 0.5, 0.0, 0.9, 0.0, 0.1, 0.0});
        // With three subfolders, 0.1, 0.5 and 0.9 aim at the first, second and third listed. The
        // first is hit twice, and stopping after eight values leaves the last two unused.
        const MysteryDraw pick = board.mystery();
        QCOMPARE(pick.path, QString());
        QCOMPARE(pick.label, QString());
        QCOMPARE(pick.fileName, QString());
        QCOMPARE(board.random.draws(), 8);

        // A real generator must reach the same end, not only the scripted sequence.
        UniformRandom uniform;
        SoundLibrary real(uniform);
        QCOMPARE(real.pickMysterySound(board.root(), board.selection).path, QString());
    }

    void aRootWithoutCategoriesGivesNoGame_data() {
        QTest::addColumn<bool>("rootExists");
        QTest::newRow("missing root") << false;
        QTest::newRow("no subfolders") << true;
    }
    void aRootWithoutCategoriesGivesNoGame() {
        QFETCH(bool, rootExists);
        Board board;
        // A sound loose in the root belongs to no category.
        touch(board.file("", "stray.wav"));
        // The missing/ folder is never created.
        const QString root = rootExists ? board.root() : board.folder("missing/");
        const MysteryDraw pick = board.mystery(root);
        QCOMPARE(pick.path, QString());
        // Even with no subfolder to choose from, one value is drawn.
        QCOMPARE(board.random.draws(), 1);
    }

    // A generator stuck on one value can never reach the eligible folder; the draw still ends.
    void aStuckGeneratorCannotHangTheDraw() {
        Board board;
        board.category("Switch_1", {"a.wav"});
        board.category("Switch_2", {"b.wav"});
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        // Checks only the subfolder listed last, which a value of 0.0 never reaches.
        board.checkOnly({subfolders.back() == "Switch_2" ? 2 : 1});
        board.random.setValues({0.0});
        QCOMPARE(board.mystery().path, QString());
        // More than one pass was tried before the draw gave up.
        QVERIFY(board.random.draws() > 2);
    }

    void loopingLinksAndUnreadableFilesNeitherCrashNorHang() {
        Board board;
        board.category("Switch_1", {"Whales.txt", "a.wav"});
        const auto link = [&](const QString& target, const QString& name) {
            QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                               QFile::encodeName(name).constData()),
                     0);
        };
        // loop.wav and Switch_2 point at themselves, Switch_3 at Switch_1, and Switch_1/Switch_1
        // back at its own folder.
        link("loop.wav", board.file("Switch_1", "loop.wav"));
        link("Switch_2", board.folder("Switch_2"));
        link(board.folder("Switch_1"), board.folder("Switch_3"));
        link(".", board.file("Switch_1", "Switch_1"));
        // Mode 0 makes a.wav unreadable, yet the pick below still offers it by name.
        QCOMPARE(::chmod(QFile::encodeName(board.file("Switch_1", "a.wav")).constData(), 0), 0);

        QCOMPARE(SoundLibrary::readCategoryLabel(board.folder("Switch_1")), "Whales");
        QCOMPARE(SoundLibrary::readCategoryLabel(board.folder("Switch_2")), QString());
        // A linked category counts.
        QCOMPARE(SoundLibrary::readCategoryLabel(board.folder("Switch_3")), "Whales");
        QCOMPARE(board.library.pickRandomSound(board.folder("Switch_1")).path,
                 board.file("Switch_1", "a.wav"));
        // Only the self-linked Switch_2 is eligible, so the draw ends with no sound.
        board.checkOnly({2});
        QCOMPARE(board.mystery().path, QString());
    }

    // Only a fully checked selection box lets the mystery draw take its category.
    void aGreySelectionBoxIsNotChecked_data() {
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("checked") << Qt::Checked << true;
        QTest::newRow("grey") << Qt::PartiallyChecked << false;
        QTest::newRow("unchecked") << Qt::Unchecked << false;
    }
    void aGreySelectionBoxIsNotChecked() {
        QFETCH(Qt::CheckState, state);
        QFETCH(bool, drawn);
        BoardRig rig;
        rig.addCategory(12, QStringLiteral("Seals"), {QStringLiteral("bark.wav")});
        // Box 11 is switch 12, and unlike the port check box a grey box does not count.
        rig.board().selectionBoxChanged(11, state);
        rig.board().mysteryFromPort();
        QCOMPARE(rig.board().mysteryActive(), drawn);
        // With no game there is no sound file name either.
        QCOMPARE(rig.board().soundFileName(), drawn ? QStringLiteral("bark.wav") : QString());
    }
};

QTEST_MAIN(SoundLibraryTest)
#include "sound_library_test.moc"
