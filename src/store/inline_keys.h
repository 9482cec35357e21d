// A compact copy of a range's sort keys for keys of one or two packed
// words (every key the name table is sorted on): each entry holds the key's
// words and the element's number side by side, so the sort steps compare
// and exchange small entries in one array, never reaching back into the
// elements. The elements are moved once, at the end, into the order the
// exchanges left. A bound names a key by its value, so it stays good while
// the entries move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "store/array_keys.h"
#include "store/array_slots.h"
#include "store/element_moves.h"
#include "store/key_copy_parts.h"
#include "store/packed_keys.h"
#include "store/tiny_part_orders.h"

namespace kinlex {

template <uint32_t Words>
class InlineKeys {
 public:
  // Plain data without initializers, so that the sort's stack of them is
  // had without being filled first.
  struct Bound {
    bool known;
    uint64_t key[Words];
  };

  // Copies the keys of lo..hi (the rule's keys must pack into Words
  // words); false when the memory cannot be had.
  bool build(const ArrayView& view, const KeyRule& rule, int64_t lo, int64_t hi) {
    lo_ = lo;
    count_ = static_cast<uint32_t>(hi - lo + 1);
    entries_.reset(new (std::nothrow) Entry[count_]);
    held_.reset(new (std::nothrow) uint8_t[view.elementSize]);
    if (!entries_ || !held_) return false;
    Entry* const entries = entries_.get();
    copyKeysInParts(count_, [&view, &rule, lo, entries](uint32_t from, uint32_t to) {
      uint64_t key[Words];
      for (uint32_t e = from; e < to; ++e) {
        packKey(rule, view.element(static_cast<uint32_t>(lo + e)), Words, key);
        std::memcpy(entries[e].key, key, sizeof key);
        entries[e].element = e;
      }
    });
    return true;
  }

  int compare(int64_t a, int64_t b) const {
    if (a == b) return 0;
    return order(keyAt(a).w, keyAt(b).w);
  }
  void exchange(int64_t a, int64_t b) { std::swap(at(a), at(b)); }

  static Bound noBound() { return Bound{false, {}}; }
  Bound bound(int64_t position) const {
    Bound b{true, {}};
    const Key k = keyAt(position);
    for (uint32_t w = 0; w < Words; ++w) b.key[w] = k.w[w];
    return b;
  }
  bool sameKey(const Bound& b, int64_t position) const { return b.known && order(b.key, keyAt(position).w) == 0; }

  static constexpr bool kBlockScans = true;
  uint32_t greaterOffsets(int64_t from, uint32_t count, int64_t pivot, uint8_t* out) const {
    const Key p = keyAt(pivot);
    const Entry* e = &at(from);
    uint32_t found = 0;
    for (uint32_t k = 0; k < count; ++k) {
      out[found] = static_cast<uint8_t>(k);
      found += before(p.w, keyOf(e[k]).w) ? 1 : 0;
    }
    return found;
  }
  uint32_t lessOffsets(int64_t from, uint32_t count, int64_t pivot, uint8_t* out) const {
    const Key p = keyAt(pivot);
    const Entry* e = &at(from - (count - 1));
    uint32_t found = 0;
    for (uint32_t k = 0; k < count; ++k) {
      out[found] = static_cast<uint8_t>(k);
      found += before(keyOf(e[count - 1 - k]).w, p.w) ? 1 : 0;
    }
    return found;
  }

  static constexpr bool kTinyParts = true;
  static constexpr int64_t kLeastTiny = kLeastTinyPart;
  static constexpr int64_t kMostTiny = kMostTinyPart;
  // The part's pattern from every pair of its keys, compared without a
  // branch, then its entries put in the order the table gives for it.
  void finishTinyPart(int64_t left, uint32_t n) {
    Entry* part = &at(left);
    Key keys[kMostTinyPart];
    for (uint32_t i = 0; i < n; ++i) keys[i] = keyOf(part[i]);
    uint32_t ranks[kMostTinyPart];
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t rank = 0;
      for (uint32_t j = 0; j < n; ++j) rank += before(keys[j].w, keys[i].w) ? 1 : 0;
      ranks[i] = rank;
    }
    const uint16_t order = tinyPartOrder(n, tinyPatternIndex(ranks, n));
    Entry held[kMostTinyPart];
    std::memcpy(held, part, n * sizeof(Entry));
    for (uint32_t p = 0; p < n; ++p) part[p] = held[(order >> (3 * p)) & 7];
  }

  // Moves the elements of the range into the order the exchanges left.
  void apply(const ArrayView& view) {
    auto source = [this](uint32_t p) -> uint32_t& { return entries_[p].element; };
    moveElementsIntoOrder(view, lo_, count_, source, held_.get());
  }

 private:
  // The key's words kept as bytes, so that an entry needs no more than
  // 4-byte alignment and takes 8 * Words + 4 bytes.
  struct Entry {
    unsigned char key[Words * 8];
    uint32_t element;  // number from lo of the element whose key this is
  };
  static_assert(sizeof(Entry) == Words * 8 + 4);
  struct Key {
    uint64_t w[Words];
  };

  static Key keyOf(const Entry& e) {
    Key k;
    std::memcpy(k.w, e.key, sizeof k.w);
    return k;
  }
  Key keyAt(int64_t position) const { return keyOf(at(position)); }

  const Entry& at(int64_t position) const { return entries_[static_cast<size_t>(position - lo_)]; }
  Entry& at(int64_t position) { return entries_[static_cast<size_t>(position - lo_)]; }

  // a orders before b, worked out without a branch.
  static bool before(const uint64_t* a, const uint64_t* b) {
    if constexpr (Words == 1) {
      return a[0] < b[0];
    } else if constexpr (Words == 2) {
      // The two words as one 128-bit number: a subtraction and its borrow.
      __extension__ using Wide = unsigned __int128;
      return (Wide{a[0]} << 64 | a[1]) < (Wide{b[0]} << 64 | b[1]);
    } else {
      bool less = a[Words - 1] < b[Words - 1];
      for (uint32_t w = Words - 1; w-- > 0;) less = (a[w] < b[w]) | ((a[w] == b[w]) & less);
      return less;
    }
  }

  static int order(const uint64_t* a, const uint64_t* b) {
    if constexpr (Words == 2) {
      __extension__ using Wide = unsigned __int128;
      const Wide wa = Wide{a[0]} << 64 | a[1];
      const Wide wb = Wide{b[0]} << 64 | b[1];
      return wa == wb ? 0 : wa < wb ? -1 : 1;
    }
    for (uint32_t w = 0; w < Words; ++w) {
      if (a[w] != b[w]) return a[w] < b[w] ? -1 : 1;
    }
    return 0;
  }

  int64_t lo_ = 0;
  uint32_t count_ = 0;
  std::unique_ptr<Entry[]> entries_;
  std::unique_ptr<uint8_t[]> held_;
};

}  // namespace kinlex
