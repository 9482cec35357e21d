#include "database/renumbering.h"

#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/rewrite.h"

namespace kinlex {

void renumberAndRewrite(RunState& state) {
  reorderNames(state);
  assignNewNumbers(state);
  rewriteIndividuals(state);
  rewriteMarriages(state);
  clearUnusedNames(state);
  alphabetizeKeptNames(state);
}

}  // namespace kinlex
