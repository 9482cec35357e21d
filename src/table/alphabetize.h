// The phase "Alphabetizing the names" and the report that every failed sort
// of the name table gives.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Sorts entries 1..nameCount by name (folded case).
void alphabetizeNames(RunState& state);

// The message for a sort's negative code, an empty line and "Hit any key to
// continue.", then a key and the end of the run. clearScreenFirst clears
// the screen in the current colours first; otherwise the text goes over the
// phase screen from the cursor.
[[noreturn]] void reportSortFailure(int code, bool clearScreenFirst);

}  // namespace kinlex
