// The name browser: the whole name table, 80 names a page with their use
// counts; the user restyles, renames, replaces or deletes the highlighted
// name. Replacements and deletions go to the change list at once and mark
// the name with a negative use count.
#pragma once

#include <cstdint>

#include "driver/run_state.h"
#include "editing/browser_action.h"

namespace kinlex {

// Runs until Esc (back to the driver with state.changeCount and the edited
// table); Alt-F5 ends the program. An empty table returns at once. Needs
// the change list opened by openChangeList.
void runNameBrowser(RunState& state);

// Page geometry: four cell columns at screen columns 1, 21, 41, 61 with 20
// cells each.
constexpr int kPageRows = 20;
constexpr int kCellColumnStep = 20;
constexpr int kLastCellColumn = 61;
constexpr int kCellsPerPage = 80;

struct BrowserCell {
  int row = 1;
  int column = 1;
  int32_t index = 0;
};

struct NameBrowser {
  int32_t pageFirst = 1;   // entry in the top-left cell
  int32_t lastShown = 0;   // last entry drawn on the page
  BrowserCell highlight;
  BrowserCell previousHighlight;
  BrowserCell savedHighlight;  // put back by the redraw after an edit
  bool restoreHighlight = false;
};

// The entry shown in a cell of the current page.
inline int32_t cellIndex(const NameBrowser& browser, int row, int column) {
  return browser.pageFirst + (column - 1) + (row - 1);
}

// Clears the screen and draws the page from pageFirst, the highlight and
// the help lines.
void drawNamePage(RunState& state, NameBrowser& browser);
// Repaints the previous highlight's cell in listColours and the highlight's
// in highlightColours, each fetched afresh.
void redrawHighlight(RunState& state, const NameBrowser& browser);

BrowserAction handleNameBrowserKey(RunState& state, NameBrowser& browser, int key);
// Moves the highlight by an arrow key and repaints the two cells.
void moveHighlight(RunState& state, NameBrowser& browser, int key);
// Enter (deletion false) or Ctrl-F10 (deletion true) on the highlight.
BrowserAction editHighlightedName(RunState& state, NameBrowser& browser, bool deletion);

}  // namespace kinlex
