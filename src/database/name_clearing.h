// The clearing of names no longer required and the last alphabetizing by
// the upper-case text.
#pragma once

#include <cstdint>

#include "run/run_state.h"

namespace kinlex {

// Phase "Clearing names no longer required": keeps the entries whose
// useCount is above 0, in their order, at indices 1..keptNameCount (one
// pass); the elements behind keptNameCount are stale. Sets keptNameCount
// and summary.restyled: the kept names whose text differs from the one
// loaded (by state.edits.loadedNameFingerprints).
void clearUnusedNames(RunState& state);

// Its message, and its work alone: the two are apart so that the work can
// run as background work (platform/background_work.h); the work touches
// only the table, keptNameCount, summary.restyled and the loaded texts'
// fingerprints, which it frees.
inline constexpr const char* kClearingMessage = "Clearing names no longer required";
void dropUnusedNames(RunState& state);

// Phase "Alphabetizing the names" (the last one): fills upperName of
// entries 1..keptNameCount and sorts them on it, bytes compared as they are;
// a check pass then swaps neighbours that are still out of order. A sort
// failure is reported on a cleared screen and ends the run.
void alphabetizeKeptNames(RunState& state);

// Its work alone, without the message or the report: the sort's code (0
// when the names are in order, or the negative code of the failed sort,
// whose check pass is then not made). Touches only the table and the array
// request.
int16_t sortKeptNames(RunState& state);

}  // namespace kinlex
