// The new name file and its safety net: the change list's
// deletion, and the replacement of NAME2.DAT, INDIV2.DAT and MARR2.DAT by
// the new files with the originals kept as .OLD. The replacement never
// leaves a mix of old and new database files: a failure puts the originals
// back, and an interruption is finished or undone at the next start.
#pragma once

#include "rebuild/journal.h"
#include "run/run_state.h"

namespace kinlex {

// The phase "Writing the new NAME2.DAT file". Returns when the three files
// are replaced; every failure ends the run with a message. A look at the
// loaded files begun beside (beginLookAtLoadedFiles) is ended once the name
// file is written, before anything else is touched.
void writeNameFileAndReplace(RunState& state);

// The replacement alone. Each .NEW file must be whole: its length is checked
// against its count; the copies for the first originals are forced to disk
// as they are made, then the new files together with the journal's draft,
// before the journal is put in place and any .DAT is touched. The
// planned steps are recorded in KINLEX.JNL first. Each delete and rename is
// checked; on a failure the steps taken are reversed, so the original .DAT
// files are back, and the run ends with a message naming the failure.
void replaceDatabaseFiles(RunState& state);

// The lengths the new files must have: (count + 1) records of their length,
// from keptNameCount, individualCount and marriageCount.
ReplacementJournal plannedNewFiles(const RunState& state);

}  // namespace kinlex
