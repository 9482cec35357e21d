// searchRange (a linear scan for the first equal key) and
// searchSortedRange (the same answer by binary search on a sorted range).
#include "store/array_search.h"

#include "store/array_keys.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

// The checks both searches share: handle, range, key.
int prepareSearch(const ArrayRequest& request, ArrayView* view, KeyRule* rule, int64_t* lo, int64_t* hi) {
  if (!lookupArray(request.handle, view)) return kArrayBadHandle;
  if (resolveRange(request, *view, lo, hi) != kArrayOk) return kArrayBounds;
  if (!keyRuleFor(request, *view, rule)) return kArrayBadHandle;
  return kArrayOk;
}

}  // namespace

int32_t searchRange(const ArrayRequest& request, const void* probe) {
  ArrayView view;
  KeyRule rule;
  int64_t lo = 0;
  int64_t hi = 0;
  if (int code = prepareSearch(request, &view, &rule, &lo, &hi); code != kArrayOk) return code;
  const auto* key = static_cast<const uint8_t*>(probe);
  for (int64_t i = lo; i <= hi; ++i)
    if (compareKeys(rule, view.element(static_cast<uint32_t>(i)), key) == 0) return static_cast<int32_t>(i);
  return kArrayOutOfRange;
}

int32_t searchSortedRange(const ArrayRequest& request, const void* probe) {
  ArrayView view;
  KeyRule rule;
  int64_t lo = 0;
  int64_t hi = 0;
  if (int code = prepareSearch(request, &view, &rule, &lo, &hi); code != kArrayOk) return code;
  const auto* key = static_cast<const uint8_t*>(probe);
  // First index whose key does not order before the probe.
  int64_t low = lo;
  int64_t high = hi + 1;
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (compareKeys(rule, view.element(static_cast<uint32_t>(middle)), key) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  if (low <= hi && compareKeys(rule, view.element(static_cast<uint32_t>(low)), key) == 0)
    return static_cast<int32_t>(low);
  return kArrayOutOfRange;
}

}  // namespace kinlex
