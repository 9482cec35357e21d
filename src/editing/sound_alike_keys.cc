/*
 * Finds names that resemble the highlighted one and acts on them: one path lets the user pick a
 * replacement from a list, the other moves the highlight to a probable misspelling. When there is
 * nothing to list or to find, the message goes into browser.editReport for the status row. Table
 * entries pass through the shared workEntry, so each fetch overwrites the one before.
 */
#include "editing/sound_alike_keys.h"

#include <string>

#include "editing/name_find.h"
#include "editing/name_status.h"
#include "editing/sound_alike_list.h"
#include "editing/sound_alikes.h"
#include "platform/trim_right.h"
#include "run/name_entry.h"

namespace kinlex {
namespace {

std::string trimmedNameAt(RunState& state, int32_t index) {
  fetchElement(state.tableHandle, index, &workEntry);
  return trimRight(entryName(workEntry));
}

}  // namespace

BrowserAction showSoundAlikes(RunState& state, NameBrowser& browser) {
  const int32_t index = browser.highlight.index;
  if (index < 1 || index > state.nameCount) return BrowserAction::Handled;
  const std::string name = trimmedNameAt(state, index);
  std::vector<SoundAlike> alikes = soundAlikesOf(state, browser, index);
  if (alikes.empty()) {
    browser.editReport = "No other name sounds or looks like " + name;
    return BrowserAction::Handled;
  }
  SoundAlikeList list = makeSoundAlikeList(state, name, std::move(alikes));
  const int32_t chosen = chooseSoundAlike(list);
  // Saved ahead of the branch, since both outcomes draw the page again over the list.
  browser.savedHighlight = browser.highlight;
  browser.restoreHighlight = true;
  if (chosen == 0) return BrowserAction::RedrawPage;
  // The list goes before the edit is done, so that the edit shows just as
  // a typed one does.
  drawNamePage(state, browser);
  return replaceHighlightedNameBy(state, browser, trimmedNameAt(state, chosen));
}

BrowserAction goToNextMisspelling(RunState& state, NameBrowser& browser) {
  // The search tries the highlighted entry last: with three names and the highlight on 2 the order
  // is 3, 1, 2.
  const int32_t next = nextMisspellingAfter(state, browser, browser.highlight.index);
  if (next == 0) {
    browser.editReport = "No name has a sound-alike used " + std::to_string(kMisspellingRatio) +
                         " times as often as itself";
    return BrowserAction::Handled;
  }
  const Misspelling misspelling = misspellingAt(state, browser, next);
  // misspellingAt leaves the other name's entry in workEntry, so this one is fetched again and its
  // count copied before trimmedNameAt overwrites it.
  fetchElement(state.tableHandle, next, &workEntry);
  const int32_t uses = workEntry.useCount;
  browser.editReport = trimmedNameAt(state, next) + ", " + usesText(uses) + ": likely a misspelling of " +
                       trimmedNameAt(state, misspelling.of) + ", " + usesText(misspelling.ofUses);
  return showEntry(state, browser, next);
}

}  // namespace kinlex
