// The range and key rules shared by sort, search and remove.
#pragma once

#include <cstdint>

#include "store/array_slots.h"
#include "store/virtual_array.h"

namespace kinlex {

// lo = first (0 when negative); hi = last, or count - 1 when last taken as
// unsigned is at or beyond the count. Returns 0, or kArrayBounds when
// hi < lo.
int resolveRange(const ArrayRequest& request, const ArrayView& view, int64_t* lo, int64_t* hi);
// The request's array (lookupArray) and its range (resolveRange): 0,
// kArrayBadHandle for an unknown handle or kArrayBounds for an empty range.
int openRange(const ArrayRequest& request, ArrayView* view, int64_t* lo, int64_t* hi);

struct KeyRule {
  uint32_t offset = 0;
  uint32_t length = 0;
  bool text = true;
  bool foldCase = true;
  bool descending = false;
};

// The key rule of the request, or false when the key cannot be compared
// (unknown key type, a key that does not lie inside the element, an integer
// key that is not 4 bytes).
bool keyRuleFor(const ArrayRequest& request, const ArrayView& view, KeyRule* rule);

// A text key byte as compared when case is folded: A-Z as a-z.
inline uint8_t foldKeyByte(uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + ('a' - 'A')) : byte;
}

// Eight key bytes as one word, the first byte the most significant, so
// that words order as their bytes do.
inline uint64_t keyWord(const uint8_t* p) {
  uint64_t word = 0;
  for (int b = 0; b < 8; ++b) word = word << 8 | p[b];
  return word;
}

// foldKeyByte on each byte of a word at once: a byte of 'A'..'Z' (bit 7
// clear, its low seven bits from 'A' to 'Z') gains 0x20; no sum carries into
// the next byte.
inline uint64_t foldKeyWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  const uint64_t seven = word & ~kHigh;
  const uint64_t aboveZ = seven + kOnes * (0x7F - 'Z');  // high bit: above 'Z'
  const uint64_t fromA = seven + kOnes * (0x80 - 'A');   // high bit: 'A' or above
  const uint64_t upper = (fromA ^ aboveZ) & ~word & kHigh;
  return word | upper >> 2;
}

// Negative, 0 or positive as the key of a orders before, equal to or after
// the key of b (both point at whole elements or element-shaped records).
int compareKeys(const KeyRule& rule, const uint8_t* a, const uint8_t* b);

}  // namespace kinlex
