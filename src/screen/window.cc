/*
 * Draws a framed text window and, depending on its kind, waits for an answer. The box is sized
 * from its longest text and checked against the screen before anything is drawn; then come the
 * frame and lines, and the title and footer on top of the edges. A notice then waits for one key,
 * a menu runs its selection loop, and any other kind returns at once. The answer goes back in
 * layout.result, which for a menu also carries the starting item in. A layout that fails a check
 * ends the program.
 */
#include "screen/window.h"

#include <algorithm>
#include <string_view>

#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"
#include "platform/program_exit.h"
#include "screen/key_input.h"

namespace kinlex {
namespace {

struct Edges {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

// Indexed by the number of the edge type, so the rows must keep the order of EdgeType.
constexpr Edges kEdges[3] = {
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'},
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'},
};

// Does not return, so the checks that call it need no way out of their own.
[[noreturn]] void windowError(std::string_view message) {
  writeLine(std::string("Error: Windows - ") + std::string(message));
  exitProgram(kExitStopped);
}

// Pads only; a text longer than width comes back whole.
std::string padded(const std::string& text, size_t width) {
  std::string out = text;
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

void writeAt(int row, int column, std::string_view text) {
  moveCursor(row, column, false);
  writeText(text);
}

// Column where a title or footer of `length` starts, centred on the box.
int centredColumn(int left, int width, int length) { return (left + (left + width + 3) + 1 - length) / 2; }

// Items count from 1, so item 1 lands on the row below the top edge. Column left + 2 skips the
// edge and the blank beside it, and that blank keeps its colours when the item is highlighted.
void drawItem(const WindowSpec& layout, const std::vector<std::string>& lines, int item, int width, bool selected) {
  if (selected) {
    setColours(layout.selectFore, layout.selectBack);
  } else {
    setColours(layout.textFore, layout.textBack);
  }
  writeAt(layout.top + item, layout.left + 2, padded(lines[item - 1], width));
}

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// One hot key per item: the first character of the item (leading blanks
// dropped, upper-cased) that no earlier item has taken.
std::string buildHotKeys(const std::vector<std::string>& lines) {
  std::string hotKeys;
  for (const std::string& line : lines) {
    // For an empty or all-blank line the search gives npos; the min turns it into the line's
    // length, so substr yields an empty text instead of throwing, and the check below stops the
    // program.
    std::string text = upperAscii(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    auto it = std::find_if(text.begin(), text.end(), [&](char c) { return hotKeys.find(c) == std::string::npos; });
    if (it == text.end()) windowError("No unique character");
    // Exactly one key is added per line, so a key's position is its item's number less one. "Save"
    // and "Sort" get S and O.
    hotKeys.push_back(*it);
  }
  return hotKeys;
}

// Expects the window to be drawn already, with every item in the plain text colours.
void runMenu(WindowSpec& layout, const std::vector<std::string>& lines, int width) {
  const int n = static_cast<int>(lines.size());
  // A result left from an earlier showing that is still a valid item number is where the highlight
  // starts; otherwise it starts on item 1.
  int current = (layout.result >= 1 && layout.result <= n) ? layout.result : 1;
  const std::string hotKeys = buildHotKeys(lines);
  drawItem(layout, lines, current, width, true);
  // Cleared only after the starting item has been taken from it; the loop runs until it is no
  // longer 0.
  layout.result = 0;
  while (layout.result == 0) {
    int key = readInput();
    // The hot keys are held in upper case, so a typed small letter has to be raised to match.
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    int next = current;
    if (const auto event = mouseEventOf(key)) {
      // A click on an item chooses it. A double click is the second press
      // of a click that has chosen already, maybe in the window before.
      const int item = event->action == MouseAction::kClick ? menuItemAt(layout, n, width, event->row, event->column) : 0;
      if (item > 0) {
        next = item;
        layout.result = static_cast<int16_t>(item);
      }
    } else if (key == kKeyUp) {
      // The highlight stops at the first and last items and does not wrap round.
      if (current > 1) next = current - 1;
    } else if (key == kKeyDown) {
      if (current < n) next = current + 1;
    } else if (key == kKeyEnter) {
      layout.result = static_cast<int16_t>(current);
    } else if (key == kKeyEsc) {
      // Esc gives -1, which cannot be mistaken for an item number.
      layout.result = -1;
    } else if (key >= 1 && key <= 255) {
      // A hot key chooses its item at once, without Enter.
      size_t hot = hotKeys.find(static_cast<char>(key));
      if (hot != std::string::npos) {
        next = static_cast<int>(hot) + 1;
        layout.result = static_cast<int16_t>(next);
      }
    }
    // Done even when the loop is about to end, so the item chosen by click or hot key is left
    // highlighted.
    if (next != current) {
      drawItem(layout, lines, current, width, false);
      drawItem(layout, lines, next, width, true);
      current = next;
    }
  }
}

}  // namespace

// Returns the item's number from 1, or 0 for a place on no item. With left 20 and width 10,
// columns 21 to 32 count; 20 and 33 are the edges.
int menuItemAt(const WindowSpec& layout, int itemCount, int width, int row, int column) {
  const int item = row - layout.top;
  if (item < 1 || item > itemCount) return 0;
  // Inside the frame: the blank before the text, the text, the blank after.
  if (column <= layout.left || column > layout.left + width + 2) return 0;
  return item;
}

void showWindow(WindowSpec& layout, const std::vector<std::string>& lines, const std::string& title,
                const std::string& footer) {
  const int savedRow = cursorRow();
  const int savedColumn = cursorColumn();
  if (lines.empty()) windowError("text array dimensioned incorrectly");
  // The title and footer widen the box too, so neither can run over its corners.
  size_t widest = std::max(title.size(), footer.size());
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int width = static_cast<int>(widest);
  const int n = static_cast<int>(lines.size());
  // The box takes n + 2 rows and width + 4 columns. A notice of three lines at row 21 ends on row
  // 21 + 3 + 1 = 25, the last one; a fourth line would stop the program.
  if (layout.top < 1 || layout.left < 1 || layout.top + n + 1 > kScreenRows || layout.left + width + 3 > kScreenColumns)
    windowError("part of window is off screen");
  const auto edgeType = static_cast<int16_t>(layout.edgeType);
  // Must come before the number is used as an index into kEdges.
  if (edgeType < static_cast<int16_t>(EdgeType::blanks) || edgeType > static_cast<int16_t>(EdgeType::doubled))
    windowError("Edge line type incorrect");

  const Edges& e = kEdges[edgeType];
  const std::string horizontal(width + 2, e.horizontal);
  setColours(layout.frameFore, layout.frameBack);
  writeAt(layout.top, layout.left, std::string(1, e.topLeft) + horizontal + e.topRight);
  for (int k = 1; k <= n; ++k) {
    setColours(layout.frameFore, layout.frameBack);
    writeAt(layout.top + k, layout.left, std::string(1, e.vertical));
    setColours(layout.textFore, layout.textBack);
    // Padding each line to the common width brings the right edge into one column and covers what
    // was on the screen beneath.
    writeText(" " + padded(lines[k - 1], width) + " ");
    setColours(layout.frameFore, layout.frameBack);
    writeText(std::string(1, e.vertical));
  }
  setColours(layout.frameFore, layout.frameBack);
  writeAt(layout.top + n + 1, layout.left, std::string(1, e.bottomLeft) + horizontal + e.bottomRight);
  // Written after the frame, since it replaces part of the top edge.
  if (!title.empty()) {
    setColours(layout.titleFore, layout.titleBack);
    writeAt(layout.top, centredColumn(layout.left, width, static_cast<int>(title.size())), title);
  }
  if (!footer.empty()) {
    setColours(layout.footerFore, layout.footerBack);
    // A 23-character footer in a box of width 23 at column 23 starts at (23 + 49 + 1 - 23) / 2 =
    // 25, in line with the text.
    writeAt(layout.top + n + 1, centredColumn(layout.left, width, static_cast<int>(footer.size())), footer);
  }

  if (layout.kind == WindowKind::notice) {
    // The key's code becomes the result; readKey passes mouse reports by, so a click does not
    // close a notice.
    layout.result = static_cast<int16_t>(readKey());
  } else if (layout.kind == WindowKind::menu) {
    runMenu(layout, lines, width);
  } else {
    layout.result = 0;
  }
  // Puts the cursor back where the caller had it, as the drawing has moved it.
  moveCursor(savedRow, savedColumn, false);
}

}  // namespace kinlex
