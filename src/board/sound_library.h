#pragma once

#include <QString>
#include <QStringList>
#include <bitset>
#include <optional>

#include "board/board_constants.h"

class RandomSource;

// One sound drawn from one category folder.
struct SoundDraw {
    QString path;      // folder + "/" + file name; empty when the folder gave no sound
    QString fileName;  // the file name alone
    // The base of the last label file listed in the folder; none when it holds no label file.
    std::optional<QString> label;
};

// The outcome of a mystery draw. An empty path means no game: nothing could be drawn.
struct MysteryDraw {
    QString path;
    QString fileName;
    QString label;     // label of the category accepted; empty when it has no label file
    int category = 0;  // the switch number of the category accepted; 0 with no game
    // The last label met in any folder drawn from, accepted or not; none when no folder had one.
    std::optional<QString> lastLabelMet;
};

// The rules of the sound library: a root folder of category folders "Switch_1" ... "Switch_30",
// each with a label file (type TXT, its base is the label) and sound files (type WAV). The type
// is the text between a name's first and second dot, upper-cased. Everything is read from disk
// afresh at every call; nothing is kept between calls.
class SoundLibrary {
public:
    using Selection = std::bitset<board::kCategoryCount>;

    explicit SoundLibrary(RandomSource& random) : random_(random) {}

    // The root text used verbatim as a prefix, + "Switch_" + N.
    static QString categoryFolder(const QString& root, int switchNumber);

    // The base of the last label file listed in the folder, or empty text.
    static QString readCategoryLabel(const QString& folder);

    // Every sound file of the folder, each as folder + "/" + its name, in the listing's order.
    static QStringList soundPaths(const QString& folder);

    // Draws one sound file of the folder, uniformly, with one generator value (also when there
    // is none).
    SoundDraw pickRandomSound(const QString& folder);

    // Draws a subfolder of the root uniformly (one generator value), then a sound in it with
    // pickRandomSound (one more), until a draw lands on a category whose switch number is in
    // `selected` and which has a sound. Ends with an empty draw when there is no subfolder or
    // every subfolder has been found ineligible.
    MysteryDraw pickMysterySound(const QString& root, const Selection& selected);

private:
    RandomSource& random_;
};
