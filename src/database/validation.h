// The check of the three database files before anything is read into the
// name table: each file must be readable and hold at least the records its
// header states, and the name file must state no more names than 16-bit
// name numbers can address.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Runs on the screen of "Gathering information" (shown by the caller). On a
// fault it shows a message that names the file, waits for a key and ends
// the run; nothing has been written at that point. A file that holds whole
// records behind the count its header states (a header without a number
// counts 0) is shown on a notice with both counts, since the rebuild would
// drop those records: F1 goes on, any other key ends the run with
// kExitRefused, nothing written. A part of a record at a file's end is
// never used and passes without a word.
void checkDatabaseFiles(RunState& state);

}  // namespace kinlex
