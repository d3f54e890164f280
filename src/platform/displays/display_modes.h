#pragma once

// The mode values the trace displays take. What each one draws is the display's own affair;
// the names say what the board asks for.

// Spectrum display: bars side by side, or bars with a gap between them.
enum class SpectrumMode : int { Bars = 3, SeparatedBars = 5 };

// Oscilloscope display: one trace per frame, or a trace that rolls along with the signal.
enum class ScopeMode : int { Frames = 0, Rolling = 3 };
