// Moving the elements of a range into a new order in place: each element is
// copied once, cycle by cycle, with room for one element beside the array.
#pragma once

#include <cstdint>
#include <cstring>

#include "store/array_slots.h"

namespace kinlex {

// The name table's entries are the elements the program sorts; their size
// known when compiling turns every copy into a few moves instead of a call.
constexpr uint32_t kCommonElementSize = 52;

namespace element_moves_detail {

template <uint32_t FixedSize, typename Source>
void moveCycles(const ArrayView& view, int64_t lo, uint32_t count, Source& source, uint8_t* held) {
  const uint32_t size = FixedSize != 0 ? FixedSize : view.elementSize;
  auto at = [&](uint32_t e) { return view.element(static_cast<uint32_t>(lo + e)); };
  for (uint32_t start = 0; start < count; ++start) {
    if (source(start) == start) continue;
    std::memcpy(held, at(start), size);
    uint32_t place = start;
    for (;;) {
      uint32_t& from = source(place);
      const uint32_t next = from;
      from = place;
      if (next == start) {
        std::memcpy(at(place), held, size);
        break;
      }
      // The element after next is asked for while this one is copied: the
      // cycle jumps about the array, so each step would otherwise wait.
      const uint32_t after = source(next);
      if (after != start) __builtin_prefetch(at(after));
      std::memcpy(at(place), at(next), size);
      place = next;
    }
  }
}

}  // namespace element_moves_detail

// Puts the element that stood at lo + source(p) at lo + p for every p of
// 0..count-1. source(p) gives a reference to a number that this sets to p
// once position p holds its element (so afterwards source(p) == p). held
// has room for one element.
template <typename Source>
void moveElementsIntoOrder(const ArrayView& view, int64_t lo, uint32_t count, Source& source, uint8_t* held) {
  if (view.elementSize == kCommonElementSize) {
    element_moves_detail::moveCycles<kCommonElementSize>(view, lo, count, source, held);
  } else {
    element_moves_detail::moveCycles<0>(view, lo, count, source, held);
  }
}

}  // namespace kinlex
