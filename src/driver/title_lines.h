// The shaded top of the backdrop and of the closing screen with the program's
// three title lines, shared by both.
#pragma once

namespace kinlex {

// Rows 1..shadedRows full of the dark shade (grey on black), then the title
// lines in yellow from firstTitleRow; leaves the colours at grey on black.
void drawShadeAndTitles(int shadedRows, int firstTitleRow);

}  // namespace kinlex
