// The rebuild's phases from the table back in file order to the kept names
// alphabetized, in the order a run takes them.
#pragma once

#include <functional>

#include "run/run_state.h"

namespace kinlex {

// Runs, each as the phase it is with its own message and progress:
// reorderNames, assignNewNumbers, rewriteIndividuals, rewriteMarriages,
// clearUnusedNames and alphabetizeKeptNames. Every one of them ends the run
// itself on a failure, so a return means all six are done. The work of the
// last two runs beside the two rewrites (platform/background_work.h), with
// the same files, screens and table as when the six run one after another.
void renumberAndRewrite(RunState& state, const std::function<void()>& thenBeside = {});

// The last four of them, from the rewrites on (the new numbers given).
// `thenBeside` (when given) runs as background work after the last
// alphabetizing has sorted the kept names, unless its sort failed: more of
// the work after it that touches only the table.
void rewriteAndSortKeptNames(RunState& state, const std::function<void()>& thenBeside = {});

}  // namespace kinlex
