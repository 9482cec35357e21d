// The 80x25 text screen as the program sees it: one byte of the IBM PC
// character set and one attribute per cell, plus the cursor. Everything the
// program draws lands here first; a console backend shows it.
#pragma once

#include <cstdint>
#include <string>

namespace kinlex {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// Attribute byte as on the PC: bits 0-3 foreground, 4-6 background, 7 blink.
inline uint8_t makeAttribute(int foreground, int background) {
  uint8_t blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<uint8_t>(blink | ((background & 7) << 4) | (foreground & 15));
}
inline int attributeForeground(uint8_t a) { return a & 15; }
inline int attributeBackground(uint8_t a) { return (a >> 4) & 7; }
inline bool attributeBlinks(uint8_t a) { return (a & 0x80) != 0; }

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

struct ScreenBuffer {
  Cell cells[kScreenRows][kScreenColumns];
  int cursorRow = 1;       // 1-based
  int cursorColumn = 1;    // 1-based; 81 after writing into column 80
  bool cursorVisible = true;
  int cursorFirstLine = 6;  // scan lines of the cursor shape (6-7 underline, 1-7 block)
  int cursorLastLine = 7;
  uint8_t attribute = 0x07;  // colours used by the next output

  // Text of one row (1-based), bytes as stored, trailing blanks kept.
  std::string rowText(int row) const;
  const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }
};

}  // namespace kinlex
