#pragma once

// The shape of the board: thirty categories, each with its button and its selection box.
namespace board {

constexpr int kCategoryCount = 30;
// The selection boxes stand in columns of nine; the first three columns have a CLR button.
constexpr int kBoxesPerColumn = 9;
constexpr int kClearButtonCount = 3;

// Port values 1 to 14 play their category, 15 starts a mystery game, 16 a timed live capture.
constexpr int kLastCategoryPortValue = 14;
constexpr int kMysteryPortValue = 15;
constexpr int kTimedLivePortValue = 16;

}  // namespace board
