// The check of the three database files before anything is read into the
// name table: each file must be readable and hold at least the records its
// header states, and the name file must state no more names than 16-bit
// name numbers can address.
#pragma once

#include "driver/run_state.h"

namespace kinlex {

// Runs on the screen of "Gathering information" (shown by the caller). On a
// fault it shows a message that names the file, waits for a key and ends
// the run; nothing has been written at that point. Files longer than their
// headers state pass: the records behind the stated count are never used.
void checkDatabaseFiles(RunState& state);

}  // namespace kinlex
