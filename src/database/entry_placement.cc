#include "database/entry_placement.h"

#include "run/name_entry.h"
#include "run/run_state.h"

namespace kinlex {

void placeEntries(ArrayHandle table, const std::vector<int32_t>& source) {
  const int32_t n = static_cast<int32_t>(source.size()) - 1;
  std::vector<bool> placed(source.size(), false);
  for (int32_t start = 1; start <= n; ++start) {
    if (placed[static_cast<size_t>(start)]) continue;
    placed[static_cast<size_t>(start)] = true;
    if (source[static_cast<size_t>(start)] == start) continue;
    // The cycle through start: its entry waits aside while every place of
    // the cycle takes the entry it draws from, the last one the held entry.
    NameEntry held{};
    fetchElement(table, start, &held);
    int32_t to = start;
    for (int32_t from = source[static_cast<size_t>(to)]; from != start; from = source[static_cast<size_t>(to)]) {
      fetchElement(table, from, &workEntry);
      storeElement(table, to, &workEntry);
      placed[static_cast<size_t>(from)] = true;
      to = from;
    }
    storeElement(table, to, &held);
  }
}

}  // namespace kinlex
