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
  // The sound-alike index is built while the browser waits for keys, a
  // slice at a time once the page is shown, so that the browser opens at
  // once and F2 and F4 later answer at once; F2 or F4 before it is complete
  // builds the rest first.
  auto buildMeanwhile = [&] { return buildSoundAlikeIndexFor(state, browser, kSoundAlikeBuildSlice); };
  for (;;) {
    drawNamePage(state, browser);
    BrowserAction action;
    do {
      action = handleNameBrowserKey(state, browser, readInputWhileIdle(buildMeanwhile));
      if (action == BrowserAction::Handled) drawNameStatus(state, browser);
    } while (action == BrowserAction::Handled);
    if (action == BrowserAction::Leave) return;
    if (action == BrowserAction::Quit) quitEditing(state);
  }
}

}  // namespace kinlex
