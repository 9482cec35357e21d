// searchRange (a linear scan for the first equal key) and
// searchSortedRange (the same answer by binary search on a sorted range).
#include "store/array_search.h"

#include "store/array_keys.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

// What both searches work on once the checks they share (handle, range,
// key) have passed; code is the failure's otherwise.
struct Search {
  ArrayView view;
  KeyRule rule;
  int64_t lo = 0;
  int64_t hi = 0;
  int code = kArrayOk;

  // The order of element i's key against the probe's: negative, 0, positive.
  int compareAt(int64_t i, const void* probe) const {
    return compareKeys(rule, view.element(static_cast<uint32_t>(i)), static_cast<const uint8_t*>(probe));
  }
};

Search prepareSearch(const ArrayRequest& request) {
  Search search;
  search.code = openRange(request, &search.view, &search.lo, &search.hi);
  if (search.code == kArrayOk && !keyRuleFor(request, search.view, &search.rule)) search.code = kArrayBadHandle;
  return search;
}

// The first index of low..high - 1 whose key does not order before the
// probe (high when none), then whether it equals the probe.
int32_t firstEqual(const Search& search, const void* probe, int64_t low, int64_t high) {
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (search.compareAt(middle, probe) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  if (low <= search.hi && search.compareAt(low, probe) == 0) return static_cast<int32_t>(low);
  return kArrayOutOfRange;
}

}  // namespace

int32_t searchRange(const ArrayRequest& request, const void* probe) {
  const Search search = prepareSearch(request);
  if (search.code != kArrayOk) return search.code;
  for (int64_t i = search.lo; i <= search.hi; ++i)
    if (search.compareAt(i, probe) == 0) return static_cast<int32_t>(i);
  return kArrayOutOfRange;
}

int32_t searchSortedRange(const ArrayRequest& request, const void* probe) {
  const Search search = prepareSearch(request);
  if (search.code != kArrayOk) return search.code;
  return firstEqual(search, probe, search.lo, search.hi + 1);
}

int32_t searchSortedRangeFrom(const ArrayRequest& request, const void* probe, int32_t from) {
  const Search search = prepareSearch(request);
  if (search.code != kArrayOk) return search.code;
  if (from < search.lo || from > search.hi || search.compareAt(from, probe) >= 0)
    return firstEqual(search, probe, search.lo, search.hi + 1);
  // Every key up to `before` orders before the probe; the answer lies
  // beyond it and not past `beyond`.
  int64_t before = from;
  int64_t step = 1;
  int64_t beyond = search.hi + 1;
  while (before + step <= search.hi) {
    if (search.compareAt(before + step, probe) >= 0) {
      beyond = before + step;
      break;
    }
    before += step;
    step *= 2;
  }
  return firstEqual(search, probe, before + 1, beyond);
}

}  // namespace kinlex
