// The backdrop every phase draws under its message: the shaded top with the
// program's three title lines and the trademark lines, blank rows below. The
// shaded top is shared with the closing screen.
#pragma once

namespace kinlex {

// Rows 1..shadedRows full of the dark shade (grey on black), then the title
// lines in yellow from firstTitleRow; leaves the colours at grey on black.
void drawShadeAndTitles(int shadedRows, int firstTitleRow);

// The whole backdrop (the title screen); leaves the colours at grey on black.
void showTitleScreen();

}  // namespace kinlex
