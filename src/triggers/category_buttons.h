#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <array>
#include <functional>

class SoundLibrary;
class WaveFile;

// The thirty category buttons and the three CLR buttons of the selection boxes. A click plays a
// random sound of its category at once, whatever else is under way; the boxes are read only by
// the mystery draw.
class CategoryButtons {
public:
    static constexpr int kCategoryCount = 30;
    static constexpr int kBoxesPerColumn = 9;
    static constexpr int kClearButtonCount = 3;

    CategoryButtons(SoundLibrary& library, WaveFile& wavFile, QPushButton& cmdStopFile,
                    std::array<QCheckBox*, kCategoryCount> chkS,
                    std::function<void()> startPlayback, std::function<void()> stopPlayback);

    // Category button k (0 to 29) belongs to switch number k + 1.
    void onCategoryClicked(int k);
    // CLR button k (0 to 2) clears selection boxes 9k to 9k + 8; the fourth column has none.
    void onClearClicked(int k);

private:
    SoundLibrary& library_;
    WaveFile& wavFile_;
    QPushButton& cmdStopFile_;
    std::array<QCheckBox*, kCategoryCount> chkS_;
    std::function<void()> startPlayback_;
    std::function<void()> stopPlayback_;
};
