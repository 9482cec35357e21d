// A compact copy of a range's sort keys for the range sort: each element's
// key packed into big-endian 64-bit words (folded, complemented when
// descending) so that comparing words in turn orders keys exactly as
// compareKeys does, and an order of element numbers that the sort steps
// exchange instead of whole elements. The elements are moved once, at the
// end, into the order the exchanges left.
#pragma once

#include <cstdint>
#include <memory>

#include "store/array_keys.h"
#include "store/array_slots.h"

namespace kinlex {

// The number of 64-bit words a key of the rule packs into.
uint32_t packedKeyWords(const KeyRule& rule);
// Packs the key of one element into `words` words at out.
void packKey(const KeyRule& rule, const uint8_t* element, uint32_t words, uint64_t* out);

class PackedKeys {
 public:
  static constexpr bool kBlockScans = false;
  static constexpr bool kTinyParts = false;
  // A key named by the number of the element it was copied from.
  struct Bound {
    int64_t element;  // -1: none
  };

  // Copies the keys of lo..hi; false when the memory cannot be had (the
  // elements are then sorted where they lie).
  bool build(const ArrayView& view, const KeyRule& rule, int64_t lo, int64_t hi);

  int compare(int64_t a, int64_t b) const {
    if (a == b) return 0;
    const uint64_t* ka = key(order_[a - lo_]);
    const uint64_t* kb = key(order_[b - lo_]);
    for (uint32_t w = 0; w < words_; ++w) {
      if (ka[w] != kb[w]) return ka[w] < kb[w] ? -1 : 1;
    }
    return 0;
  }
  void exchange(int64_t a, int64_t b) {
    const uint32_t held = order_[a - lo_];
    order_[a - lo_] = order_[b - lo_];
    order_[b - lo_] = held;
  }
  // Keys stay where they were copied, so an element's number names its key.
  static Bound noBound() { return Bound{-1}; }
  Bound bound(int64_t at) const { return Bound{order_[at - lo_]}; }
  bool sameKey(const Bound& b, int64_t at) const {
    if (b.element < 0) return false;
    const uint64_t* ka = key(static_cast<uint32_t>(b.element));
    const uint64_t* kb = key(order_[at - lo_]);
    for (uint32_t w = 0; w < words_; ++w) {
      if (ka[w] != kb[w]) return false;
    }
    return true;
  }

  // Moves the elements of the range into the order the exchanges left,
  // each element copied once (cycle by cycle).
  void apply(const ArrayView& view);

 private:
  const uint64_t* key(uint32_t element) const { return keys_.get() + static_cast<uint64_t>(element) * words_; }

  int64_t lo_ = 0;
  uint32_t count_ = 0;
  uint32_t words_ = 0;
  std::unique_ptr<uint64_t[]> keys_;    // words_ per element, by element number from lo
  std::unique_ptr<uint32_t[]> order_;   // position - lo -> element number from lo
  std::unique_ptr<uint8_t[]> held_;     // one element, for moving cycles
};

}  // namespace kinlex
