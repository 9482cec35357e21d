// The database files must still be the ones the run loaded when the
// rebuild begins to write: another program (or anyone) that changed
// NAME2.DAT, INDIV2.DAT or MARR2.DAT in the meantime would have its change
// overwritten, or mapped through a name table that no longer fits it.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Takes the fingerprint (size, time of last change, identity, checksum) of
// the three files into state.loadedFiles, before anything of them is read.
// A failure to read one ends the run with the file layer's message.
void noteLoadedFiles(RunState& state);

// Before the rebuild writes anything, and again before the name file is
// written and the files replaced: each file is fingerprinted again and
// compared. A file that differs ends the run with a message that names it
// and says what changed (kExitRefused), the .NEW files begun removed; a
// failure to read one ends it with the file layer's message (kExitStopped).
// No database file is touched either way.
void checkLoadedFilesUnchanged(RunState& state);

}  // namespace kinlex
