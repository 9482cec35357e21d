// The name browser: the whole name table, 80 names a page with their use
// counts; the user restyles, renames, replaces or deletes the highlighted
// name. Replacements and deletions go to the change list at once and mark
// the name with a negative use count.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editing/browser_action.h"
#include "editing/change_list.h"
#include "run/run_state.h"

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

constexpr int32_t kUnchanged = -1;

// What the rebuild will do with each entry, as far as the browser knows:
// learnt for every entry in the browser's idle time after the first page is
// shown, and again after every edit. Until then each entry's fate is found
// on its own when it is asked for (editing/name_status.h).
struct NameFates {
  bool complete = false;            // the arrays below hold every entry's fate
  std::vector<int32_t> changedTo;   // by index: kUnchanged, 0 (deleted) or the replacement's index
  std::vector<uint16_t> mergesInto;  // by index: 0, or the first entry of identical text
  std::vector<uint16_t> mergedHere;  // by index: how many identical entries merge into it
  std::vector<int32_t> mergedUses;  // by index: the uses those entries bring
  int32_t rootIndex = 0;            // the root: the first root-named entry in file order
  // The change records (old, new table index; old 0 when withdrawn) as read
  // when the browser started, for the fates found one at a time.
  std::vector<ChangeRecord> changes;
};

class SoundAlikeIndex;

// A find by first letters (editing/name_find.h).
struct NameFind {
  bool active = false;   // row 25 is the find's
  std::string text;      // typed so far; kept after the find for F3
  bool noMatch = false;  // no name starts with the text
};

struct NameBrowser {
  int32_t pageFirst = 1;   // entry in the top-left cell
  int32_t lastShown = 0;   // last entry drawn on the page
  BrowserCell highlight;
  BrowserCell previousHighlight;
  BrowserCell savedHighlight;  // put back by the redraw after an edit
  bool restoreHighlight = false;
  NameFates fates;
  std::string editReport;  // what the last edit did; on the status line until the next key
  int32_t clickedIndex = 0;  // the name the last input clicked on; 0 after any other input
  NameFind find;
  // The names the browser started with, of the entries renamed since: the
  // table stays sorted on them.
  std::map<int32_t, std::string> renamedFrom;
  // Built in the browser's idle time (editing/sound_alikes.h); follows the renames.
  std::shared_ptr<SoundAlikeIndex> soundAlikes;
  // By index, as F4 learns it: the most used alike of the entry (0 none,
  // the entry itself not asked yet; 16 bits, as a name file's numbers).
  // Only a rename changes it (uses change only from 0 to 1, when an unused
  // name becomes a replacement), so a rename clears it.
  std::vector<uint16_t> mostUsedAlike;
};

// The entry shown in a cell of the current page.
inline int32_t cellIndex(const NameBrowser& browser, int row, int column) {
  return browser.pageFirst + (column - 1) + (row - 1);
}

// Clears the screen and draws the page from pageFirst, the highlight, the
// help lines and the status line.
void drawNamePage(RunState& state, NameBrowser& browser);
// Repaints the previous highlight's cell in listColours and the highlight's
// in highlightColours, each fetched afresh.
void redrawHighlight(RunState& state, const NameBrowser& browser);

// A key code, or a mouse code of platform/mouse_event.h (editing/name_browser_mouse.h).
BrowserAction handleNameBrowserKey(RunState& state, NameBrowser& browser, int key);
// Moves the highlight by an arrow key and repaints the two cells.
void moveHighlight(RunState& state, NameBrowser& browser, int key);
// Enter (deletion false) or Ctrl-F10 (deletion true) on the highlight.
BrowserAction editHighlightedName(RunState& state, NameBrowser& browser, bool deletion);
// The highlighted name given `text` exactly as if it had been typed in
// the edit box after Enter: the same dialog, refusals, notices and change
// record.
BrowserAction replaceHighlightedNameBy(RunState& state, NameBrowser& browser, const std::string& text);

}  // namespace kinlex
