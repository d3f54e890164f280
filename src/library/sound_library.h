#pragma once

#include <QString>
#include <array>
#include <cstddef>

#include "flags/state_flags.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class RandomSource;

// The outcome of a mystery draw. An empty path means no game: nothing could be drawn.
struct MysteryPick {
    QString path;
    QString label;     // label of the category accepted; empty when it has no label file
    QString fileName;  // the sound's file name, as written to soundFileName
};

// Reads the sound library: a root folder of category folders "Switch_1" ... "Switch_30", each
// with a label file (type TXT, its base is the label) and sound files (type WAV). The type is
// the text between a name's first and second dot, upper-cased. Everything is read from disk
// afresh at every call; nothing is kept between calls.
class SoundLibrary {
public:
    SoundLibrary(QLineEdit& pelagonFolder, QLineEdit& WAVfileName,
                 std::array<QPushButton*, 30> cmdS, std::array<QCheckBox*, 30> chkS,
                 StateFlags& flags, RandomSource& random);

    // The root text as it stands now, used verbatim as a prefix, + "Switch_" + N.
    QString categoryFolder(int switchNumber) const;

    // Captions category button N - 1 with the label of switch N's folder, for N = 1 to 30.
    void LoadButtonCaptions();

    // The base of the last label file listed in the folder, or empty text.
    QString ReadCategoryLabel(const QString& folder) const;

    // Draws one sound file of the folder, uniformly, with one generator value (also when there
    // is none). Writes categoryName for every label file met; on success shows the file name
    // in WAVfileName and returns folder + "/" + name, else returns empty text.
    QString PickRandomSound(const QString& folder);

    // Draws a subfolder of the root uniformly (one generator value), then a sound in it with
    // PickRandomSound (one more), until a draw lands on a category whose selection box is
    // checked and which has a sound. Ends with an empty pick when there is no subfolder or every
    // subfolder has been found ineligible. Blanks WAVfileName before and after; sets
    // soundFileName when it accepts a sound.
    MysteryPick PickMysterySound(const QString& root);

private:
    struct Draw {
        QString path;
        QString label;  // label of the folder drawn from, empty when it has none
    };
    Draw drawSound(const QString& folder);

    QLineEdit& pelagonFolder_;
    QLineEdit& WAVfileName_;
    std::array<QPushButton*, 30> cmdS_;
    std::array<QCheckBox*, 30> chkS_;
    StateFlags& flags_;
    RandomSource& random_;
};
