// The copies for the .ORG set made ahead of the replacement on the
// file-work thread (platform/background_work.h), from the loading on,
// through a file system of the run's own making (state.filesBeside): the
// steps of the idle time's making (rebuild/copies_ahead_steps.h) one after
// another, as silent about failures, and taken by the replacement in the
// same way (rebuild/originals_ahead.h). The run's records are left alone
// meanwhile: the making works on a record of its own, which becomes
// state.originalsAhead again when the program's thread has waited for it.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Begins the making, once the loading has fingerprinted the files;
// state.originalsAhead starts afresh either way. It goes on beside the run
// until the copies are ready or given up; from its start every end of the
// run before the replacement stops it and removes what it made
// (setExitCleanup). False, with nothing begun, when there is no such file
// system or thread: the browser's idle time makes the copies then.
bool startOriginalsBeside(RunState& state);

// Whether the making beside is under way and has not yet returned.
bool originalsBesideUnderWay(const RunState& state);

// The making beside, if any, waited for (asked to stop first when `stop`)
// and its record the run's again, with every file it opened closed. What it
// made stays for the replacement, which takes or empties it, or for the end
// of the run, which removes it.
void takeBackOriginalsBeside(RunState& state, bool stop);

}  // namespace kinlex
