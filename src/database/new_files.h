// The .NEW files a run writes before the replacement: which ones this run
// has begun, and how the run ends when writing them fails.
#pragma once

#include <string>

#include "platform/exit_status.h"
#include "run/run_state.h"

namespace kinlex {

// Records that the run has emptied the file (its full name) and begun to
// write it.
void noteNewFileBegun(RunState& state, const std::string& name);

// Notes the new file `fresh` (just emptied) as begun and gives it the
// permission bits of the database file `current` it is to replace, and its
// owner and group where the process may set them, before anything is written
// into it, so the family data is never readable by more users than before.
// A failure ends the run as stopWritingNewFiles does, naming the file.
void beginNewFile(RunState& state, const std::string& current, const std::string& fresh);

// Ends the run (kExitStopped) after a failure while the new files are being
// written, before any database file is touched: deletes every .NEW file the
// run has begun (an incomplete one can never be used, the others are of no
// use without it, and on a full disk they hold the space), then shows why,
// which files were removed, that the database files have not been changed,
// and waits for a key. A delete that fails is named in the message. A
// refusal (the database changed under the run) passes kExitRefused.
[[noreturn]] void stopWritingNewFiles(RunState& state, const std::string& why,
                                      ExitStatus status = kExitStopped);

}  // namespace kinlex
