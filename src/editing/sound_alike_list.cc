/*
 * Builds, draws and runs a scrolling pick list in a framed window. The texts and the width are
 * worked out once when the list is made; after that only the highlight and the first row shown
 * change. The choosing loop redraws the whole window before each key, so a move needs only to
 * update those two numbers. The drawing and the mouse test derive their cells from the same layout
 * and must change together.
 */
#include "editing/sound_alike_list.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"
#include "platform/trim_right.h"
#include "run/name_entry.h"
#include "screen/key_input.h"

namespace kinlex {
namespace {

constexpr int kCountWidth = 8;
constexpr char kMarkedWord[] = "  marked";

int shownRows(const SoundAlikeList& list) {
  return std::min(static_cast<int>(list.names.size()), kSoundAlikeRows);
}

// The first name shown that keeps the highlight in the window.
void scrollToCurrent(SoundAlikeList& list) {
  // Shifts the window by the least that shows the highlight: with 15 rows from name 0, moving to
  // name 15 makes first 1.
  const int rows = shownRows(list);
  if (list.current < list.first) list.first = list.current;
  if (list.current >= list.first + rows) list.first = list.current - rows + 1;
}

}  // namespace

std::string soundAlikeLine(const std::string& name, const SoundAlike& alike) {
  std::string line = name.substr(0, kNameLength);
  line.resize(kNameLength, ' ');
  const std::string digits = std::to_string(alike.uses);
  // Right-aligns the count: 91 gets six spaces before it. A number longer than the field is kept
  // whole and makes the line wider.
  line += std::string(digits.size() < kCountWidth ? kCountWidth - digits.size() : 0, ' ') + digits;
  // Unmarked lines get as many spaces as the word takes, so both kinds are equally long.
  line += alike.marked ? kMarkedWord : std::string(sizeof kMarkedWord - 1, ' ');
  return line;
}

SoundAlikeList makeSoundAlikeList(RunState& state, const std::string& name, std::vector<SoundAlike> names) {
  SoundAlikeList list;
  list.names = std::move(names);
  for (const SoundAlike& alike : list.names) {
    fetchElement(state.tableHandle, alike.index, &workEntry);
    // Pushed in step with names, so one position serves both vectors.
    list.lines.push_back(soundAlikeLine(entryName(workEntry), alike));
  }
  list.title = " Names that sound or look like " + name + " ";
  list.footer = std::string(" ") + '\x18' + ' ' + '\x19' + " <Enter> replaces the name by it, <Esc> closes ";
  size_t widest = std::max(list.title.size(), list.footer.size());
  for (const std::string& line : list.lines) widest = std::max(widest, line.size());
  list.width = static_cast<int>(widest);
  list.layout = state.menuWindow.layout;
  list.layout.kind = WindowKind::message;  // drawn only: the keys are read here
  list.layout.top = kSoundAlikeTop;
  // The frame and a blank on each side add 4 columns to the text. On an 80-column screen a width
  // of 40 gives (80 - 44) / 2 + 1 = 19; a window too wide for the screen starts at column 1.
  list.layout.left = static_cast<int16_t>(std::max(1, (kScreenColumns - (list.width + 4)) / 2 + 1));
  return list;
}

void drawSoundAlikeList(const SoundAlikeList& list) {
  const int rows = shownRows(list);
  if (rows == 0) return;
  std::vector<std::string> shown(list.lines.begin() + list.first, list.lines.begin() + list.first + rows);
  // Every line as wide as the widest, so the title and footer set no other width.
  for (std::string& line : shown) line.resize(static_cast<size_t>(list.width), ' ');
  WindowSpec layout = list.layout;
  showWindow(layout, shown, list.title, list.footer);
  // The highlighted row is written a second time over the window; its padding makes the bar span
  // the full width.
  setColours(list.layout.selectFore, list.layout.selectBack);
  moveCursor(list.layout.top + 1 + (list.current - list.first), list.layout.left + 2, false);
  writeText(shown[static_cast<size_t>(list.current - list.first)]);
  // Arrows on the right when names lie above or below the window.
  setColours(list.layout.textFore, list.layout.textBack);
  const int arrowColumn = list.layout.left + list.width + 2;
  if (list.first > 0) {
    moveCursor(list.layout.top + 1, arrowColumn, false);
    writeText("\x18");
  }
  if (list.first + rows < static_cast<int>(list.names.size())) {
    moveCursor(list.layout.top + rows, arrowColumn, false);
    writeText("\x19");
  }
}

// The blank cells beside the text count as part of a row, the frame does not: with left 19 and
// width 40, columns 20 to 61 are accepted. The right-hand blank also holds the scroll arrows, so a
// click on an arrow chooses that row's name.
int soundAlikeAtCell(const SoundAlikeList& list, int row, int column) {
  const int line = row - list.layout.top - 1;
  if (line < 0 || line >= shownRows(list)) return -1;
  if (column <= list.layout.left || column >= list.layout.left + list.width + 3) return -1;
  return list.first + line;
}

// Needs at least one name, as last would otherwise be -1; chooseSoundAlike returns early on an
// empty list.
bool moveInSoundAlikeList(SoundAlikeList& list, int key) {
  const int last = static_cast<int>(list.names.size()) - 1;
  const int rows = shownRows(list);
  switch (key) {
    case kKeyUp:
      list.current = std::max(0, list.current - 1);
      break;
    case kKeyDown:
      list.current = std::min(last, list.current + 1);
      break;
    case kKeyPageUp:
      list.current = std::max(0, list.current - rows);
      list.first = std::max(0, list.first - rows);
      break;
    case kKeyPageDown:
      list.current = std::min(last, list.current + rows);
      // Stops at the last start that still fills the window: with 20 names and 15 rows, first goes
      // from 0 to 5, not 15.
      list.first = std::max(0, std::min(last - rows + 1, list.first + rows));
      break;
    case kKeyHome:
      list.current = 0;
      break;
    case kKeyEnd:
      list.current = last;
      break;
    default:
      return false;
  }
  scrollToCurrent(list);
  return true;
}

int32_t chooseSoundAlike(SoundAlikeList& list) {
  if (list.names.empty()) return 0;
  for (;;) {
    drawSoundAlikeList(list);
    const int key = readInput();
    if (const auto mouse = mouseEventOf(key)) {
      if (mouse->action == MouseAction::kWheelUp) {
        moveInSoundAlikeList(list, kKeyUp);
      } else if (mouse->action == MouseAction::kWheelDown) {
        moveInSoundAlikeList(list, kKeyDown);
      } else if (const int chosen = soundAlikeAtCell(list, mouse->row, mouse->column); chosen >= 0) {
        list.current = chosen;
        return list.names[static_cast<size_t>(chosen)].index;
      }
      continue;
    }
    if (key == kKeyEnter) return list.names[static_cast<size_t>(list.current)].index;
    if (key == kKeyEsc) return 0;
    // The result is not needed: a key that moves nothing just leads to another redraw and read.
    moveInSoundAlikeList(list, key);
  }
}

}  // namespace kinlex
