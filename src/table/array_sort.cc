// sortRange: an in-place quicksort with an explicit stack of exclusive part
// ends, the left part of every partition sorted first, the pivot compared
// where it lies. The exact sequence of exchanges decides the final order of
// equal keys, so the steps below must not be "improved". When the stack
// fills up, or is not available, or the range is very large, a comb sort
// finishes the range instead.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "table/array_keys.h"
#include "table/virtual_array.h"

namespace kinlex {
namespace {

constexpr int64_t kCombSortRange = 262144;  // hi - lo at or above this: comb sort only
constexpr int64_t kMinimumStackBasis = 2080;

struct Sorter {
  const ArrayView& view;
  const KeyRule& rule;

  // An element is equal to itself without its bytes being read.
  int compare(int64_t a, int64_t b) const {
    if (a == b) return 0;
    return compareKeys(rule, view.element(static_cast<uint32_t>(a)), view.element(static_cast<uint32_t>(b)));
  }
  bool greater(int64_t a, int64_t b) const { return compare(a, b) > 0; }
  bool less(int64_t a, int64_t b) const { return compare(a, b) < 0; }

  void exchange(int64_t a, int64_t b) const {
    if (a == b) return;
    uint8_t* pa = view.element(static_cast<uint32_t>(a));
    uint8_t* pb = view.element(static_cast<uint32_t>(b));
    std::swap_ranges(pa, pa + view.elementSize, pb);
  }

  void combSort(int64_t lo, int64_t hi) const {
    int64_t gap = hi - lo + 1;
    for (;;) {
      gap = gap * 16 / 21;
      if (gap == 0) gap = 1;
      if (gap == 9 || gap == 10) gap = 11;
      bool exchanged = false;
      for (int64_t i = lo; i + gap <= hi; ++i) {
        if (greater(i, i + gap)) {
          exchange(i, i + gap);
          exchanged = true;
        }
      }
      if (gap <= 1 && !exchanged) return;
    }
  }

  // Returns false when the stack of `capacity` entries was full and the
  // quicksort was abandoned (the caller then comb-sorts the range).
  bool quickSort(int64_t lo, int64_t hi, int64_t* stack, int64_t capacity) const {
    int64_t depth = 0;
    stack[depth++] = hi + 1;
    int64_t left = lo;
    int64_t end = hi + 1;  // exclusive end of the current part
    for (;;) {
      const int64_t n = end - left;
      if (n >= 3) {
        const int64_t pivot = (left - 1 + end) / 2;
        int64_t i = left - 1;
        int64_t j = end;
        for (;;) {
          do {
            ++i;
          } while (i != j && !greater(i, pivot));
          if (i == j) break;
          do {
            --j;
          } while (i != j && !less(j, pivot));
          if (i == j) break;
          exchange(i, j);
        }
        const int64_t meet = i;
        const int64_t place = pivot < meet ? meet - 1 : meet;
        if (pivot != meet) exchange(place, pivot);
        if (depth == capacity) return false;
        stack[depth++] = place;
        end = place;
        continue;
      }
      if (n == 2 && greater(left, left + 1)) exchange(left, left + 1);
      const int64_t top = stack[--depth];
      left = top + 1;
      if (depth == 0) return true;
      end = stack[depth - 1];
    }
  }
};

}  // namespace

int16_t sortRange(const ArrayRequest& request) {
  ArrayView view;
  if (!lookupArray(request.handle, &view)) return kArrayBadHandle;
  int64_t lo = 0;
  int64_t hi = 0;
  if (resolveRange(request, view, &lo, &hi) != kArrayOk) return kArrayBounds;
  if (lo == hi) return kArrayOk;
  // Every range of two or more elements compares at least once, so a key
  // that cannot be compared fails before anything moves.
  KeyRule rule;
  if (!keyRuleFor(request, view, &rule)) return kArrayBadHandle;
  const Sorter sorter{view, rule};

  if (hi - lo >= kCombSortRange) {
    sorter.combSort(lo, hi);
    return kArrayOk;
  }
  const int64_t capacity = std::max(kMinimumStackBasis, hi - lo) / 4;
  std::unique_ptr<int64_t[]> stack(new (std::nothrow) int64_t[static_cast<size_t>(capacity)]);
  if (!stack || !sorter.quickSort(lo, hi, stack.get(), capacity)) sorter.combSort(lo, hi);
  return kArrayOk;
}

}  // namespace kinlex
