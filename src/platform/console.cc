/*
 * Keeps one screen of character cells in memory and hands it whole to a replaceable backend, which
 * also supplies the keys. Writing and cursor calls change only this buffer; the backend sees them
 * at the next present call, which the key-reading functions make themselves before asking for
 * input. A version counter for the cells, compared together with the cursor, lets repeated polling
 * skip a screen already shown. The state is shared by all these functions without a lock, so the
 * calls belong on one thread.
 */
#include "platform/console.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/mouse_event.h"

namespace kinlex {
namespace {

ScreenBuffer screen;
ConsoleBackend* backend = nullptr;
std::chrono::steady_clock::time_point lastPresent{};
// Counts the calls that may change cells; with the cursor, it tells a
// throttled showing whether there is anything new to show.
uint64_t contentVersion = 0;

// What the backend was last given. The cursor is kept beside the version because moveCursor
// changes it without raising contentVersion.
struct ShownState {
  bool valid = false;
  uint64_t contentVersion = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
  int cursorFirstLine = 0;
  int cursorLastLine = 0;
};
ShownState shown;

void noteShown() {
  shown = ShownState{true,
                     contentVersion,
                     screen.cursorRow,
                     screen.cursorColumn,
                     screen.cursorVisible,
                     screen.cursorFirstLine,
                     screen.cursorLastLine};
}

bool unchangedSinceShown() {
  return shown.valid && shown.contentVersion == contentVersion && shown.cursorRow == screen.cursorRow &&
         shown.cursorColumn == screen.cursorColumn && shown.cursorVisible == screen.cursorVisible &&
         shown.cursorFirstLine == screen.cursorFirstLine && shown.cursorLastLine == screen.cursorLastLine;
}

constexpr auto kPresentInterval = std::chrono::milliseconds(33);

void scrollUp() {
  ++contentVersion;
  // The source and target rows overlap, which memmove allows. The bottom row still holds its old
  // text afterwards and is blanked in the current colours.
  std::memmove(&screen.cells[0], &screen.cells[1], sizeof(screen.cells[0]) * (kScreenRows - 1));
  for (Cell& cell : screen.cells[kScreenRows - 1]) cell = Cell{' ', screen.attribute};
}

void newLine() {
  screen.cursorColumn = 1;
  if (screen.cursorRow < kScreenRows) {
    ++screen.cursorRow;
  } else {
    scrollUp();
  }
}

}  // namespace

// The backend is not owned here; the previous one is returned so that a caller can put it back.
// The version is raised, not reset, so that a reader who remembers an older number notices the
// emptied buffer.
ConsoleBackend* setConsoleBackend(ConsoleBackend* b) {
  ConsoleBackend* previous = backend;
  backend = b;
  screen = ScreenBuffer{};
  lastPresent = {};
  ++contentVersion;
  shown = ShownState{};
  return previous;
}

ConsoleBackend* consoleBackend() { return backend; }
const ScreenBuffer& screenBuffer() { return screen; }
uint64_t screenContentVersion() { return contentVersion; }

void moveCursor(int row, int column) {
  // Positions count from 1 and are pulled into range: row 0, column 90 becomes row 1, column 80.
  screen.cursorRow = std::clamp(row, 1, kScreenRows);
  screen.cursorColumn = std::clamp(column, 1, kScreenColumns);
}

void moveCursor(int row, int column, bool visible) {
  moveCursor(row, column);
  screen.cursorVisible = visible;
}

void moveCursor(int row, int column, bool visible, int firstLine, int lastLine) {
  moveCursor(row, column, visible);
  screen.cursorFirstLine = firstLine;
  screen.cursorLastLine = lastLine;
}

void setColours(int foreground, int background) { screen.attribute = makeAttribute(foreground, background); }

void writeText(std::string_view bytes) {
  ++contentVersion;
  for (char ch : bytes) {
    // The wrap waits for a further character. 80 characters from column 1 leave the cursor at 81
    // on the same row, so writeLine then moves down one row, not two.
    if (screen.cursorColumn > kScreenColumns) newLine();
    screen.cells[screen.cursorRow - 1][screen.cursorColumn - 1] =
        Cell{static_cast<uint8_t>(ch), screen.attribute};
    ++screen.cursorColumn;  // may stand at 81 until the next character
  }
}

void writeLine(std::string_view bytes) {
  writeText(bytes);
  newLine();
}

void writeNumber(long value, int width) {
  std::string digits = std::to_string(value);
  // Pads on the left but never cuts: 7 in width 3 gets two blanks, 1234 in width 3 is written
  // whole.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  writeText(digits);
}

void clearScreen() {
  ++contentVersion;
  for (auto& row : screen.cells)
    for (Cell& cell : row) cell = Cell{' ', screen.attribute};
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
}

int cursorRow() { return screen.cursorRow; }
// A pending wrap at 81 is reported as column 80.
int cursorColumn() { return std::min(screen.cursorColumn, kScreenColumns); }

void textMode80() {
  // The screen is always 80x25 with one display page; nothing to switch.
}

int pollKeyboard() {
  if (!backend) return 0;
  // Throttled, so that a loop polling for keys does not redraw on each pass. Mouse codes are then
  // read and dropped until a key or the backend's other answer comes.
  presentScreenThrottled();
  for (;;) {
    const int key = backend->pollKey();
    if (!isMouseCode(key)) return key;
  }
}

bool inputWaiting() {
  if (!backend) return true;  // waitInput answers at once
  // Shown without the throttle, so a caller that goes idle on the answer leaves no change unseen.
  if (!unchangedSinceShown()) presentScreen();
  return backend->inputWaiting();
}

int waitKeyboard() {
  for (;;) {
    const int key = waitInput();
    if (!isMouseCode(key)) return key;
  }
}

int waitInput() {
  if (!backend) return 27;
  presentScreen();
  return backend->waitKey();
}

std::string readTypedLine() {
  // The field runs from the cursor to the right edge; a longer line scrolls
  // inside it, the first cell then showing that more lies to the left.
  const int row = screen.cursorRow;
  const int left = std::min(screen.cursorColumn, kScreenColumns);
  const size_t width = static_cast<size_t>(kScreenColumns - left + 1);
  constexpr uint8_t kMoreToTheLeft = 0x11;  // the left-pointing triangle
  std::string line;
  screen.cursorVisible = true;  // the user sees where the typing goes
  for (;;) {
    std::string shown = line;
    // With 10 cells, 9 characters still fit beside the cursor. A line of 12 shows the mark and its
    // last 8 characters (from index 4), leaving the tenth cell for the cursor.
    if (line.size() >= width) shown = std::string(1, static_cast<char>(kMoreToTheLeft)) + line.substr(line.size() - (width - 2));
    for (size_t i = 0; i < width; ++i)
      screen.cells[row - 1][left - 1 + i] = Cell{i < shown.size() ? static_cast<uint8_t>(shown[i]) : uint8_t(' '), screen.attribute};
    // The cells were set directly, not through writeText, so the change must be counted here.
    ++contentVersion;
    screen.cursorRow = row;
    screen.cursorColumn = left + static_cast<int>(shown.size());

    int key = waitKeyboard();
    if (key == 13) {
      screen.cursorColumn = std::min(screen.cursorColumn, kScreenColumns);
      return line;
    }
    // Backspace on an empty line is silent; a character beyond kTypedLineLength, or another key,
    // rings the bell.
    if (key == 8) {
      if (!line.empty()) line.pop_back();
    } else if (key >= 32 && key <= 255 && line.size() < kTypedLineLength) {
      line.push_back(static_cast<char>(key));
    } else if (backend) {
      backend->bell();
    }
  }
}

void tone(int, int) {
  if (backend) backend->bell();
}

void presentScreen() {
  if (!backend) return;
  backend->present(screen);
  lastPresent = std::chrono::steady_clock::now();
  noteShown();
}

void presentScreenThrottled() {
  if (!backend) return;
  // Nothing new since the last showing: no need to read the clock.
  if (unchangedSinceShown()) return;
  auto now = std::chrono::steady_clock::now();
  // A showing refused here is not queued: the change stays unshown until a later call.
  if (now - lastPresent < kPresentInterval) return;
  backend->present(screen);
  lastPresent = now;
  noteShown();
}

}  // namespace kinlex
