#include "database/identical_merges.h"

#include <utility>

#include "database/entry_text.h"
#include "editing/identical_names.h"
#include "store/array_slots.h"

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

namespace {

// How many merges ahead their two entries are asked for: the merges jump
// about the table, and each would otherwise wait for its entries to come
// from memory.
constexpr size_t kMergesAhead = 8;

void askForEntries(const ArrayReadView& table, const NameMerge& merge) {
  const auto inTable = [&table](int32_t k) { return k >= 0 && static_cast<uint32_t>(k) < table.elementCount; };
  if (inTable(merge.merged)) __builtin_prefetch(table.element(static_cast<uint32_t>(merge.merged)));
  if (inTable(merge.kept)) __builtin_prefetch(table.element(static_cast<uint32_t>(merge.kept)));
}

}  // namespace

std::vector<bool> moveMergedCounts(RunState& state) {
  std::vector<bool> merging(static_cast<size_t>(state.nameCount) + 1, false);
  const std::vector<NameMerge>& merges = state.identicalMerges;
  ArrayReadView table;
  const bool ask = readArray(state.tableHandle, &table);
  if (ask)
    for (size_t i = 0; i < merges.size() && i < kMergesAhead; ++i) askForEntries(table, merges[i]);
  for (size_t i = 0; i < merges.size(); ++i) {
    const NameMerge& merge = merges[i];
    if (ask && i + kMergesAhead < merges.size()) askForEntries(table, merges[i + kMergesAhead]);
    if (merge.merged < 1 || merge.merged > state.nameCount || merge.kept < 1 || merge.kept > state.nameCount) continue;
    fetchElement(state.tableHandle, merge.merged, &workEntry);
    const int32_t uses = workEntry.useCount;  // never marked, so 0 or more
    // For the record of the run: the texts are byte-identical, the kept
    // one's is told all the same, as a replacement's target is.
    NameEdit edit{trimmedEntryName(workEntry), uses, {}};
    workEntry.useCount = uses == 0 ? -1 : -uses;
    storeElement(state.tableHandle, merge.merged, &workEntry);
    fetchElement(state.tableHandle, merge.kept, &workEntry);
    workEntry.useCount += uses;
    storeElement(state.tableHandle, merge.kept, &workEntry);
    edit.newText = trimmedEntryName(workEntry);
    state.edits.identicalMerges.push_back(std::move(edit));
    merging[static_cast<size_t>(merge.merged)] = true;
  }
  return merging;
}

}  // namespace kinlex
