/*
 * Composes the notice's text and, separately, works out where lines go in a window; nothing is
 * drawn or remembered here, so a new window size means calling both functions again.
 */
#include "platform/too_small_notice.h"

#include <algorithm>

#include "platform/screen_buffer.h"

namespace kinlex {

std::vector<std::string> tooSmallNoticeLines(int columns, int rows, TooSmallStage stage) {
  std::vector<std::string> lines = {
      "KINLEX needs a window of " + std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) + ",",
      "this one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
      "",
      "Make the window larger to go on.",
  };
  if (stage == TooSmallStage::kStarting) {
    lines.push_back("Esc or Q quits.");
  } else {
    lines.push_back("Keys do nothing until then.");
  }
  return lines;
}

std::vector<PlacedLine> centreLines(const std::vector<std::string>& lines, int columns, int rows) {
  std::vector<PlacedLine> placed;
  // A negative width cast to size_t below would become huge and cut nothing.
  if (columns <= 0 || rows <= 0) return placed;
  // The block loses its last lines first: with 3 rows, the five-line notice drops its closing two,
  // the key hint included.
  const int shown = std::min<int>(static_cast<int>(lines.size()), rows);
  const int top = (rows - shown) / 2;
  for (int i = 0; i < shown; ++i) {
    std::string text = lines[i].substr(0, static_cast<size_t>(columns));
    // Odd space rounds down, leaving the extra column on the right: 18 characters in 61 columns
    // start at 21.
    const int left = (columns - static_cast<int>(text.size())) / 2;
    placed.push_back({top + i, left, text});
  }
  return placed;
}

}  // namespace kinlex
