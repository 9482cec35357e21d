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
//   int64_t keyId(int64_t at)            a name for the key now at `at` that
//                                         stays valid while elements move, or
//                                         -1 when the sequence cannot name keys
//   bool sameKey(int64_t id, int64_t at) the named key equals the key at `at`
#pragma once

#include <cstdint>

namespace kinlex {

// One entry of the sort stack: the exclusive end of a left part (the place
// of its pivot), and the key bounds of the part right of that place (-1:
// no bound known).
struct SortStackEntry {
  int64_t end;
  int64_t lowerKey;
  int64_t upperKey;
};

template <typename Sequence>
class SortSteps {
 public:
  explicit SortSteps(Sequence& sequence) : s_(sequence) {}

  void combSort(int64_t lo, int64_t hi) {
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
  bool quickSort(int64_t lo, int64_t hi, SortStackEntry* stack, int64_t capacity) {
    int64_t depth = 0;
    stack[depth++] = SortStackEntry{hi + 1, -1, -1};
    int64_t left = lo;
    int64_t end = hi + 1;  // exclusive end of the current part
    int64_t lowerKey = -1;  // bounds of the current part's keys
    int64_t upperKey = -1;
    for (;;) {
      const int64_t n = end - left;
      if (n >= 3) {
        const int64_t pivot = (left - 1 + end) / 2;
        const bool noneGreater = upperKey >= 0 && s_.sameKey(upperKey, pivot);
        const bool noneLess = lowerKey >= 0 && s_.sameKey(lowerKey, pivot);
        int64_t i = left - 1;
        int64_t j = end;
        for (;;) {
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
        if (depth == capacity) return false;
        const int64_t pivotKey = s_.keyId(place);
        stack[depth++] = SortStackEntry{place, pivotKey, upperKey};
        end = place;
        upperKey = pivotKey;
        continue;
      }
      if (n == 2 && s_.compare(left, left + 1) > 0) s_.exchange(left, left + 1);
      const SortStackEntry top = stack[--depth];
      left = top.end + 1;
      lowerKey = top.lowerKey;
      upperKey = top.upperKey;
      if (depth == 0) return true;
      end = stack[depth - 1].end;
    }
  }

 private:
  Sequence& s_;
};

}  // namespace kinlex
