#pragma once

#include "board/board_model.h"

class QObject;
class TapFilter;
struct WindowControls;

// Ties each control's signal to the board's handler for it, passing the control's value as it
// stands at that moment. The press buttons (categories, Mystery, the Stops) reach the board
// only through `taps`, which takes out a touch screen's doubled taps. The connections live as
// long as `context`; `taps` outlives them.
void bindControls(const WindowControls& controls, BoardModel& board, QObject& context,
                  TapFilter& taps);

// The start values of the controls the board consults after they change, read from the
// controls as built.
BoardModel::Controls startValuesOf(const WindowControls& controls);
