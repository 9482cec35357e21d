// The phases after the change list in run order, for tests that run a whole
// renumbering: names put in their new order and numbered, both record files
// rewritten, the unused names cleared and the kept ones alphabetized.
#pragma once

#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/rewrite.h"
#include "run/run_state.h"

namespace kinlex::testing {

inline void renumberAndRewrite(RunState& state) {
  reorderNames(state);
  assignNewNumbers(state);
  rewriteIndividuals(state);
  rewriteMarriages(state);
  clearUnusedNames(state);
  alphabetizeKeptNames(state);
}

}  // namespace kinlex::testing
