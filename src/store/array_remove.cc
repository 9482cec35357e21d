// removeElements: closes a gap of removeCount elements at the start of the
// range by moving the rest of the range down. The last positions keep their
// old contents; the caller shortens its range.
#include "store/array_remove.h"

#include <cstring>

#include "store/array_keys.h"
#include "store/virtual_array.h"

namespace kinlex {

int16_t removeElements(const ArrayRequest& request) {
  ArrayView view;
  int64_t lo = 0;
  int64_t hi = 0;
  if (const int code = openRange(request, &view, &lo, &hi); code != kArrayOk) return static_cast<int16_t>(code);
  int64_t k = request.removeCount;
  if (k == 0) return kArrayOk;
  if (lo + k > hi) k = hi - lo;
  if (k <= 0) return kArrayBounds;
  for (int64_t s = lo + k; s <= hi; ++s)
    std::memcpy(view.element(static_cast<uint32_t>(s - k)), view.element(static_cast<uint32_t>(s)), view.elementSize);
  return kArrayOk;
}

}  // namespace kinlex
