// Moving the elements of a range into a new order in place: each element is
// copied once, cycle by cycle, with room for one element beside the array.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "store/array_slots.h"

namespace kinlex {

// The name table's entries are the elements the program sorts; their size
// known when compiling turns every copy into a few moves instead of a call.
constexpr uint32_t kCommonElementSize = 52;

namespace element_moves_detail {

// How many places of a cycle ahead of the one being filled an element is
// asked for: a cycle jumps about the array, so without it each step would
// wait for its element to come from memory.
constexpr int kAhead = 8;

// source(p) gives the element number for place p as a reference; the
// cycles are followed through it and it is left changed.
template <uint32_t FixedSize, typename Source>
void moveCycles(const ArrayView& view, int64_t lo, uint32_t count, Source& source, uint8_t* held) {
  const uint32_t size = FixedSize != 0 ? FixedSize : view.elementSize;
  auto at = [&](uint32_t e) { return view.element(static_cast<uint32_t>(lo + e)); };
  for (uint32_t start = 0; start < count; ++start) {
    if (source(start) == start) continue;
    std::memcpy(held, at(start), size);
    // Places not yet filled keep their numbers, so `ahead` can walk the
    // cycle before `place` until it comes back to the start.
    uint32_t ahead = start;
    for (int k = 0; k < kAhead && (ahead = source(ahead)) != start; ++k) __builtin_prefetch(at(ahead));
    uint32_t place = start;
    for (;;) {
      uint32_t& from = source(place);
      const uint32_t next = from;
      from = place;
      if (next == start) {
        std::memcpy(at(place), held, size);
        break;
      }
      if (ahead != start && (ahead = source(ahead)) != start) __builtin_prefetch(at(ahead));
      std::memcpy(at(place), at(next), size);
      place = next;
    }
  }
}

template <uint32_t FixedSize, typename Source>
void moveInOrder(const ArrayView& view, int64_t lo, uint32_t count, Source& source, uint8_t* held) {
  // The numbers copied into a compact array first, so that following the
  // cycles reads little memory besides the elements.
  std::unique_ptr<uint32_t[]> numbers(new (std::nothrow) uint32_t[count]);
  if (!numbers) {
    moveCycles<FixedSize>(view, lo, count, source, held);
    return;
  }
  for (uint32_t p = 0; p < count; ++p) numbers[p] = source(p);
  auto compact = [&numbers](uint32_t p) -> uint32_t& { return numbers[p]; };
  moveCycles<FixedSize>(view, lo, count, compact, held);
}

}  // namespace element_moves_detail

// Puts the element that stood at lo + source(p) at lo + p for every p of
// 0..count-1. source(p) gives a reference to that number; the numbers may
// be left changed. held has room for one element.
template <typename Source>
void moveElementsIntoOrder(const ArrayView& view, int64_t lo, uint32_t count, Source& source, uint8_t* held) {
  if (view.elementSize == kCommonElementSize) {
    element_moves_detail::moveInOrder<kCommonElementSize>(view, lo, count, source, held);
  } else {
    element_moves_detail::moveInOrder<0>(view, lo, count, source, held);
  }
}

// The same with the numbers already in a compact array (numbers[p] the
// element for place p, counted from lo), followed as they are without a
// copy; they are left changed.
inline void moveElementsIntoOrderByNumbers(const ArrayView& view, int64_t lo, uint32_t count, uint32_t* numbers,
                                           uint8_t* held) {
  auto compact = [numbers](uint32_t p) -> uint32_t& { return numbers[p]; };
  if (view.elementSize == kCommonElementSize) {
    element_moves_detail::moveCycles<kCommonElementSize>(view, lo, count, compact, held);
  } else {
    element_moves_detail::moveCycles<0>(view, lo, count, compact, held);
  }
}

}  // namespace kinlex
