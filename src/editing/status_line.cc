#include "editing/status_line.h"

#include "platform/console.h"
#include "platform/screen_buffer.h"

namespace kinlex {

void drawStatusRow(const RunState& state, const std::string& text) {
  std::string row = text.substr(0, kScreenColumns);
  row.resize(kScreenColumns, ' ');
  const ColourPair list = state.palette.listColours;
  setColours(list.foreground, list.background);
  // Eighty characters end on the last cell: the cursor stands behind it,
  // and nothing scrolls until a further character is written.
  moveCursor(kStatusRow, 1, false);
  writeText(row);
  moveCursor(kStatusRow, 1, false);
}

}  // namespace kinlex
