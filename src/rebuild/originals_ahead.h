// The copies for the .ORG set (rebuild/original_set.h) made ahead of the
// replacement: from the loading on, on the file-work thread
// (rebuild/originals_beside.h), or where that cannot be had, while the name
// browser waits for a key, a piece at a time. Either way they are checked against
// what the loading fingerprinted, forced to disk, and taken by the
// replacement in place of its own copies when they are still exactly what
// was made. Anything that goes wrong while they are made ahead only gives
// them up: the replacement then makes them as it always did, and reports
// its own failures.
#pragma once

#include <chrono>
#include <string>

#include "rebuild/journal.h"
#include "run/run_state.h"

namespace kinlex {

// One piece of the making (state.originalsAhead), taking about `slice`
// and at least one step: a file's next 64 KiB copied (the file and its
// copy opened first, the copy emptied or made and given the file's
// permissions, as writeOriginalDrafts does), or one copy forced to disk,
// which is a piece of its own. True while there is more to do. Begins only
// where the set is to be made (findOriginals says None) and each file's
// loading fingerprint was taken whole; from the first copy made to the
// replacement, the copies are removed whenever the run ends
// (setExitCleanup). A failing call, or a copy whose length or checksum is
// not the loading's (the file changed), gives them up: removed, silently
// (one that cannot be is left to the replacement, which empties it, or to
// the end of the run). Nothing to do (false) while the copies are made
// beside.
bool makeOriginalsAhead(RunState& state, std::chrono::steady_clock::duration slice);

// The browser's idle time is over: a making not complete stops here, its
// files closed and its buffer freed before the rebuild needs the memory;
// the copies begun stay for the replacement, which empties them, or for
// the end of the run, which removes them. Complete copies stay as they
// are, and a making beside goes on beside the rebuild.
void stopMakingOriginalsAhead(RunState& state);

// For the replacement that makes the set: a making beside is waited for,
// then the copies made ahead go into the plan (each one's length and
// identity, as writeOriginalDrafts records them) and true, when they are
// complete and still the copies made: each
// copy's identity, length, time of last change, permissions and owner as
// they were when it reached the disk, its database file's permissions and
// owner as they were given to it, and its bytes read once more, their
// checksum and length the loading's. Otherwise false (a failing call
// included) and the replacement makes the copies itself, emptying any
// there. Either way the copies are the replacement's from here: the run's
// end no longer removes them.
bool takeOriginalsAhead(RunState& state, ReplacementJournal* plan);

// Copies made ahead, or begun, given up (a making beside stopped first):
// closed and removed as removeOriginalDrafts does, the run's end no longer
// removing them; "" or the failures, one a line.
std::string giveUpOriginalsAhead(RunState& state);

}  // namespace kinlex
