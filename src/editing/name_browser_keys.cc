#include <algorithm>

#include "editing/name_browser.h"
#include "editing/name_browser_mouse.h"
#include "editing/name_find.h"
#include "editing/paging.h"
#include "editing/sound_alike_keys.h"
#include "platform/key_codes.h"

namespace kinlex {
namespace {

// The cell an arrow key aims at; the highlight's own cell when the move
// is not possible.
BrowserCell moveTarget(const RunState& state, const NameBrowser& browser, int key) {
  const BrowserCell here = browser.highlight;
  int row = here.row;
  int column = here.column;
  switch (key) {
    case kKeyUp:
      if (row > 1) {
        --row;
      } else if (column > 1) {
        row = kPageRows;
        column -= kCellColumnStep;
      }
      break;
    case kKeyDown:
      if (row < kPageRows) {
        ++row;
      } else if (column < kLastCellColumn) {
        row = 1;
        column += kCellColumnStep;
      }
      break;
    case kKeyRight:
      if (column < kLastCellColumn) {
        column += kCellColumnStep;
        // Right of the last name on a short page: on to the first cell of
        // the next row, or nowhere from the bottom row.
        if (cellIndex(browser, row, column) > state.nameCount) {
          if (row == kPageRows) return here;
          ++row;
          column = 1;
        }
      } else if (row < kPageRows) {
        ++row;
        column = 1;
      }
      break;
    case kKeyLeft:
      if (column > 1) {
        column -= kCellColumnStep;
      } else if (row > 1) {
        --row;
        column = kLastCellColumn;
      }
      break;
    default:
      break;
  }
  BrowserCell target{row, column, cellIndex(browser, row, column)};
  // A blank cell on a short last page is never highlighted.
  if (target.index > state.nameCount) return here;
  return target;
}

}  // namespace

void moveHighlight(RunState& state, NameBrowser& browser, int key) {
  BrowserCell target = moveTarget(state, browser, key);
  browser.previousHighlight = browser.highlight;
  browser.highlight = target;
  redrawHighlight(state, browser);
}

BrowserAction handleNameBrowserKey(RunState& state, NameBrowser& browser, int key) {
  browser.editReport.clear();  // an edit's report lasts until the next key
  if (const auto event = mouseEventOf(key)) return handleNameBrowserMouse(state, browser, *event);
  browser.clickedIndex = 0;
  if (auto action = handleFindKey(state, browser, key)) return *action;
  if (auto action = sharedBrowserKey(key, browser.lastShown, state.nameCount, kCellsPerPage, &browser.pageFirst)) return *action;
  switch (key) {
    case kKeyUp:
    case kKeyDown:
    case kKeyRight:
    case kKeyLeft:
      moveHighlight(state, browser, key);
      return BrowserAction::Handled;
    case kKeyEnter:
      return editHighlightedName(state, browser, false);
    case kKeyCtrlF10:
      return editHighlightedName(state, browser, true);
    case kKeyF2:
      return showSoundAlikes(state, browser);
    case kKeyF4:
      return goToNextMisspelling(state, browser);
    default:
      return BrowserAction::Handled;
  }
}

}  // namespace kinlex
