// The loading phase: reads NAME2.DAT into a new name table, restyling each
// name's capitalization on the way.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Phase "Gathering information". Sets state.nameCount, state.tableHandle
// and entries 1..nameCount (entry i = name number i); entry 0 keeps the
// creation fill. Keeps a fingerprint of each name's text as read in
// state.edits.loadedNameFingerprints (for the count of restyled names).
// The records are read on the calling thread and the entries made from
// them on the work threads (platform/work_threads.h), with the same result
// whatever their number. Uses the shared workEntry and arrayRequest (left
// as storing the entries one by one from it would leave it). Ends the run
// when the table cannot be created or the file cannot be read.
void loadNames(RunState& state);

}  // namespace kinlex
