#include "database/identical_merges.h"

#include <utility>

#include "editing/identical_names.h"
#include "platform/trim_right.h"

namespace kinlex {

void rememberIdenticalMerges(RunState& state) {
  state.identicalMerges.clear();
  for (const NameMerge& merge : findIdenticalMerges(state)) {
    fetchElement(state.tableHandle, merge.merged, &workEntry);
    const int32_t merged = workEntry.oldNumber;
    fetchElement(state.tableHandle, merge.kept, &workEntry);
    state.identicalMerges.push_back({merged, workEntry.oldNumber});
  }
}

std::vector<bool> moveMergedCounts(RunState& state) {
  std::vector<bool> merging(static_cast<size_t>(state.nameCount) + 1, false);
  for (const NameMerge& merge : state.identicalMerges) {
    if (merge.merged < 1 || merge.merged > state.nameCount || merge.kept < 1 || merge.kept > state.nameCount) continue;
    fetchElement(state.tableHandle, merge.merged, &workEntry);
    const int32_t uses = workEntry.useCount;  // never marked, so 0 or more
    // For the record of the run: the texts are byte-identical, the kept
    // one's is told all the same, as a replacement's target is.
    NameEdit edit{trimRight(entryName(workEntry)), uses, {}};
    workEntry.useCount = uses == 0 ? -1 : -uses;
    storeElement(state.tableHandle, merge.merged, &workEntry);
    fetchElement(state.tableHandle, merge.kept, &workEntry);
    workEntry.useCount += uses;
    storeElement(state.tableHandle, merge.kept, &workEntry);
    edit.newText = trimRight(entryName(workEntry));
    state.edits.identicalMerges.push_back(std::move(edit));
    merging[static_cast<size_t>(merge.merged)] = true;
  }
  return merging;
}

}  // namespace kinlex
