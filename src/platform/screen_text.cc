/*
 * Turns the cell grid into UTF-8 lines: each row is trimmed at its right end, then walked left to
 * right, with a colour sequence added only where the attribute changes.
 */
#include "platform/screen_text.h"

#include "platform/cp437.h"

namespace kinlex {
namespace {

// PC colour number (0-7) -> ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The foreground is ignored because a blank does not show it; a coloured or blinking blank must
// stay.
bool isBlankOnBlack(const Cell& cell) {
  bool blank = cell.character == ' ' || cell.character == 0;
  return blank && attributeBackground(cell.attribute) == 0 && !attributeBlinks(cell.attribute);
}

}  // namespace

std::string colourSequence(uint8_t attribute, ColourDepth depth) {
  if (depth == ColourDepth::kNone) return "";
  int foreground = attributeForeground(attribute);
  int background = attributeBackground(attribute);
  // The leading 0 drops bold and blink left by the previous cell. Attribute 0x1C with eight
  // colours gives "\033[0;1;31;44m".
  std::string sgr = "\033[0";
  if (foreground >= 8 && depth == ColourDepth::kEight) sgr += ";1";
  if (attributeBlinks(attribute)) sgr += ";5";
  int base = foreground >= 8 && depth == ColourDepth::kSixteen ? 90 : 30;
  sgr += ";" + std::to_string(base + kAnsiColour[foreground & 7]);
  sgr += ";" + std::to_string(40 + kAnsiColour[background]) + "m";
  return sgr;
}

std::string screenAsText(const ScreenBuffer& screen, ColourDepth depth) {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    const Cell* cells = screen.cells[row];
    int end = kScreenColumns;
    while (end > 0 && isBlankOnBlack(cells[end - 1])) --end;
    // No attribute byte equals -1, so a row's first cell sets its colours again after the reset
    // that ended the row above.
    int current = -1;  // attribute in force, none yet
    for (int column = 0; column < end; ++column) {
      if (cells[column].attribute != current) {
        current = cells[column].attribute;
        out += colourSequence(cells[column].attribute, depth);
      }
      appendUtf8(out, cp437ToUnicode(cells[column].character));
    }
    if (depth != ColourDepth::kNone) out += "\033[0m";
    out += "\n";
  }
  return out;
}

}  // namespace kinlex
