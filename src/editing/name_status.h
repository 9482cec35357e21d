// The name browser's status line: the highlighted name in full with its
// count and what the rebuild will do with it, or, until the next key, what
// the last edit did.
#pragma once

#include <cstdint>
#include <string>

#include "editing/name_browser.h"
#include "run/run_state.h"

namespace kinlex {

// Fills browser.fates from the table, the change records and the groups of
// identical names, for every entry; the fates are then complete.
void learnNameFates(RunState& state, NameBrowser& browser);

// Starts the browser with no fate learnt yet: reads the change records, so
// that each entry's fate can be found on its own until learnNameFates has
// run (in the idle time once the first page is shown, or after an edit).
void beginNameFates(RunState& state, NameBrowser& browser);

// One entry's fate, as the complete fates hold it.
struct NameFate {
  int32_t changedTo = kUnchanged;  // 0: deleted; else the replacement's index
  int32_t mergesInto = 0;          // the first entry of identical text, when another
  int32_t mergedHere = 0;          // how many identical entries merge into it
  int32_t mergedUses = 0;          // the uses they bring
};
// From the complete fates, or found alone by one walk over the table.
NameFate nameFateOf(RunState& state, const NameBrowser& browser, int32_t index);
// The root's index (the first root-named entry in file order; 0 for none).
int32_t nameRootIndex(RunState& state, const NameBrowser& browser);

// "Edwarrds, 91 uses: to be replaced by Edwards" and the like.
std::string nameStatusText(RunState& state, const NameBrowser& browser, int32_t index);

// Draws browser.editReport when there is one, else the highlighted name's
// status.
void drawNameStatus(RunState& state, NameBrowser& browser);

// "1 use", "91 uses".
std::string usesText(int32_t count);

// The other names whose change records send their uses to `index`, directly
// or along a chain of replacements, and their uses.
struct Dependents {
  int32_t names = 0;
  int32_t uses = 0;
};
Dependents dependentsOf(RunState& state, const NameBrowser& browser, int32_t index);

}  // namespace kinlex
