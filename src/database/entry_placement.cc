#include "database/entry_placement.h"

#include "store/array_slots.h"
#include "store/element_moves.h"

namespace kinlex {

void placeEntries(ArrayHandle table, const std::vector<int32_t>& source) {
  const auto n = static_cast<uint32_t>(source.size() - 1);
  ArrayView view;
  if (n == 0 || !lookupArray(table, &view) || view.elementCount <= n) return;
  // The store's own mover, which asks for the entries of a cycle ahead of
  // their turn; it counts places and entries from 0.
  std::vector<uint32_t> from(n);
  for (uint32_t p = 0; p < n; ++p) from[p] = static_cast<uint32_t>(source[p + 1] - 1);
  auto sourceOf = [&from](uint32_t p) -> uint32_t& { return from[p]; };
  std::vector<uint8_t> held(view.elementSize);
  moveElementsIntoOrder(view, 1, n, sourceOf, held.data());
}

}  // namespace kinlex
