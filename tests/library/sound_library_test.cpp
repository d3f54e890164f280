/*
 * Exercises SoundLibrary against real folders in a temporary directory, through a Board that owns
 * the line edits, thirty buttons, thirty tristate check boxes, the flags and a ScriptedRandom
 * whose values each test sets. Expected results are derived from listFolder, so they follow
 * whatever order the file system lists entries in rather than assuming an alphabetical one. The
 * tests cover how a file name counts as a label or a sound, button captions read from the root,
 * uniform picks within a category, and the mystery draw across subfolders: which subfolders are
 * eligible, how a rejected attempt is repeated, and how the draw ends when nothing qualifies.
 * draws() counts the generator values consumed, pinning how many each operation takes. The two
 * system headers supply the symlink and chmod calls used for looping links and unreadable files.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "library/sound_library.h"
#include "platform/files/folder_listing.h"
#include "platform/random/uniform_random.h"
#include "support/scripted_random.h"

namespace {

// Creates an empty file, or truncates an existing one; the QFile closes it on leaving scope.
// QVERIFY2 records a failure and returns from this helper only.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// mkpath also creates missing parents and succeeds when the folder already exists.
void makeFolder(const QString& path) {
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

// The sound files of a folder in the order the library will meet them.
std::vector<QString> soundsListed(const QString& folder) {
    std::vector<QString> sounds;
    const auto listing = listFolder(folder);
    // A folder that listFolder cannot read gives an empty list.
    if (!listing) return sounds;
    for (const QString& name : listing->files) {
        // Only names ending in lowercase ".wav" are kept, which matches the names these tests
        // create.
        if (name.endsWith(QLatin1String(".wav"))) sounds.push_back(name);
    }
    return sounds;
}

// Subfolders of the root in listing order, the order the mystery draw's generator value indexes;
// empty when the root cannot be listed.
std::vector<QString> subfoldersListed(const QString& root) {
    const auto listing = listFolder(root);
    return listing ? listing->subfolders : std::vector<QString>{};
}

// Position of name in the listing, or -1 when it is absent.
qsizetype indexOf(const std::vector<QString>& names, const QString& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : it - names.begin();
}

// The middle of the generator interval that must select entry i of n.
double middleOf(qsizetype i, std::size_t n) {
    // Entry i owns [i/n, (i+1)/n); the middle keeps clear of both edges so rounding cannot reach a
    // neighbour. For i = 1 of n = 4 this is 1.5 / 4 = 0.375, inside [0.25, 0.5).
    return (static_cast<double>(i) + 0.5) / static_cast<double>(n);
}

// The window's controls, flags and generator around one library, with a library root in a
// temporary folder.
struct Board {
    // Removed together with its contents when the Board is destroyed.
    QTemporaryDir dir;
    QLineEdit pelagonFolder;
    QLineEdit WAVfileName;
    // The Board owns the widgets; the library only receives raw pointers to them.
    std::array<std::unique_ptr<QPushButton>, 30> buttons;
    std::array<std::unique_ptr<QCheckBox>, 30> boxes;
    StateFlags flags;
    ScriptedRandom random;
    // Declared last, so it is destroyed first, before the widgets, flags and generator it refers
    // to.
    std::unique_ptr<SoundLibrary> library;

    Board() {
        std::array<QPushButton*, 30> cmdS{};
        std::array<QCheckBox*, 30> chkS{};
        for (std::size_t k = 0; k < 30; ++k) {
            buttons[k] = std::make_unique<QPushButton>(QStringLiteral("design"));
            boxes[k] = std::make_unique<QCheckBox>();
            // Tristate so a test can set the grey PartiallyChecked state; every box starts
            // Checked, so every numbered switch begins eligible.
            boxes[k]->setTristate(true);
            boxes[k]->setCheckState(Qt::Checked);
            cmdS[k] = buttons[k].get();
            chkS[k] = boxes[k].get();
        }
        // Given with a trailing separator; the captions test shows the library joins folder names
        // straight onto this text.
        pelagonFolder.setText(root());
        library =
            std::make_unique<SoundLibrary>(pelagonFolder, WAVfileName, cmdS, chkS, flags, random);
    }
    // root() ends in '/' and folder() adds its own, so file("", name) holds a double slash that
    // the file system treats as one.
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
    // Clears all thirty boxes, then checks those given by 1-based switch number; checkOnly({})
    // leaves none checked.
    void checkOnly(std::initializer_list<int> switchNumbers) {
        for (auto& box : boxes) box->setCheckState(Qt::Unchecked);
        for (int n : switchNumbers)
            boxes[static_cast<std::size_t>(n - 1)]->setCheckState(Qt::Checked);
    }
};

}  // namespace

class SoundLibraryTest : public QObject {
    Q_OBJECT

private slots:
    // One file alone in a category folder, and what it counts as.
    void fileNameRules_data() {
        // Each row is one file alone in Switch_1: what ReadCategoryLabel returns, whether picking
        // records it as the category name, and whether it is picked as a sound.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isLabel");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("isSound");
        QTest::newRow("label") << "Whales.txt" << true << "Whales" << false;
        QTest::newRow("sound upper case") << "Humpback song.WAV" << false << "" << true;
        // The type is the part between the first and second dot, compared without case:
        // "clip.Wav.bak" has type "Wav" and is a sound, "clip.2.wav" has type "2" and is not.
        QTest::newRow("type after first dot") << "clip.Wav.bak" << false << "" << true;
        QTest::newRow("second dot before extension") << "clip.2.wav" << false << "" << false;
        QTest::newRow("label with trailing part") << "notes.TXT.old" << true << "notes" << false;
        // An empty base still makes a label, whose text is empty; the pick then overwrites the
        // category name with "".
        QTest::newRow("empty label") << ".txt" << true << "" << false;
        QTest::newRow("empty type") << "abc." << false << "" << false;
        QTest::newRow("mixed case label") << "Shrimp Snaps.tXt" << true << "Shrimp Snaps" << false;
        // The type here is "wav", so it is a sound; the trailing "txt" part is ignored.
        QTest::newRow("sound named like a label") << "song.wav.txt" << false << "" << true;
        QTest::newRow("sound with empty base") << ".wav" << false << "" << true;
        // The part between the two dots is empty, so the name is neither label nor sound.
        QTest::newRow("two leading dots") << "..wav" << false << "" << false;
        QTest::newRow("no dot") << "README" << false << "" << false;
        QTest::newRow("no dot but wav-like") << "clipwav" << false << "" << false;
        QTest::newRow("other type") << "clip.mp3" << false << "" << false;
        // The leading blank makes " wav" a different type.
        QTest::newRow("type with blank") << "clip. wav" << false << "" << false;
    }
    void fileNameRules() {
        QFETCH(QString, name);
        QFETCH(bool, isLabel);
        QFETCH(QString, label);
        QFETCH(bool, isSound);
        Board board;
        board.category("Switch_1", {name});
        // Values a pick must leave alone when the file is not a label or not a sound.
        board.flags.categoryName = QStringLiteral("earlier");
        board.WAVfileName.setText(QStringLiteral("kept"));

        QCOMPARE(board.library->ReadCategoryLabel(board.folder("Switch_1")), label);
        const QString path = board.library->PickRandomSound(board.folder("Switch_1"));
        // The pick reads the label too: a label file overwrites categoryName, anything else leaves
        // "earlier".
        QCOMPARE(board.flags.categoryName, isLabel ? label : QStringLiteral("earlier"));
        QCOMPARE(path, isSound ? board.file("Switch_1", name) : QString());
        // A picked sound shows its bare file name in the edit.
        QCOMPARE(board.WAVfileName.text(), isSound ? name : QStringLiteral("kept"));
    }

    // Names without a dot are skipped, wherever they are listed, and do not end the scan.
    void namesWithoutADotDoNotEndTheLabelScan() {
        Board board;
        board.category("Switch_1", {"Whales.txt"});
        // Adds dotless files until the listing no longer puts Whales.txt first, giving up after
        // 100; the next check fails if the file system still lists it first.
        for (int i = 0;
             i < 100 && indexOf(listFolder(board.folder("Switch_1"))->files, "Whales.txt") == 0;
             ++i) {
            touch(board.file("Switch_1", QStringLiteral("README%1").arg(i)));
        }
        QVERIFY(indexOf(listFolder(board.folder("Switch_1"))->files, "Whales.txt") > 0);
        // The scan must step past the dotless names listed ahead of the label.
        QCOMPARE(board.library->ReadCategoryLabel(board.folder("Switch_1")),
                 QStringLiteral("Whales"));
    }

    void theLabelListedLastWins() {
        Board board;
        board.category("Switch_1", {"Alpha.txt", "Bravo.TXT", "Charlie.txt", "x.wav"});
        QString last;
        const auto listing = listFolder(board.folder("Switch_1"));
        QVERIFY(listing.has_value());
        for (const QString& name : listing->files) {
            // The expected label is the base of the last listed name whose type reads "TXT" in any
            // case, so the check holds for any listing order.
            if (name.section('.', 1, 1).toUpper() == "TXT") last = name.section('.', 0, 0);
        }
        QCOMPARE(board.library->ReadCategoryLabel(board.folder("Switch_1")), last);
        board.library->PickRandomSound(board.folder("Switch_1"));
        // PickRandomSound leaves that same last label in the flags.
        QCOMPARE(board.flags.categoryName, last);
    }

    void captionsComeFromTheRootAsItReadsNow() {
        Board board;
        board.category("Switch_1", {"Humpback Whale.txt", "a.wav"});
        board.category("Switch_2", {"a.wav"});
        board.category("Switch_30", {"Ship Noise.txt"});
        board.category("Switch_07", {"Padded.txt"});
        // A button's folder is "Switch_" plus the unpadded number, so "Switch_07" is never read
        // and button 7 stays blank.
        QCOMPARE(board.library->categoryFolder(7), board.root() + "Switch_7");

        board.library->LoadButtonCaptions();
        for (std::size_t k = 0; k < 30; ++k) {
            // Only Switch_1 and Switch_30 have labels; Switch_2 holds a sound without one, so its
            // button is blank.
            const QString expected = k == 0 ? "Humpback Whale" : k == 29 ? "Ship Noise" : "";
            QCOMPARE(board.buttons[k]->text(), expected);
        }

        // Without the separator, joined names such as the temporary path followed directly by
        // "Switch_1" do not exist, and every caption, including those set before, is cleared.
        board.pelagonFolder.setText(board.dir.path());  // no trailing separator
        board.library->LoadButtonCaptions();
        for (const auto& button : board.buttons) QCOMPARE(button->text(), QString());

        // Restoring the separator shows the root text is read anew on every call.
        board.pelagonFolder.setText(board.root());
        board.library->LoadButtonCaptions();
        QCOMPARE(board.buttons[0]->text(), QStringLiteral("Humpback Whale"));
    }

    void eachPickTakesOneValueWhateverTheFolderHolds_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("folderExists");
        // Rows cover sounds, a label alone, an empty folder and a missing one.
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
        board.library->PickRandomSound(board.folder("Switch_1"));
        board.library->PickRandomSound(board.folder("Switch_1"));
        // Each PickRandomSound takes exactly one value, even when there is nothing to choose.
        QCOMPARE(board.random.draws(), 2);
    }

    void aLabelOnlyCategoryGivesNothingButItsLabel() {
        Board board;
        board.category("Switch_1", {"Whales.txt", "notes.doc"});
        board.category("Switch_2", {"x.wav"});
        board.WAVfileName.setText(QStringLiteral("kept"));
        // A label without a sound returns an empty path and leaves the edit as typed, yet still
        // records the label.
        QCOMPARE(board.library->PickRandomSound(board.folder("Switch_1")), QString());
        QCOMPARE(board.WAVfileName.text(), QStringLiteral("kept"));
        QCOMPARE(board.flags.categoryName, QStringLiteral("Whales"));
        // A folder without a label leaves the last label standing.
        QCOMPARE(board.library->PickRandomSound(board.folder("Switch_2")),
                 board.file("Switch_2", "x.wav"));
        QCOMPARE(board.flags.categoryName, QStringLiteral("Whales"));
        // A missing folder gives an empty path.
        QCOMPARE(board.library->PickRandomSound(board.folder("Switch_9")), QString());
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
        QStringList files{"Label.txt"};
        // The label file sits among the sounds and must not be counted as one.
        for (int i = 0; i < count; ++i) files << QStringLiteral("s%1.wav").arg(i);
        board.category("Switch_1", files);
        const std::vector<QString> sounds = soundsListed(board.folder("Switch_1"));
        QCOMPARE(int(sounds.size()), count);

        // Four grid values fall in each sound's interval, so each sound must be hit exactly four
        // times.
        constexpr int kPerSound = 4;
        const int grid = count * kPerSound;
        std::vector<double> values;
        // Midpoints of count * 4 equal steps; for 2 sounds they run 0.0625, 0.1875, … 0.9375, and
        // value k belongs to sound k / 4.
        for (int k = 0; k < grid; ++k) values.push_back((k + 0.5) / grid);
        // Two extreme values follow the grid: 0.0 must give the first listed sound, and the
        // largest double below 1.0 the last, never one past the end.
        values.push_back(0.0);
        values.push_back(std::nextafter(1.0, 0.0));
        board.random.setValues(values);

        std::map<QString, int> hits;
        for (int k = 0; k < grid; ++k) {
            const QString path = board.library->PickRandomSound(board.folder("Switch_1"));
            ++hits[path.section('/', -1)];
            // Values rise along the grid, so the sound chosen follows the listing.
            QCOMPARE(path.section('/', -1), sounds[static_cast<std::size_t>(k / kPerSound)]);
        }
        for (const QString& s : sounds) QCOMPARE(hits[s], kPerSound);
        QCOMPARE(board.library->PickRandomSound(board.folder("Switch_1")),
                 board.file("Switch_1", sounds.front()));
        QCOMPARE(board.library->PickRandomSound(board.folder("Switch_1")),
                 board.file("Switch_1", sounds.back()));
        // The edit shows the file name of the last pick.
        QCOMPARE(board.WAVfileName.text(), sounds.back());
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
            // Each category holds a label and a sound carrying its own number, so a pick can be
            // checked against the folder it came from.
            board.category(
                QStringLiteral("Switch_%1").arg(n),
                {QStringLiteral("Label %1.txt").arg(n), QStringLiteral("sound%1.wav").arg(n)});
        }
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            // The first value selects subfolder i; 0.0 then selects the only sound in it.
            board.random.setValues({middleOf(qsizetype(i), subfolders.size()), 0.0});
            const int drawsBefore = board.random.draws();
            const MysteryPick pick = board.library->PickMysterySound(board.root());
            const QString number = subfolders[i].section('_', 1, 1);
            QCOMPARE(pick.path, board.root() + subfolders[i] + "/sound" + number + ".wav");
            QCOMPARE(pick.label, "Label " + number);
            QCOMPARE(pick.fileName, "sound" + number + ".wav");
            QCOMPARE(board.flags.soundFileName, pick.fileName);
            // The mystery draw clears the edit, giving the file name only through the flags and
            // the pick.
            QCOMPARE(board.WAVfileName.text(), QString());
            QCOMPARE(board.random.draws() - drawsBefore, 2);  // the category, then the sound
        }
    }

    void manySubfoldersAreAllTaken() {
        Board board;
        // 130 empty folders without a number, plus one category: all 131 are candidates, and the
        // middle of Switch_5's slot must reach it wherever it is listed.
        for (int i = 0; i < 130; ++i) makeFolder(board.folder(QStringLiteral("Other%1").arg(i)));
        board.category("Switch_5", {"Whales.txt", "w.wav"});
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        QCOMPARE(int(subfolders.size()), 131);
        board.random.setValues({middleOf(indexOf(subfolders, "Switch_5"), subfolders.size()), 0.0});
        QCOMPARE(board.library->PickMysterySound(board.root()).path,
                 board.file("Switch_5", "w.wav"));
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
        // With one subfolder any value selects it; the stuck-generator test shows a single
        // scripted value keeps being returned.
        board.random.setValues({0.0});
        const MysteryPick pick = board.library->PickMysterySound(board.root());
        // An ineligible name gives no sound; the draw ends once the only subfolder has failed.
        QCOMPARE(pick.path, switchNumber > 0 ? board.file(name, "s.wav") : QString());
        if (switchNumber == 0) return;

        // A grey box is not a checked one; only the box of this switch number matters.
        board.boxes[std::size_t(switchNumber - 1)]->setCheckState(Qt::PartiallyChecked);
        // PartiallyChecked counts as not checked, so the same subfolder now gives nothing.
        QCOMPARE(board.library->PickMysterySound(board.root()).path, QString());
        board.checkOnly({switchNumber});
        // checkOnly clears every other box, showing that only this switch's own box is consulted.
        QCOMPARE(board.library->PickMysterySound(board.root()).path, board.file(name, "s.wav"));
    }

    // An ineligible draw is repeated with new values; the label yielded is the accepted
    // category's own, not one left behind by an earlier scan.
    void anIneligibleDrawIsRepeated() {
        Board board;
        board.category("Switch_1", {"Humpback Whale.txt", "moan.wav"});
        board.category("Switch_2", {"click.wav"});
        board.checkOnly({2});
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        // Two values per attempt: the first attempt lands on Switch_1, whose box is clear, the
        // second on Switch_2. With n = 2 the middles are 0.25 and 0.75.
        board.random.setValues({middleOf(indexOf(subfolders, "Switch_1"), 2), 0.0,
                                middleOf(indexOf(subfolders, "Switch_2"), 2), 0.0});
        // Must be replaced by the accepted sound's name.
        board.flags.soundFileName = QStringLiteral("earlier");
        const MysteryPick pick = board.library->PickMysterySound(board.root());
        QCOMPARE(pick.path, board.file("Switch_2", "click.wav"));
        // Switch_2 has no label file, so the pick's own label is empty.
        QCOMPARE(pick.label, QString());
        QCOMPARE(pick.fileName, QStringLiteral("click.wav"));
        QCOMPARE(board.flags.soundFileName, QStringLiteral("click.wav"));
        // The rejected attempt still scanned Switch_1 and left its label in the flags.
        QCOMPARE(board.flags.categoryName, QStringLiteral("Humpback Whale"));
        QCOMPARE(board.WAVfileName.text(), QString());
        // Two values for each of the two attempts.
        QCOMPARE(board.random.draws(), 4);
    }

    // When no subfolder can give a sound the draw ends with no game, as soon as every
    // subfolder has been seen to fail.
    void aDrawWithNothingEligibleEnds_data() {
        // Each entry is "folder:files", the files comma separated and possibly none; checked lists
        // the switch numbers whose boxes end up checked.
        QTest::addColumn<QStringList>("folders");  // "name:file,file"
        QTest::addColumn<QList<int>>("checked");
        QTest::newRow("every box cleared")
            << QStringList{"Switch_1:a.wav", "Switch_2:b.wav", "Switch_3:c.wav"} << QList<int>{};
        QTest::newRow("checked but silent")
            << QStringList{"Switch_1:L.txt", "Switch_2:", "Switch_3:x.mp3"} << QList<int>{1, 2, 3};
        QTest::newRow("names without a number")
            << QStringList{"Switch:a.wav", "Switch_x:b.wav", "Switch_31:c.wav"}
            << QList<int>{1, 2, 3};
        // Switch_1 has a sound but an unchecked box, Switch_2 is checked but empty, and Other
        // carries no number.
        QTest::newRow("mixed") << QStringList{"Switch_1:a.wav", "Switch_2:", "Other:c.wav"}
                               << QList<int>{2};
    }
    void aDrawWithNothingEligibleEnds() {
        QFETCH(QStringList, folders);
        QFETCH(QList<int>, checked);
        Board board;
        for (const QString& entry : folders) {
            // Everything after the colon; an empty rest makes an empty folder rather than a file
            // with an empty name.
            const QString files = entry.section(':', 1);
            board.category(entry.section(':', 0, 0),
                           files.isEmpty() ? QStringList{} : files.split(','));
        }
        // Clears every box before checking the row's ones.
        board.checkOnly({});
        for (int n : checked) board.boxes[std::size_t(n - 1)]->setCheckState(Qt::Checked);
        // Each subfolder drawn twice in turn, then all of them once more: the draw must stop
        // after it has met the third distinct one.
        board.random.setValues({0.1, 0.0, 0.1, 0.0, 0.5, 0.0, 0.9, 0.0, 0.1, 0.0});
        // Neither may hold a result when no sound is found: the flag keeps "earlier" while the
        // draw clears the edit.
        board.flags.soundFileName = QStringLiteral("earlier");
        board.WAVfileName.setText(QStringLiteral("typed"));
        const MysteryPick pick = board.library->PickMysterySound(board.root());
        QCOMPARE(pick.path, QString());
        QCOMPARE(pick.label, QString());
        QCOMPARE(pick.fileName, QString());
        // With three subfolders, 0.1, 0.5 and 0.9 fall in the first, second and third thirds; the
        // eighth value completes the third distinct subfolder, so the final pair stays unused.
        QCOMPARE(board.random.draws(), 8);
        QCOMPARE(board.flags.soundFileName, QStringLiteral("earlier"));
        QCOMPARE(board.WAVfileName.text(), QString());

        // A second library on a real uniform generator, given no buttons, must also give up rather
        // than draw forever.
        UniformRandom uniform;
        std::array<QPushButton*, 30> cmdS{};
        std::array<QCheckBox*, 30> chkS{};
        for (std::size_t k = 0; k < 30; ++k) chkS[k] = board.boxes[k].get();
        SoundLibrary real(board.pelagonFolder, board.WAVfileName, cmdS, chkS, board.flags, uniform);
        QCOMPARE(real.PickMysterySound(board.root()).path, QString());
    }

    void aRootWithoutCategoriesGivesNoGame_data() {
        QTest::addColumn<bool>("rootExists");
        QTest::newRow("missing root") << false;
        QTest::newRow("no subfolders") << true;
    }
    void aRootWithoutCategoriesGivesNoGame() {
        QFETCH(bool, rootExists);
        Board board;
        // A loose sound in the root itself, which must not count as a category.
        touch(board.file("", "stray.wav"));
        // The missing root is a path under the temporary folder that is never created.
        const QString root = rootExists ? board.root() : board.folder("missing/");
        board.WAVfileName.setText(QStringLiteral("typed"));
        const MysteryPick pick = board.library->PickMysterySound(root);
        QCOMPARE(pick.path, QString());
        QCOMPARE(board.WAVfileName.text(), QString());
        // One value is still drawn when there is no subfolder to choose from.
        QCOMPARE(board.random.draws(), 1);
    }

    // A generator stuck on one value can never reach the eligible folder; the draw still ends.
    void aStuckGeneratorCannotHangTheDraw() {
        Board board;
        board.category("Switch_1", {"a.wav"});
        board.category("Switch_2", {"b.wav"});
        const std::vector<QString> subfolders = subfoldersListed(board.root());
        // Checks only the box of the subfolder listed last, so 0.0, which selects the first
        // listed, always lands on an ineligible one.
        board.checkOnly({subfolders.back() == "Switch_2" ? 2 : 1});
        board.random.setValues({0.0});
        QCOMPARE(board.library->PickMysterySound(board.root()).path, QString());
        // The draw retries more than once, yet ends although the eligible folder is never reached.
        QVERIFY(board.random.draws() > 2);
    }

    void loopingLinksAndUnreadableFilesNeitherCrashNorHang() {
        Board board;
        board.category("Switch_1", {"Whales.txt", "a.wav"});
        // Creates a symbolic link called name holding target as given, so a relative target
        // resolves against the link's own folder.
        const auto link = [&](const QString& target, const QString& name) {
            QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                               QFile::encodeName(name).constData()),
                     0);
        };
        // A link to itself inside the category.
        link("loop.wav", board.file("Switch_1", "loop.wav"));
        // Switch_2 at the root is a link to itself.
        link("Switch_2", board.folder("Switch_2"));
        // Switch_3 points at Switch_1 by absolute path, a second route to a real category.
        link(board.folder("Switch_1"), board.folder("Switch_3"));
        // A link to "." inside Switch_1 makes a folder that contains itself.
        link(".", board.file("Switch_1", "Switch_1"));
        // The only sound becomes unreadable, yet the pick below still returns its path.
        QCOMPARE(::chmod(QFile::encodeName(board.file("Switch_1", "a.wav")).constData(), 0), 0);

        board.library->LoadButtonCaptions();
        // The label is still found beside the looping link, the self-containing folder and the
        // unreadable sound.
        QCOMPARE(board.buttons[0]->text(), QStringLiteral("Whales"));
        QCOMPARE(board.buttons[1]->text(), QString());
        QCOMPARE(board.buttons[2]->text(), QStringLiteral("Whales"));  // a linked category counts
        QCOMPARE(board.library->PickRandomSound(board.folder("Switch_1")),
                 board.file("Switch_1", "a.wav"));
        board.checkOnly({2});
        // Only Switch_2, the self-link, is checked, so nothing is eligible.
        QCOMPARE(board.library->PickMysterySound(board.root()).path, QString());
    }
};

// QTEST_MAIN rather than the GUI-less variant, because Board builds widgets, which need an
// application object.
QTEST_MAIN(SoundLibraryTest)
#include "sound_library_test.moc"
