// The names that sound or look like a name of the table (the same American
// Soundex code, a Daitch-Mokotoff code in common, or a small edit distance:
// matching/sound_alike_index.h), as the name browser's F2 list and F4 walk
// use them.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "editing/name_browser.h"
#include "run/run_state.h"

namespace kinlex {

// A use count is a likely misspelling's when another name alike to it is
// used at least this many times as often.
constexpr int32_t kMisspellingRatio = 5;

struct SoundAlike {
  int32_t index = 0;  // table entry
  int32_t uses = 0;   // its use count's magnitude
  bool marked = false;  // marked for replacement or deletion (a negative count)
};

// The index of the table's names, kept in the browser and complete: what
// the browser's idle time has not built yet is built now. Renames reach it
// through rememberRename.
const SoundAlikeIndex& soundAlikeIndex(RunState& state, NameBrowser& browser);

// How long one piece of the index's build in the browser's idle time takes
// at most: a key pressed meanwhile (the Esc that starts the rebuild, too)
// waits no longer than this. Between pieces the browser only looks whether
// input waits, a few microseconds, so short pieces cost the build little.
constexpr std::chrono::milliseconds kSoundAlikeBuildSlice{1};

// One piece of the index's build, begun from the table's texts if need be;
// true while there is more to build.
bool buildSoundAlikeIndexFor(RunState& state, NameBrowser& browser, std::chrono::steady_clock::duration slice);

// The other entries alike to the entry, most used first, entries of equal
// use in table order.
std::vector<SoundAlike> soundAlikesOf(RunState& state, NameBrowser& browser, int32_t index);

// The likely misspelling an entry is, with the alike it most likely stands
// for: an unmarked, used entry other than the root with an alike used at
// least kMisspellingRatio times as often. `of` 0 when the entry is none.
struct Misspelling {
  int32_t of = 0;
  int32_t ofUses = 0;
};
Misspelling misspellingAt(RunState& state, NameBrowser& browser, int32_t index);

// The first likely misspelling after entry `after` in table order,
// wrapping to the first entry (the entry itself is asked last); 0 when the
// table holds none.
int32_t nextMisspellingAfter(RunState& state, NameBrowser& browser, int32_t after);

}  // namespace kinlex
