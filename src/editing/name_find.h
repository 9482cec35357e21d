// Finding a name by its first letters in the name browser: a letter or
// digit starts a find, row 25 shows "Find: " and the letters typed, and
// the highlight goes to the first name in table order that starts with
// them (letter case folded). Further characters narrow, Backspace widens,
// F3 goes on to the next such name (wrapping); Esc and Enter only end the
// find. No key of a find edits, deletes, proceeds or quits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editing/browser_action.h"
#include "editing/name_browser.h"
#include "run/run_state.h"

namespace kinlex {

// Whether the key starts a find: a letter (accented letters of the PC
// character set included) or a digit.
bool startsFind(int key);

// What the find does with a key while it is active, or with a key that
// starts one or repeats the last one (F3); nothing when the key is the
// browser's own (a cursor or paging key, which end the find first, or any
// key while no find is active).
std::optional<BrowserAction> handleFindKey(RunState& state, NameBrowser& browser, int key);

// The first entry in table order whose name starts with the text (letter
// case folded) after entry `after`, wrapping to the first; 0 when none
// does. `after` 0 gives the first of all. A binary search on the table,
// which is sorted by name but for the entries renamed in this browser.
int32_t nextNameStartingWith(RunState& state, const NameBrowser& browser, const std::string& text, int32_t after);

// Moves the highlight to the entry: on this page, a repaint of the two
// cells (Handled); else the page that holds it (RedrawPage).
BrowserAction showEntry(RunState& state, NameBrowser& browser, int32_t index);

// The text of row 25 while the find is active.
std::string findRowText(const NameBrowser& browser);

// Notes a rename made in the browser, so finds and sound-alikes go by the
// new text.
void rememberRename(NameBrowser& browser, int32_t index, const std::string& oldName, const std::string& newName);

}  // namespace kinlex
