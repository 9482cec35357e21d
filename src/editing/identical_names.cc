#include "editing/identical_names.h"

#include <string>
#include <unordered_map>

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

  std::vector<NameMerge> merges;
  std::unordered_map<std::string, int32_t> firstWithText;
  for (int32_t k = 1; k <= state.nameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    if (workEntry.useCount < 0 || isRootName(workEntry)) continue;
    const int32_t ref = state.changesConverted ? workEntry.oldNumber : k;
    if (ref >= 0 && ref < 65536 && changed[static_cast<size_t>(ref)]) continue;
    const auto [first, inserted] = firstWithText.try_emplace(std::string(workEntry.name, kNameLength), k);
    if (!inserted) merges.push_back({k, first->second});
  }
  return merges;
}

}  // namespace kinlex
