#include "database/entry_placement.h"

#include "store/array_slots.h"
#include "store/element_moves.h"

namespace kinlex {

void placeEntriesFrom(ArrayHandle table, std::vector<uint32_t>& from) {
  const auto n = static_cast<uint32_t>(from.size());
  ArrayView view;
  if (n == 0 || !lookupArray(table, &view) || view.elementCount <= n) return;
  // The store's own mover, which asks for the entries of a cycle ahead of
  // their turn.
  std::vector<uint8_t> held(view.elementSize);
  moveElementsIntoOrderByNumbers(view, 1, n, from.data(), held.data());
}

void placeEntries(ArrayHandle table, const std::vector<int32_t>& source) {
  if (source.size() < 2) return;
  std::vector<uint32_t> from(source.size() - 1);
  for (size_t p = 0; p < from.size(); ++p) from[p] = static_cast<uint32_t>(source[p + 1] - 1);
  placeEntriesFrom(table, from);
}

}  // namespace kinlex
