#include "editing/change_browser.h"

#include <algorithm>
#include <cstdlib>

#include "editing/change_list.h"
#include "editing/paging.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"
#include "run/run_state.h"
#include "screen/key_input.h"

namespace kinlex {
namespace {

void moveUp(RunState& state, ChangeBrowser& browser) {
  browser.previousHighlight = browser.highlight;
  if (browser.highlight.row == 1) {
    browser.pageFirst = std::max<int32_t>(1, browser.pageFirst - 1);
    drawChangePage(state, browser);
    return;
  }
  browser.highlight = {browser.highlight.row - 1, browser.highlight.record - 1};
  redrawChangeHighlight(state, browser);
}

void moveDown(RunState& state, ChangeBrowser& browser) {
  browser.previousHighlight = browser.highlight;
  ChangeLine next{browser.highlight.row + 1, browser.highlight.record + 1};
  if (next.record > browser.lineCount) {
    redrawChangeHighlight(state, browser);
    return;
  }
  if (next.row > kChangeRows) {
    // The page scrolls by one; the highlight stays on the bottom row, on
    // the record that was just below the page.
    browser.pageFirst += 1;
    browser.highlight = {kChangeRows, next.record};
    drawChangePage(state, browser);
    return;
  }
  browser.highlight = next;
  redrawChangeHighlight(state, browser);
}

// The mark on the name goes (its count is positive again) and the record is
// overwritten with zeros; it keeps its place in the list.
void withdrawChange(RunState& state, ChangeBrowser& browser) {
  ChangeRecord change = readChange(state, browser.highlight.record);
  fetchElement(state.tableHandle, change.oldRef, &workEntry);
  if (workEntry.useCount < 0) {
    workEntry.useCount = std::abs(workEntry.useCount);
    storeElement(state.tableHandle, change.oldRef, &workEntry);
  }
  writeChange(state, browser.highlight.record, 0, 0);
  learnChangeLines(state, browser);
  browser.savedHighlight = browser.highlight;
  browser.restoreHighlight = true;
}

// A click (or double click) on a line of the page highlights it; the wheel
// pages as PageUp and PageDown do.
BrowserAction handleChangeBrowserMouse(RunState& state, ChangeBrowser& browser, const MouseEvent& event) {
  if (event.action == MouseAction::kWheelUp) return handleChangeBrowserKey(state, browser, kKeyPageUp);
  if (event.action == MouseAction::kWheelDown) return handleChangeBrowserKey(state, browser, kKeyPageDown);
  const int32_t record = changeLineAt(browser, event.row);
  if (record == 0) return BrowserAction::Handled;
  browser.previousHighlight = browser.highlight;
  browser.highlight = {event.row, record};
  redrawChangeHighlight(state, browser);
  return BrowserAction::Handled;
}

}  // namespace

int32_t changeLineAt(const ChangeBrowser& browser, int row) {
  if (row < 1 || row > kChangeRows) return 0;
  const int32_t line = browser.pageFirst + row - 1;
  return line <= browser.lastShown && line <= browser.lineCount ? line : 0;
}

BrowserAction handleChangeBrowserKey(RunState& state, ChangeBrowser& browser, int key) {
  if (const auto event = mouseEventOf(key)) return handleChangeBrowserMouse(state, browser, *event);
  browser.lastKey = key;
  if (auto action = sharedBrowserKey(key, browser.lastShown, browser.lineCount, kChangeRows, &browser.pageFirst)) return *action;
  switch (key) {
    case kKeyUp:
      moveUp(state, browser);
      return BrowserAction::Handled;
    case kKeyDown:
      moveDown(state, browser);
      return BrowserAction::Handled;
    case kKeyCtrlF10:
      // A merge line has nothing to withdraw: the key is ignored there.
      if (browser.highlight.record > state.changeCount) return BrowserAction::Handled;
      withdrawChange(state, browser);
      return BrowserAction::RedrawPage;
    default:
      return BrowserAction::Handled;
  }
}

void runChangeBrowser(RunState& state) {
  if (state.changeCount <= 0) return;
  ChangeBrowser browser;
  learnChangeLines(state, browser);
  for (;;) {
    drawChangePage(state, browser);
    BrowserAction action;
    do {
      action = handleChangeBrowserKey(state, browser, readInput());
    } while (action == BrowserAction::Handled);
    if (action == BrowserAction::Leave) {
      convertChangeList(state);
      return;
    }
    if (action == BrowserAction::Quit) quitEditing(state);
  }
}

}  // namespace kinlex
