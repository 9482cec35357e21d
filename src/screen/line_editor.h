// The line editor: one line of text of bounded length, edited in place on
// the screen with insert and overwrite modes and word moves.
#pragma once

#include <string>

namespace kinlex {

// Edits text in place from the current cursor position, in the current
// colours, until Enter; on return the text has no trailing blanks. Every
// call starts in insert mode with the cursor at the start of the text.
void editLine(std::string& text, int maxLength);

// A short tone for keys that do nothing: 999 Hz for one clock tick.
void beep();

}  // namespace kinlex
