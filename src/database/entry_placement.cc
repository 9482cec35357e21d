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

}  // namespace kinlex
