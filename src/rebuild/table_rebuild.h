// The name table rebuilt: from the re-ordering through the rewrites to the
// tree links, as the driver runs it.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// renumberAndRewrite, then buildTreeLinks, with the same files, screens and
// table as when they run in turn: the links are built beside the rewrites
// too when the search finds the root, and otherwise after them, as
// buildTreeLinks builds them. Returns what buildTreeLinks returns (1: a
// root entry was added, and the kept names must be alphabetized and linked
// once more).
int rebuildNameTable(RunState& state);

// The same from the rewrites on (the new numbers given), once a look at the
// loaded files begun beside the re-ordering and the new numbers is ended
// (endLookAtLoadedFiles).
int rewriteSortAndLink(RunState& state);

}  // namespace kinlex
