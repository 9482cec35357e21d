// The steps of the range sort, over any sequence of positions that can be
// compared and exchanged: a quicksort with an explicit stack of exclusive
// part ends, the left part of every partition sorted first, the pivot
// compared where it lies; and the comb sort that finishes a range when the
// stack fills up. The exact sequence of exchanges decides the final order
// of equal keys, so the steps must not be "improved".
//
// The one liberty taken: a scan whose outcome the part's key bounds already
// decide is not carried out element by element. Every element of a part
// lies between the pivots that bounded it (not greater than the pivot of
// the partition that made it a left part, not less than the pivot of the
// partition that made it a right part). When the pivot's key equals the
// part's upper bound no element is greater, so the scan up runs to the end
// untouched; when it equals the lower bound no element is less, so the scan
// down runs back to the scan up. The result is the same; with many equal
// keys the cost is no longer quadratic.
//
// Sequence provides:
//   int compare(int64_t a, int64_t b)    keys at positions a and b (0 when a == b)
//   void exchange(int64_t a, int64_t b)
//   Bound                                a name for a key that stays valid
//                                         while elements move
//   static Bound noBound()               names no key
//   Bound bound(int64_t at)              names the key now at `at` (or no key
//                                         when the sequence cannot name keys)
//   bool sameKey(const Bound&, int64_t at) a key is named and equals the key
//                                         at `at`
//   static constexpr bool kTinyParts     whether it provides, for parts of
//                                         kLeastTiny..kMostTiny positions:
//   void finishTinyPart(int64_t left, uint32_t n)
//                                         leaves left..left+n-1 as the steps
//                                         would (store/tiny_part_orders.h)
//   static constexpr bool kBlockScans    whether it provides, for count from 1
//                                         up to 256 positions:
//   uint32_t greaterOffsets(int64_t from, uint32_t count, int64_t pivot, uint8_t* out)
//                                         the offsets k (ascending) of the
//                                         positions from + k whose keys are
//                                         greater than the pivot's; their count
//   uint32_t lessOffsets(int64_t from, uint32_t count, int64_t pivot, uint8_t* out)
//                                         the same for the positions from - k
//                                         whose keys are less than the pivot's
#pragma once

#include <cstdint>
#include <type_traits>

namespace kinlex {

// One entry of the sort stack: the exclusive end of a left part (the place
// of its pivot), and the key bounds of the part right of that place.
template <typename Bound>
struct SortStackEntry {
  int64_t end;
  Bound lowerKey;
  Bound upperKey;
};
// The stack is had as it comes (new without filling it) and only the
// entries pushed are ever touched.

template <typename Sequence>
class SortSteps {
 public:
  using Bound = typename Sequence::Bound;
  using StackEntry = SortStackEntry<Bound>;
  static_assert(std::is_trivially_default_constructible_v<StackEntry>);

  constexpr explicit SortSteps(Sequence& sequence) : s_(sequence) {}

  constexpr void combSort(int64_t lo, int64_t hi) {
    int64_t gap = hi - lo + 1;
    for (;;) {
      gap = gap * 16 / 21;
      if (gap == 0) gap = 1;
      if (gap == 9 || gap == 10) gap = 11;
      bool exchanged = false;
      for (int64_t i = lo; i + gap <= hi; ++i) {
        if (s_.compare(i, i + gap) > 0) {
          s_.exchange(i, i + gap);
          exchanged = true;
        }
      }
      if (gap <= 1 && !exchanged) return;
    }
  }

  // Returns false when the stack of `capacity` entries was full and the
  // quicksort was abandoned (the caller then comb-sorts the range).
  constexpr bool quickSort(int64_t lo, int64_t hi, StackEntry* stack, int64_t capacity) {
    return quickSortPart(lo, hi + 1, Sequence::noBound(), Sequence::noBound(), stack, capacity);
  }

  // The steps on the part left..end-1 alone, as the quicksort takes them
  // when it comes to the part with these key bounds and with `capacity`
  // entries of its stack free, the one that marks the part's end among
  // them. They touch no position outside the part, so the parts a
  // partition leaves can be sorted apart: the left part with one entry
  // fewer free than the partition had (the right part's mark lies under
  // it), the right part with as many. False when the stack was full.
  constexpr bool quickSortPart(int64_t left, int64_t end, Bound lowerKey, Bound upperKey, StackEntry* stack,
                               int64_t capacity) {
    int64_t depth = 0;
    stack[depth++] = StackEntry{end, Sequence::noBound(), Sequence::noBound()};
    for (;;) {
      const int64_t n = end - left;
      // A part small enough for the sequence to finish by its pattern
      // alone, when no partition inside it could find the stack full.
      bool tiny = false;
      if constexpr (Sequence::kTinyParts) {
        tiny = n >= Sequence::kLeastTiny && n <= Sequence::kMostTiny && depth + n <= capacity;
      }
      if (n >= 3 && !tiny) {
        const int64_t place = partition(left, end, lowerKey, upperKey);
        if (depth == capacity) return false;
        const Bound pivotKey = s_.bound(place);
        stack[depth++] = StackEntry{place, pivotKey, upperKey};
        end = place;
        upperKey = pivotKey;
        continue;
      }
      if constexpr (Sequence::kTinyParts) {
        if (tiny) s_.finishTinyPart(left, static_cast<uint32_t>(n));
      }
      if (n == 2 && s_.compare(left, left + 1) > 0) s_.exchange(left, left + 1);
      const StackEntry& top = stack[--depth];
      left = top.end + 1;
      lowerKey = top.lowerKey;
      upperKey = top.upperKey;
      if (depth == 0) return true;
      end = stack[depth - 1].end;
    }
  }

  // One partition of the part left..end-1 (three positions or more, keys
  // between the bounds) around the key in its middle; returns the place
  // the pivot ends in, the left part before it and the right part after.
  // (Inlined, as the scans' loops are the quicksort's inner loop.)
  [[gnu::always_inline]] constexpr int64_t partition(int64_t left, int64_t end, const Bound& lowerKey,
                                                     const Bound& upperKey) {
    const int64_t pivot = (left - 1 + end) / 2;
    const bool noneGreater = s_.sameKey(upperKey, pivot);
    const bool noneLess = s_.sameKey(lowerKey, pivot);
    int64_t i = left - 1;
    int64_t j = end;
    bool met = false;
    if constexpr (Sequence::kBlockScans) {
      if (!noneGreater && !noneLess) {
        blockExchanges(pivot, i, j);
        met = lastExchanges(pivot, i, j);
      }
    }
    while (!met) {
      if (noneGreater) {
        i = j;
      } else {
        do {
          ++i;
        } while (i != j && s_.compare(i, pivot) <= 0);
      }
      if (i == j) break;
      if (noneLess) {
        j = i;
      } else {
        do {
          --j;
        } while (i != j && s_.compare(j, pivot) >= 0);
      }
      if (i == j) break;
      s_.exchange(i, j);
    }
    const int64_t meet = i;
    const int64_t place = pivot < meet ? meet - 1 : meet;
    if (pivot != meet) s_.exchange(place, pivot);
    return place;
  }

 private:
  static constexpr uint32_t kBlock = 64;
  static constexpr int64_t kMostOffsets = 256;

  // The rest of a partition's exchanges after blockExchanges, while the
  // positions between i and j (none of them touched yet) are few enough
  // to be tested in one go: the keys greater than the pivot's among them,
  // left to right, and the keys less than it, right to left, are where the
  // scans would stop, each scan stopping instead where the other last
  // stopped when it comes to it. Leaves i at the place where the scans
  // meet and returns true; false (nothing done) when there are too many
  // positions.
  bool lastExchanges(int64_t pivot, int64_t& i, int64_t& j) {
    const int64_t first = i + 1;
    const int64_t last = j - 1;
    const int64_t count = last - first + 1;
    if (count > kMostOffsets) return false;
    uint8_t up[kMostOffsets];
    uint8_t down[kMostOffsets];
    const uint32_t ups = count > 0 ? s_.greaterOffsets(first, static_cast<uint32_t>(count), pivot, up) : 0;
    const uint32_t downs = count > 0 ? s_.lessOffsets(last, static_cast<uint32_t>(count), pivot, down) : 0;
    uint32_t u = 0;
    uint32_t d = 0;
    for (;;) {
      if (u == ups || first + up[u] >= j) {
        i = j;
        return true;
      }
      i = first + up[u++];
      if (d == downs || last - down[d] <= i) {
        j = i;
        return true;
      }
      j = last - down[d++];
      s_.exchange(i, j);
    }
  }
  static constexpr int64_t kLeastBlock = 8;

  // The positions one side looks at next: a whole block, or half of what
  // is left when less is left (the other side's next block fits in the
  // rest); 0 when so few are left that the scans finish them faster.
  static uint32_t blockSize(int64_t upFrom, int64_t downFrom) {
    const int64_t left = downFrom - upFrom + 1;
    if (left >= 2 * static_cast<int64_t>(kBlock)) return kBlock;
    if (left < 2 * kLeastBlock) return 0;
    return static_cast<uint32_t>(left / 2);
  }

  // The exchanges of a partition found a block of positions at a time, for
  // sequences that can test a block against the pivot without a branch per
  // element. The pivot's key never moves while a partition scans (an
  // element equal to it stops neither scan), so the scan up stops exactly
  // at the positions of keys greater than the pivot's, left to right, and
  // the scan down at those of keys less than it, right to left, all in
  // places no exchange has touched yet. While the positions not yet looked
  // at leave room for a whole block, the k-th of the one pairs with the
  // k-th of the other, as the scans would pair them. Leaves i and j at the
  // last exchange (as the scans would), for the scans to finish from there.
  void blockExchanges(int64_t pivot, int64_t& i, int64_t& j) {
    uint8_t up[kBlock];
    uint8_t down[kBlock];
    uint32_t upCount = 0;
    uint32_t upNext = 0;
    uint32_t downCount = 0;
    uint32_t downNext = 0;
    int64_t upBase = 0;
    int64_t downBase = 0;
    int64_t upFrom = i + 1;    // first position the scan up has not looked at
    int64_t downFrom = j - 1;  // first position the scan down has not looked at
    for (;;) {
      if (upNext == upCount) {
        const uint32_t block = blockSize(upFrom, downFrom);
        if (block == 0) return;
        upCount = s_.greaterOffsets(upFrom, block, pivot, up);
        upNext = 0;
        upBase = upFrom;
        upFrom += block;
      }
      if (downNext == downCount) {
        const uint32_t block = blockSize(upFrom, downFrom);
        if (block == 0) return;
        downCount = s_.lessOffsets(downFrom, block, pivot, down);
        downNext = 0;
        downBase = downFrom;
        downFrom -= block;
      }
      while (upNext < upCount && downNext < downCount) {
        i = upBase + up[upNext++];
        j = downBase - down[downNext++];
        s_.exchange(i, j);
      }
    }
  }

  Sequence& s_;
};

}  // namespace kinlex
