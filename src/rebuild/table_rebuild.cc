#include "rebuild/table_rebuild.h"

#include "database/loaded_files.h"
#include "database/new_numbers.h"
#include "database/renumbering.h"
#include "rebuild/tree_links.h"
#include "run/phase_message.h"

namespace kinlex {

int rebuildNameTable(RunState& state) {
  reorderNames(state);
  assignNewNumbers(state);
  return rewriteSortAndLink(state);
}

int rewriteSortAndLink(RunState& state) {
  // A look at the loaded files begun before the re-ordering is over before
  // the first new file.
  endLookAtLoadedFiles(state);
  bool linked = false;
  rewriteAndSortKeptNames(state, [&state, &linked] { linked = linkWhenTheRootIsFound(state); });
  showPhaseMessage(state, kTreeLinksMessage);
  return linked ? 0 : buildTreeLinksWithoutTheRoot(state);
}

}  // namespace kinlex
