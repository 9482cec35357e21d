#include "editing/sound_alikes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "matching/sound_alike_index.h"
#include "run/name_entry.h"

namespace kinlex {

namespace {

// The index of the browser's table, begun anew when the table is not the
// one it was begun on. The entries' texts are fetched from the table as
// the build reaches them: until then only renames change a text, and they
// reach the index through rememberRename.
SoundAlikeIndex& startedIndex(RunState& state, NameBrowser& browser) {
  if (!browser.soundAlikes || browser.soundAlikes->entryCount() != state.nameCount) {
    RunState* run = &state;
    browser.soundAlikes = std::make_shared<SoundAlikeIndex>(state.nameCount, [run](int32_t index) {
      fetchElement(run->tableHandle, index, &workEntry);
      return entryName(workEntry);
    });
  }
  return *browser.soundAlikes;
}

}  // namespace

const SoundAlikeIndex& soundAlikeIndex(RunState& state, NameBrowser& browser) {
  SoundAlikeIndex& index = startedIndex(state, browser);
  index.finishBuild();
  return index;
}

bool buildSoundAlikeIndexFor(RunState& state, NameBrowser& browser, std::chrono::steady_clock::duration slice) {
  return startedIndex(state, browser).buildFor(slice);
}

std::vector<SoundAlike> soundAlikesOf(RunState& state, NameBrowser& browser, int32_t index) {
  std::vector<SoundAlike> found;
  for (int32_t other : soundAlikeIndex(state, browser).alikes(index)) {
    fetchElement(state.tableHandle, other, &workEntry);
    found.push_back({other, std::abs(workEntry.useCount), workEntry.useCount < 0});
  }
  // The index gives them in table order: a stable sort keeps it among equals.
  std::stable_sort(found.begin(), found.end(),
                   [](const SoundAlike& a, const SoundAlike& b) { return a.uses > b.uses; });
  return found;
}

Misspelling misspellingAt(RunState& state, NameBrowser& browser, int32_t index) {
  fetchElement(state.tableHandle, index, &workEntry);
  // Unused names are dropped at the rebuild, marked ones are dealt with
  // already, and the root stays as it is.
  if (workEntry.useCount <= 0 || isRootName(workEntry)) return {};
  const int64_t needed = int64_t{kMisspellingRatio} * workEntry.useCount;
  std::vector<uint16_t>& known = browser.mostUsedAlike;
  const size_t entries = std::min<size_t>(static_cast<size_t>(state.nameCount) + 1, size_t{65536});
  if (known.size() != entries) {
    known.resize(entries);
    for (size_t k = 0; k < entries; ++k) known[k] = static_cast<uint16_t>(k);
  }
  // An entry past 16 bits is asked each time (the index finds none for it).
  int32_t best = static_cast<size_t>(index) < entries ? known[static_cast<size_t>(index)] : index;
  if (best == index) {
    const std::vector<SoundAlike> alikes = soundAlikesOf(state, browser, index);
    best = alikes.empty() ? 0 : alikes.front().index;
    if (static_cast<size_t>(index) < entries) known[static_cast<size_t>(index)] = static_cast<uint16_t>(best);
  }
  if (best == 0) return {};
  fetchElement(state.tableHandle, best, &workEntry);
  const int32_t uses = std::abs(workEntry.useCount);
  if (uses < needed) return {};
  return {best, uses};
}

int32_t nextMisspellingAfter(RunState& state, NameBrowser& browser, int32_t after) {
  const int32_t count = state.nameCount;
  if (count <= 0) return 0;
  soundAlikeIndex(state, browser);
  const int32_t start = after >= 1 && after <= count ? after : count;
  for (int32_t step = 1; step <= count; ++step) {
    const int32_t index = (start - 1 + step) % count + 1;
    if (misspellingAt(state, browser, index).of != 0) return index;
  }
  return 0;
}

}  // namespace kinlex
