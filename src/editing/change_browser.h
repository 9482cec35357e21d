// The change browser: the change list one record a line, 20 lines a page;
// the user reviews the marked replacements and deletions and withdraws
// any of them before the rebuild.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editing/browser_action.h"
#include "run/run_state.h"

namespace kinlex {

// Runs until Esc, converts the change list to old name numbers
// (convertChangeList) and returns; Alt-F5 ends the program. Returns at once
// when there are no changes.
void runChangeBrowser(RunState& state);

constexpr int kChangeRows = 20;

struct ChangeLine {
  int row = 1;
  int32_t record = 0;
};

struct ChangeBrowser {
  int32_t pageFirst = 1;  // record on row 1
  int32_t lastShown = 0;
  ChangeLine highlight;
  ChangeLine previousHighlight;
  ChangeLine savedHighlight;
  bool restoreHighlight = false;
  int lastKey = 0;  // after Down the drawing keeps the highlight it was given
  // The names that merge because their texts are identical, listed after
  // the records: lines changeCount + 1 on. They cannot be withdrawn.
  std::vector<NameMerge> merges;
  int32_t lineCount = 0;  // records and merges
};

// Finds the merges of identical names afresh (after a withdrawal the
// unmarked name can join a group) and counts the lines.
void learnChangeLines(RunState& state, ChangeBrowser& browser);

// The text of record k: "This change deleted" for a withdrawn record (with a
// full stop when repainted after an arrow move), else the name and what
// becomes of it.
std::string changeLineText(RunState& state, int32_t k, bool arrowRepaint);
// The text of line k: a record's, or for the lines after the records a
// merge: "Braun            merges with the Braun above (cannot be withdrawn)".
std::string changeBrowserLineText(RunState& state, const ChangeBrowser& browser, int32_t k, bool arrowRepaint);

void drawChangePage(RunState& state, ChangeBrowser& browser);
// Repaints the previous highlight's line and the highlighted one.
void redrawChangeHighlight(RunState& state, const ChangeBrowser& browser);
// A key code, or a mouse code of platform/mouse_event.h: a click on a line
// highlights it, the wheel pages.
BrowserAction handleChangeBrowserKey(RunState& state, ChangeBrowser& browser, int key);
// The line shown on a screen row of the page, or 0 (no line there).
int32_t changeLineAt(const ChangeBrowser& browser, int row);

}  // namespace kinlex
