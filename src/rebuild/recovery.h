// Finishing or undoing a replacement of the database files that was
// interrupted, from what KINLEX.JNL tells.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Called once the database directory is chosen, before anything else reads
// the database: when KINLEX.JNL tells that a replacement was interrupted,
// finishes it (once a rename was made and every new file is whole) or undoes
// it (otherwise), tells the user which, and returns. A journal of a restore
// is taken to its end (src/rebuild/restore.h); files a restore left without
// a journal are removed. A journal that cannot be read, or files in a state the replacement never makes, end the run with
// a message and nothing changed.
void recoverInterruptedReplacement(RunState& state);

}  // namespace kinlex
