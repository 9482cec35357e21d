// The record of a finished run in KINLEX.LOG: when, where, the counts, and a
// line for each name replaced, deleted, respelled in the dictionary or
// dropped as unused, so the user's notes can say what became of each name.
#pragma once

#include <string>

#include "run/run_state.h"

namespace kinlex {

// The report's lines, each ending in a line feed, in UTF-8: the time stamp
// and the directory, the counts, then one line per replacement, deletion,
// identical name merged, spelling added to the dictionary and name dropped
// as unused.
std::string composeRunReport(const RunState& state, const std::string& timestamp);

// After a successful replacement: appends the report to KINLEX.LOG. A
// failure undoes nothing; state.logFailure then holds the summary's pieces
// that tell it (the file's host path, the operation and the reason).
void recordRunInLog(RunState& state);

}  // namespace kinlex
