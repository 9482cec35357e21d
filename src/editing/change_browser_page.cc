/*
 * Turns the change records and the identical-name merges into one run of numbered lines and paints
 * them, a page at a time or just the two lines a highlight move touches. The merges and line count
 * are learned first, since both painting paths look lines up through them. A page draw also
 * settles the highlight and the last line shown, which the key and mouse handling then work from.
 */
#include "editing/change_browser.h"
#include "editing/change_list.h"
#include "editing/identical_names.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/trim_right.h"

namespace kinlex {
namespace {

std::string entryNameAt(RunState& state, int32_t index) {
  fetchElement(state.tableHandle, index, &workEntry);
  return entryName(workEntry);
}

// Nothing is cleared first: the text on screen is the same or, for a withdrawn record, one full
// stop shorter, so it is covered completely.
void paintLine(RunState& state, const ChangeBrowser& browser, const ChangeLine& line, ColourPair colours,
               bool arrowRepaint) {
  setColours(colours.foreground, colours.background);
  moveCursor(line.row, 1, false);
  writeText(changeBrowserLineText(state, browser, line.record, arrowRepaint));
}

void drawHelpLines(const RunState& state) {
  const ColourPair list = state.palette.listColours;
  setColours(list.foreground, list.background);
  moveCursor(22, 1, false);
  writeText(std::string("Use <PageUp>, <PageDown> to view changes, ") + '\x18' + ' ' + '\x19' +
            " to hilite names, <Esc> to proceed,");
  moveCursor(23, 1, false);
  writeText("<Ctrl-F10> to delete the change, <Alt-F5> to quit the program,");
  moveCursor(24, 1, false);
  writeText("and <Home> and <End> to go to the beginning and end of the changes.");
}

}  // namespace

std::string changeLineText(RunState& state, int32_t k, bool arrowRepaint) {
  ChangeRecord change = readChange(state, k);
  // Tested before newRef, because a withdrawn record has zeros in both and would otherwise pass
  // for a deletion of entry 0.
  if (change.oldRef == 0) return arrowRepaint ? "This change deleted." : "This change deleted";
  std::string text = entryNameAt(state, change.oldRef);
  if (change.newRef == 0) return text + " to be deleted";
  return text + " replaced by " + entryNameAt(state, change.newRef);
}

void learnChangeLines(RunState& state, ChangeBrowser& browser) {
  browser.merges = findIdenticalMerges(state);
  browser.lineCount = state.changeCount + static_cast<int32_t>(browser.merges.size());
}

std::string changeBrowserLineText(RunState& state, const ChangeBrowser& browser, int32_t k, bool arrowRepaint) {
  if (k <= state.changeCount) return changeLineText(state, k, arrowRepaint);
  const NameMerge& merge = browser.merges.at(static_cast<size_t>(k - state.changeCount - 1));
  const std::string merged = entryNameAt(state, merge.merged);
  // Withdrawing would only bring the duplicate back.
  return merged + " merges with the " + trimRight(entryNameAt(state, merge.kept)) + " above (cannot be withdrawn)";
}

void drawChangePage(RunState& state, ChangeBrowser& browser) {
  if (browser.lineCount < state.changeCount) learnChangeLines(state, browser);
  const ColourPair list = state.palette.listColours;
  setColours(list.foreground, list.background);
  clearScreen();

  int row = 1;
  for (int32_t k = browser.pageFirst; k <= browser.lineCount && row <= kChangeRows; ++k, ++row) {
    setColours(list.foreground, list.background);
    moveCursor(row, 1, false);
    writeText(changeBrowserLineText(state, browser, k, false));
    if (row == 1) {
      browser.pageFirst = k;
      // After a Down scroll the highlight stays on the bottom row.
      if (browser.lastKey != kKeyDown) browser.highlight = {1, k};
      // After a withdrawal this overrides the jump to row 1, once only, so the user stays on the
      // withdrawn line.
      if (browser.restoreHighlight) {
        browser.highlight = browser.savedHighlight;
        browser.restoreHighlight = false;
      }
    }
    browser.lastShown = k;
  }

  paintLine(state, browser, browser.highlight, state.palette.highlightColours, false);
  drawHelpLines(state);
}

// The order matters when Down is pressed on the last line: both highlights are then the same, and
// the second paint leaves it in highlight colours.
void redrawChangeHighlight(RunState& state, const ChangeBrowser& browser) {
  paintLine(state, browser, browser.previousHighlight, state.palette.listColours, true);
  paintLine(state, browser, browser.highlight, state.palette.highlightColours, true);
}

}  // namespace kinlex
