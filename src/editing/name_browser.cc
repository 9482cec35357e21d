#include "editing/name_browser.h"

#include <algorithm>
#include <chrono>

#include "editing/change_list.h"
#include "editing/name_status.h"
#include "editing/sound_alikes.h"
#include "screen/key_input.h"

namespace kinlex {

void runNameBrowser(RunState& state) {
  if (state.nameCount <= 0) return;
  NameBrowser browser;
  // The first page's status line finds its entry's fate alone; every
  // entry's fate is learnt in the first idle slice after the page is shown
  // (an edit learns them all too).
  beginNameFates(state, browser);
  // The sound-alike index is built while the browser waits for keys, a
  // slice at a time once the page is shown, so that the browser opens at
  // once and F2 and F4 later answer at once; F2 or F4 before it is complete
  // builds the rest first.
  // Once both are done, the rest of the idle time is the run's
  // (state.idleWork), in slices of the same length.
  auto buildMeanwhile = [&] {
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration slice = kSoundAlikeBuildSlice;
    if (!browser.fates.complete) {
      // The fates take the first part of the first slice, the index the rest.
      learnNameFates(state, browser);
      slice -= std::min(slice, std::chrono::steady_clock::now() - start);
    }
    if (buildSoundAlikeIndexFor(state, browser, slice)) return true;
    if (!state.idleWork) return false;
    const auto left = kSoundAlikeBuildSlice - (std::chrono::steady_clock::now() - start);
    // Nothing of the slice left: the run's work begins with the next one.
    return left <= std::chrono::steady_clock::duration::zero() || state.idleWork(left);
  };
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
