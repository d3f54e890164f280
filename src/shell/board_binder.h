#pragma once

#include "board/board_model.h"

class QObject;
struct WindowControls;

// Ties each control's signal to the board's handler for it, passing the control's value as it
// stands at that moment. The connections live as long as `context`.
void bindControls(const WindowControls& controls, BoardModel& board, QObject& context);

// The start values of the controls the board consults after they change, read from the
// controls as built.
BoardModel::Controls startValuesOf(const WindowControls& controls);
