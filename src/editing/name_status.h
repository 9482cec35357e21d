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
// identical names.
void learnNameFates(RunState& state, NameBrowser& browser);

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
