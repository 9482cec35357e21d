#include "database/renumbering.h"

#include <cstdint>

#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/rewrite.h"
#include "platform/background_work.h"
#include "run/phase_message.h"
#include "table/alphabetize.h"

namespace kinlex {

void renumberAndRewrite(RunState& state, const std::function<void()>& thenBeside) {
  reorderNames(state);
  assignNewNumbers(state);
  rewriteAndSortKeptNames(state, thenBeside);
}

void rewriteAndSortKeptNames(RunState& state, const std::function<void()>& thenBeside) {
  // The rewrite needs nothing of the table but the new numbers, taken
  // here; the clearing and the last alphabetizing change nothing but the
  // table, so they run beside the rewrite, whose file work and screens stay
  // on this thread. Their messages and a failed sort's report follow the
  // rewrite's screens, as when each phase ran in turn; a rewrite that fails
  // ends the run as it did, the work beside it finished first and unseen.
  const NewNumberTable numbers(state);
  int16_t sortCode = 0;
  BackgroundWork keptNames;
  keptNames.start([&state, &sortCode, &thenBeside] {
    dropUnusedNames(state);
    sortCode = sortKeptNames(state);
    if (sortCode >= 0 && thenBeside) thenBeside();
  });
  rewriteIndividuals(state, numbers);
  rewriteMarriages(state, numbers);
  showPhaseMessage(state, kClearingMessage);
  showPhaseMessage(state, kAlphabetizingMessage);
  keptNames.wait();
  if (sortCode < 0) reportSortFailure(sortCode, true);
}

}  // namespace kinlex
