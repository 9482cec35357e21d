// Sorting a range of an array on the key the request names.
#pragma once

#include <cstdint>

#include "store/virtual_array.h"

namespace kinlex {

// Sorts elements first..last of the request's array on its key (offset,
// length, type, order, case); 0 or a negative code.
int16_t sortRange(const ArrayRequest& request);

// When sortRange shares a range's quicksort out among the work threads:
// ranges of at least leastRange elements, right parts of at least
// leastTask elements handed out as tasks. The order it leaves is the same
// either way.
struct SortThreading {
  int64_t leastRange = 16384;
  int64_t leastTask = 2048;
};
// For tests, to take the threads' way on small ranges or to leave it;
// returns the settings before.
SortThreading setSortThreading(const SortThreading& settings);

}  // namespace kinlex
