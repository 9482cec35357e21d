// The mouse in the name browser: a click on a name highlights it, a double
// click (the terminal's click and the second press) edits it as Enter does,
// the wheel pages as
// PageUp and PageDown do. Any mouse action ends a find, as a cursor key does.
#pragma once

#include "editing/browser_action.h"
#include "editing/name_browser.h"
#include "platform/mouse_event.h"
#include "run/run_state.h"

namespace kinlex {

// The cell of the page under a screen cell; index 0 when no name is shown
// there (rows 21-25, a blank cell of a short last page).
BrowserCell nameCellAt(const RunState& state, const NameBrowser& browser, int row, int column);

BrowserAction handleNameBrowserMouse(RunState& state, NameBrowser& browser, const MouseEvent& event);

}  // namespace kinlex
