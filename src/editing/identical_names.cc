#include "editing/identical_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "editing/change_list.h"
#include "run/name_entry.h"

namespace kinlex {

std::vector<NameMerge> findIdenticalMerges(RunState& state) {
  // The names that a live record changes, as the records name them: by
  // table index, or by old number once converted.
  std::vector<bool> changed(65536, false);
  for (int32_t k = 1; k <= state.changeCount; ++k) {
    const ChangeRecord change = readChange(state, k);
    if (change.oldRef != 0) changed[change.oldRef] = true;
  }

  // The candidates' texts beside their indices, sorted by text (stably, so
  // each group of one text starts with its first index): every later member
  // merges into that first one. Compact entries instead of a hash map of
  // strings keep this small on a full table.
  struct Candidate {
    std::array<char, kNameLength> text;
    int32_t index;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(static_cast<size_t>(state.nameCount > 0 ? state.nameCount : 0));
  for (int32_t k = 1; k <= state.nameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    if (workEntry.useCount < 0 || isRootName(workEntry)) continue;
    const int32_t ref = state.changesConverted ? workEntry.oldNumber : k;
    if (ref >= 0 && ref < 65536 && changed[static_cast<size_t>(ref)]) continue;
    Candidate c{};
    std::memcpy(c.text.data(), workEntry.name, kNameLength);
    c.index = k;
    candidates.push_back(c);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.text < b.text; });
  std::vector<NameMerge> merges;
  for (size_t i = 0; i < candidates.size();) {
    size_t j = i + 1;
    for (; j < candidates.size() && candidates[j].text == candidates[i].text; ++j)
      merges.push_back({candidates[j].index, candidates[i].index});
    i = j;
  }
  // In table order of the merged entries, as they were found.
  std::sort(merges.begin(), merges.end(), [](const NameMerge& a, const NameMerge& b) { return a.merged < b.merged; });
  return merges;
}

}  // namespace kinlex
