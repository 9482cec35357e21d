#include "editing/name_browser_mouse.h"

#include "platform/key_codes.h"

namespace kinlex {

BrowserCell nameCellAt(const RunState& state, const NameBrowser& browser, int row, int column) {
  if (row < 1 || row > kPageRows || column < 1 || column > kLastCellColumn + kCellColumnStep - 1) return {};
  const int cellColumn = 1 + (column - 1) / kCellColumnStep * kCellColumnStep;
  const int32_t index = cellIndex(browser, row, cellColumn);
  if (index > browser.lastShown || index > state.nameCount) return {};
  return {row, cellColumn, index};
}

BrowserAction handleNameBrowserMouse(RunState& state, NameBrowser& browser, const MouseEvent& event) {
  browser.find.active = false;
  const int32_t clicked = browser.clickedIndex;
  browser.clickedIndex = 0;
  switch (event.action) {
    case MouseAction::kWheelUp:
      return handleNameBrowserKey(state, browser, kKeyPageUp);
    case MouseAction::kWheelDown:
      return handleNameBrowserKey(state, browser, kKeyPageDown);
    case MouseAction::kClick:
    case MouseAction::kDoubleClick:
      break;
  }
  const BrowserCell cell = nameCellAt(state, browser, event.row, event.column);
  if (cell.index == 0) return BrowserAction::Handled;
  // A double click edits when its first press was the click just before on
  // this name. One whose first press went to another screen (a menu, the
  // sound-alike list) only highlights.
  if (event.action == MouseAction::kDoubleClick && cell.index == clicked && cell.index == browser.highlight.index)
    return editHighlightedName(state, browser, false);
  if (event.action == MouseAction::kClick) browser.clickedIndex = cell.index;
  browser.previousHighlight = browser.highlight;
  browser.highlight = cell;
  redrawHighlight(state, browser);
  return BrowserAction::Handled;
}

}  // namespace kinlex
