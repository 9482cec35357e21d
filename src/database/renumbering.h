// The rebuild's phases from the table back in file order to the kept names
// alphabetized, in the order a run takes them.
#pragma once

#include "run/run_state.h"

namespace kinlex {

// Runs, each as the phase it is with its own message and progress:
// reorderNames, assignNewNumbers, rewriteIndividuals, rewriteMarriages,
// clearUnusedNames and alphabetizeKeptNames. Every one of them ends the run
// itself on a failure, so a return means all six are done. The work of the
// last two runs beside the two rewrites (platform/background_work.h), with
// the same files, screens and table as when the six run one after another.
void renumberAndRewrite(RunState& state);

// The last four of them, from the rewrites on (the new numbers given).
void rewriteAndSortKeptNames(RunState& state);

}  // namespace kinlex
