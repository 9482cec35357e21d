/*
 * Places bytes with attributes in a screen buffer, renders it as text and compares whole rows,
 * covering glyphs, trailing blanks and colour sequences. The colour sequences are also checked one
 * attribute at a time.
 */
#include "platform/screen_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace kinlex {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops the newline, and one at the very end adds no empty row.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void put(ScreenBuffer& screen, int row, int column, std::string_view bytes, uint8_t attribute) {
  // Rows and columns count from 1, the cells from 0. Nothing wraps or checks bounds, so the bytes
  // must fit in the row.
  for (char ch : bytes) screen.cells[row - 1][column++ - 1] = Cell{static_cast<uint8_t>(ch), attribute};
}

TEST(ScreenTextTest, PlainTextHasEveryRowAsGlyphsWithoutTrailingBlanks) {
  ScreenBuffer screen;
  put(screen, 1, 1, "\xC9\xCD\xBB", 0x07);
  // The escape \x81 ends before the l, which is no hex digit.
  put(screen, 2, 3, "M\x81ller\x01", 0x07);
  put(screen, 25, 80, "\xB2", 0x07);
  std::string text = screenAsText(screen, ColourDepth::kNone);
  auto rows = lines(text);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "╔═╗");
  EXPECT_EQ(rows[1], "  Müller☺");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[24], std::string(79, ' ') + "▓");
  EXPECT_EQ(text.find('\033'), std::string::npos);
}

TEST(ScreenTextTest, ColouredBlanksAreKeptToTheEndOfTheRow) {
  ScreenBuffer screen;
  for (int column = 1; column <= 80; ++column) put(screen, 1, column, " ", makeAttribute(14, 1));
  auto rows = lines(screenAsText(screen, ColourDepth::kSixteen));
  EXPECT_EQ(rows[0], "\033[0;93;44m" + std::string(80, ' ') + "\033[0m");
  EXPECT_EQ(rows[1], "\033[0m");
}

TEST(ScreenTextTest, ColourSequencesOfThePcColours) {
  struct Case {
    uint8_t attribute;
    ColourDepth depth;
    const char* sequence;
  };
  // PC colours have blue as bit 1 and red as bit 4, the sequences the reverse: 14 is 8 + 6, 6
  // becomes 3, and bright gives 93. Adding 16 to the foreground puts in the blink code 5; with
  // eight colours, bright becomes bold, 1;33.
  const Case cases[] = {
      {makeAttribute(7, 0), ColourDepth::kSixteen, "\033[0;37;40m"},
      {makeAttribute(14, 4), ColourDepth::kSixteen, "\033[0;93;41m"},
      {makeAttribute(15, 1), ColourDepth::kSixteen, "\033[0;97;44m"},
      {makeAttribute(8, 0), ColourDepth::kSixteen, "\033[0;90;40m"},
      {makeAttribute(1, 3), ColourDepth::kSixteen, "\033[0;34;46m"},
      {makeAttribute(6, 5), ColourDepth::kSixteen, "\033[0;33;45m"},
      {makeAttribute(14 + 16, 1), ColourDepth::kSixteen, "\033[0;5;93;44m"},
      {makeAttribute(14, 1), ColourDepth::kEight, "\033[0;1;33;44m"},
      {makeAttribute(14, 1), ColourDepth::kNone, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(colourSequence(c.attribute, c.depth), c.sequence) << int(c.attribute);
}

TEST(ScreenTextTest, ColoursChangeOnlyWhereTheAttributeDoes) {
  ScreenBuffer screen;
  put(screen, 1, 1, "ab", makeAttribute(15, 1));
  put(screen, 1, 3, "c", makeAttribute(0, 7));
  auto rows = lines(screenAsText(screen, ColourDepth::kSixteen));
  // Cells a and b share one sequence, and the reset follows c directly because the untouched
  // blanks behind it are dropped.
  EXPECT_EQ(rows[0], "\033[0;97;44mab\033[0;30;47mc\033[0m");
}

}  // namespace
}  // namespace kinlex
