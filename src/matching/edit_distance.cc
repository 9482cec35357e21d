#include "matching/edit_distance.h"

#include <algorithm>
#include <vector>

namespace kinlex {

int boundedEditDistance(std::string_view a, std::string_view b, int limit) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int over = limit + 1;
  if (limit < 0) return over;
  if (std::abs(n - m) > limit) return over;
  // One row of the distance table at a time; cells farther than limit from
  // the diagonal can never come back under it and are held at `over`.
  std::vector<int> row(m + 1);
  std::vector<int> nextRow(m + 1);
  for (int j = 0; j <= m; ++j) row[j] = std::min(j, over);
  for (int i = 1; i <= n; ++i) {
    const int from = std::max(1, i - limit);
    const int to = std::min(m, i + limit);
    std::fill(nextRow.begin(), nextRow.end(), over);
    nextRow[0] = std::min(i, over);
    int best = nextRow[0] <= limit && from == 1 ? nextRow[0] : over;
    for (int j = from; j <= to; ++j) {
      const int substitute = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      const int remove = row[j] + 1;
      const int insert = nextRow[j - 1] + 1;
      nextRow[j] = std::min({substitute, remove, insert, over});
      best = std::min(best, nextRow[j]);
    }
    if (best > limit) return over;
    row.swap(nextRow);
  }
  return std::min(row[m], over);
}

}  // namespace kinlex
