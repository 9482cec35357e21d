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

// The same look taken beside the run's next work, which must touch no
// database file: on the file-work thread through a file system of the
// run's own making (state.filesBeside) when that thread is free, otherwise
// here and now by checkLoadedFilesUnchanged. The run goes on from
// endLookAtLoadedFiles only when the files are unchanged; until then
// nothing may be written that the look's end would not remove. A look
// begun before and not yet ended is ended first.
void beginLookAtLoadedFiles(RunState& state);
// Waits for a look begun beside, then ends the run as
// checkLoadedFilesUnchanged would for what it found, in the same order of
// the files; returns at once when none was begun.
void endLookAtLoadedFiles(RunState& state);

}  // namespace kinlex
