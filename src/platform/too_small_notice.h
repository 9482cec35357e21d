// The notice a terminal too small for the 80x25 screen shows in its window:
// a few short lines, centred, that say the size needed and the size it has.
#pragma once

#include <string>
#include <vector>

namespace kinlex {

enum class TooSmallStage {
  kStarting,  // nothing shown yet: Esc or Q ends the program
  kRunning,   // a screen is waiting behind the notice: no key acts
};

// The lines of the notice for a window of columns x rows.
std::vector<std::string> tooSmallNoticeLines(int columns, int rows, TooSmallStage stage);

struct PlacedLine {
  int row = 0;     // from 0
  int column = 0;  // from 0
  std::string text;
};

// Each line centred in a window of columns x rows, the block centred
// vertically; lines cut to the width and the block to the height.
std::vector<PlacedLine> centreLines(const std::vector<std::string>& lines, int columns, int rows);

}  // namespace kinlex
