#include "screen/window.h"

#include <algorithm>
#include <string_view>

#include "platform/console.h"
#include "platform/program_exit.h"
#include "screen/keys.h"

namespace kinlex {
namespace {

struct Edges {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

constexpr Edges kEdges[3] = {
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'},
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'},
};

[[noreturn]] void windowError(std::string_view message) {
  writeLine(std::string("Error: Windows - ") + std::string(message));
  exitProgram(0);
}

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

void drawItem(const WindowSpec& spec, const std::vector<std::string>& lines, int item, int width, bool selected) {
  if (selected) {
    setColours(spec.selectFore, spec.selectBack);
  } else {
    setColours(spec.textFore, spec.textBack);
  }
  writeAt(spec.top + item, spec.left + 2, padded(lines[item - 1], width));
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
    std::string text = upperAscii(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    auto it = std::find_if(text.begin(), text.end(), [&](char c) { return hotKeys.find(c) == std::string::npos; });
    if (it == text.end()) windowError("No unique character");
    hotKeys.push_back(*it);
  }
  return hotKeys;
}

void runMenu(WindowSpec& spec, const std::vector<std::string>& lines, int width) {
  const int n = static_cast<int>(lines.size());
  int current = (spec.result >= 1 && spec.result <= n) ? spec.result : 1;
  const std::string hotKeys = buildHotKeys(lines);
  drawItem(spec, lines, current, width, true);
  spec.result = 0;
  while (spec.result == 0) {
    int key = readKey();
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    int next = current;
    if (key == kKeyUp) {
      if (current > 1) next = current - 1;
    } else if (key == kKeyDown) {
      if (current < n) next = current + 1;
    } else if (key == kKeyEnter) {
      spec.result = static_cast<int16_t>(current);
    } else if (key == kKeyEsc) {
      spec.result = -1;
    } else if (key >= 1 && key <= 255) {
      size_t hot = hotKeys.find(static_cast<char>(key));
      if (hot != std::string::npos) {
        next = static_cast<int>(hot) + 1;
        spec.result = static_cast<int16_t>(next);
      }
    }
    if (next != current) {
      drawItem(spec, lines, current, width, false);
      drawItem(spec, lines, next, width, true);
      current = next;
    }
  }
}

}  // namespace

void showWindow(WindowSpec& spec, const std::vector<std::string>& lines, const std::string& title,
                const std::string& footer) {
  const int savedRow = cursorRow();
  const int savedColumn = cursorColumn();
  if (lines.empty()) windowError("text array dimensioned incorrectly");
  size_t widest = std::max(title.size(), footer.size());
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int width = static_cast<int>(widest);
  const int n = static_cast<int>(lines.size());
  if (spec.top < 1 || spec.left < 1 || spec.top + n + 1 > kScreenRows || spec.left + width + 3 > kScreenColumns)
    windowError("part of window is off screen");
  if (spec.edgeType < 0 || spec.edgeType > 2) windowError("Edge line type incorrect");

  const Edges& e = kEdges[spec.edgeType];
  const std::string horizontal(width + 2, e.horizontal);
  setColours(spec.frameFore, spec.frameBack);
  writeAt(spec.top, spec.left, std::string(1, e.topLeft) + horizontal + e.topRight);
  for (int k = 1; k <= n; ++k) {
    setColours(spec.frameFore, spec.frameBack);
    writeAt(spec.top + k, spec.left, std::string(1, e.vertical));
    setColours(spec.textFore, spec.textBack);
    writeText(" " + padded(lines[k - 1], width) + " ");
    setColours(spec.frameFore, spec.frameBack);
    writeText(std::string(1, e.vertical));
  }
  setColours(spec.frameFore, spec.frameBack);
  writeAt(spec.top + n + 1, spec.left, std::string(1, e.bottomLeft) + horizontal + e.bottomRight);
  if (!title.empty()) {
    setColours(spec.titleFore, spec.titleBack);
    writeAt(spec.top, centredColumn(spec.left, width, static_cast<int>(title.size())), title);
  }
  if (!footer.empty()) {
    setColours(spec.footerFore, spec.footerBack);
    writeAt(spec.top + n + 1, centredColumn(spec.left, width, static_cast<int>(footer.size())), footer);
  }

  if (spec.kind == 1) {
    spec.result = static_cast<int16_t>(readKey());
  } else if (spec.kind == 2) {
    runMenu(spec, lines, width);
  } else {
    spec.result = 0;
  }
  moveCursor(savedRow, savedColumn, false);
}

}  // namespace kinlex
