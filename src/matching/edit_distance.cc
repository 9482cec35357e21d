#include "matching/edit_distance.h"

#include <algorithm>
#include <cstdlib>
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

namespace kinlex {

EditDistancePattern::EditDistancePattern(std::string_view text) : text_(text) {
  if (text_.size() > 64) return;
  for (size_t i = 0; i < text_.size(); ++i) rowsOf_[static_cast<uint8_t>(text_[i])] |= uint64_t{1} << i;
}

// The column of the table is kept as its vertical steps: bit i of `up` when
// the cell of row i + 1 is one more than the cell above it, of `down` when
// it is one less (Myers's bit-parallel method, in Hyyroe's form for the
// distance of two whole texts). `score` follows the bottom cell.
int EditDistancePattern::boundedDistanceTo(std::string_view other, int limit) const {
  const int m = static_cast<int>(text_.size());
  const int n = static_cast<int>(other.size());
  const int over = limit + 1;
  if (limit < 0 || std::abs(n - m) > limit) return over;
  if (m > 64) return boundedEditDistance(text_, other, limit);
  if (m == 0) return n;
  const uint64_t last = uint64_t{1} << (m - 1);
  uint64_t up = ~uint64_t{0};
  uint64_t down = 0;
  int score = m;
  for (int j = 0; j < n; ++j) {
    const uint64_t equal = rowsOf_[static_cast<uint8_t>(other[static_cast<size_t>(j)])];
    const uint64_t xv = equal | down;
    const uint64_t xh = (((equal & up) + up) ^ up) | equal;
    uint64_t rightUp = down | ~(xh | up);
    uint64_t rightDown = up & xh;
    if (rightUp & last) {
      ++score;
    } else if (rightDown & last) {
      --score;
    }
    // The top row of the table counts up by one a column.
    rightUp = rightUp << 1 | 1;
    rightDown <<= 1;
    up = rightDown | ~(xv | rightUp);
    down = rightUp & xv;
    // The bottom cell falls by one a column at most.
    if (score - (n - 1 - j) > limit) return over;
  }
  return std::min(score, over);
}

}  // namespace kinlex
