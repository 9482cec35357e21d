#include "editing/name_browser.h"

#include "editing/change_list.h"
#include "editing/name_status.h"
#include "editing/sound_alikes.h"
#include "screen/key_input.h"

namespace kinlex {

void runNameBrowser(RunState& state) {
  if (state.nameCount <= 0) return;
  NameBrowser browser;
  learnNameFates(state, browser);
  // Built now, while the screen still shows the phase before, so that F2
  // and F4 answer at once.
  soundAlikeIndex(state, browser);
  for (;;) {
    drawNamePage(state, browser);
    BrowserAction action;
    do {
      action = handleNameBrowserKey(state, browser, readInput());
      if (action == BrowserAction::Handled) drawNameStatus(state, browser);
    } while (action == BrowserAction::Handled);
    if (action == BrowserAction::Leave) return;
    if (action == BrowserAction::Quit) quitEditing(state);
  }
}

}  // namespace kinlex
