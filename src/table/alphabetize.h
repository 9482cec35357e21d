// The phase "Alphabetizing the names" and the report that every failed sort
// of the name table gives.
#pragma once

#include <cstdint>

#include "run/run_state.h"

namespace kinlex {

// The message of both alphabetizing phases.
inline constexpr const char* kAlphabetizingMessage = "Alphabetizing the names";

// Sorts entries 1..nameCount by name (folded case).
void alphabetizeNames(RunState& state);

// Its sort alone, without the message or the report: the sort's code (0,
// or one of the negative codes reportSortFailure takes). Touches only the
// name table and the array request, so that it can run as background work
// (platform/background_work.h).
int16_t sortNamesAlphabetically(RunState& state);

// The message for a sort's negative code, an empty line and "Hit any key to
// continue.", then a key and the end of the run. clearScreenFirst clears
// the screen in the current colours first; otherwise the text goes over the
// phase screen from the cursor.
[[noreturn]] void reportSortFailure(int code, bool clearScreenFirst);

}  // namespace kinlex
