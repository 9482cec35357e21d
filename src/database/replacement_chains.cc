#include "database/replacement_chains.h"

namespace kinlex {

void resolveReplacementsInPlace(const std::vector<int32_t>& replacedBy, std::vector<int32_t>& numbers) {
  const int32_t n = static_cast<int32_t>(replacedBy.size());
  enum : uint8_t { kOpen, kOnPath, kDone };
  std::vector<uint8_t> mark(replacedBy.size(), kOpen);
  std::vector<int32_t> path;

  for (int32_t start = 1; start < n; ++start) {
    // A name not replaced keeps its own number; the end of a chain is one,
    // so its number is still the one it came with when a chain reads it.
    if (replacedBy[start] == kNotReplaced || mark[start] == kDone) continue;
    // Walk the chain, then give every name on it the value at its end; each
    // name is walked once, so the whole resolution is linear.
    path.clear();
    int32_t r = start;
    int32_t value = 0;
    for (;;) {
      if (r < 0 || r >= n) {  // names nothing the table holds
        value = 0;
        break;
      }
      if (replacedBy[r] == kNotReplaced || r == 0) {
        value = numbers[r];
        break;
      }
      if (mark[r] == kDone) {
        value = numbers[r];
        break;
      }
      if (mark[r] == kOnPath) {  // a cycle: no name on it survives
        value = 0;
        break;
      }
      mark[r] = kOnPath;
      path.push_back(r);
      r = replacedBy[r];
    }
    for (int32_t p : path) {
      numbers[p] = value;
      mark[p] = kDone;
    }
  }
}

}  // namespace kinlex
