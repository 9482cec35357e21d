// The table back in name-file order and the new number of every name.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Phase "Re-ordering the names": notes the merges of identical names while
// the table is still in the browser's order (state.identicalMerges), then
// sorts entries 1..nameCount on oldNumber, so that entry k is name number k
// of the old file again. A sort failure is reported over the phase screen
// and ends the run.
void reorderNames(RunState& state);

// Phase "Establishing the new order of names". Sets newNumber of every
// entry to the number that references to it must carry in the new files:
// - the root name (the first entry in file order that passes isRootName)
//   gets 1 and a useCount of at least 1, whether records use it or not;
// - every other root-named entry is treated as replaced by the root: it
//   gets 1 and a negative useCount, so the clearing drops it;
// - every other used name gets 2, 3, ... in file order;
// - an unused name gets 0;
// - a name with a live change record gets the number of its final
//   replacement: chains (A by B, B by C) are followed to their end, a
//   deletion anywhere on the way gives 0, and so does a cycle of
//   replacements (which the browser cannot make; only a damaged change
//   list holds one). Records that would change a root-named entry are
//   ignored, and a newRef beyond nameCount counts as a deletion;
// - an entry of state.identicalMerges is treated as replaced by the first
//   entry of its text: its count is added to that one's first, its
//   references carry that one's number, and it is cleared.
// Closes the change list and fills state.summary and the replacements (the
// root name's duplicates first, then the change records' in file order),
// deletions and unused names of state.edits. Ends the run when the
// used names need more than 65,535 numbers.
void assignNewNumbers(RunState& state);

}  // namespace kinlex
