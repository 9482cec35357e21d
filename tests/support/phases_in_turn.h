// The phases each after the one before, as the program ran them before any
// ran beside another: the reference that the phases as the driver runs
// them are compared with (support/beside_run.h).
#pragma once

#include "database/counting.h"
#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/rewrite.h"
#include "database/validation.h"
#include "editing/change_list.h"
#include "run/run_state.h"
#include "table/alphabetize.h"
#include "table/name_loading.h"

namespace kinlex::testing {

// The files checked, the names loaded, the records' counts read.
inline void loadInTurn(RunState& state) {
  checkDatabaseFiles(state);
  loadNames(state);
  readRecordCounts(state);
}

// The counting of both files and the first alphabetizing.
inline void countAndAlphabetizeInTurn(RunState& state) {
  countIndividualNames(state);
  countMarriageNames(state);
  alphabetizeNames(state);
}

// From the re-ordering to the last alphabetizing.
inline void renumberAndRewriteInTurn(RunState& state) {
  reorderNames(state);
  assignNewNumbers(state);
  rewriteIndividuals(state);
  rewriteMarriages(state);
  clearUnusedNames(state);
  alphabetizeKeptNames(state);
}

// From the loading to the last alphabetizing, the change list opened as
// after the browsers.
inline void everyPhaseInTurn(RunState& state) {
  loadInTurn(state);
  countAndAlphabetizeInTurn(state);
  openChangeList(state);
  renumberAndRewriteInTurn(state);
}

}  // namespace kinlex::testing
