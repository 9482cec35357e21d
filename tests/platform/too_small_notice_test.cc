/*
 * Checks the text of the notice for a window that is too small, and the arithmetic that centres
 * lines in a window. The first tests compare the wording for both stages. The table test pins the
 * rounding and cutting rules of centreLines with small inputs, and the last test feeds the notice
 * itself through centreLines for window sizes down to one cell.
 */
#include "platform/too_small_notice.h"

#include <gtest/gtest.h>

namespace kinlex {
namespace {

TEST(TooSmallNotice, NamesTheSizeNeededAndTheSizeItHas) {
  const std::vector<std::string> lines = tooSmallNoticeLines(80, 24, TooSmallStage::kStarting);
  // An assertion that stops the test, because the lines below index the first two elements.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "KINLEX needs a window of 80x25,");
  EXPECT_EQ(lines[1], "this one is 80x24.");
}

TEST(TooSmallNotice, TellsWhatTheKeysDoAtEachStage) {
  const auto starting = tooSmallNoticeLines(70, 20, TooSmallStage::kStarting);
  const auto running = tooSmallNoticeLines(70, 20, TooSmallStage::kRunning);
  EXPECT_EQ(starting.back(), "Esc or Q quits.");
  EXPECT_EQ(running.back(), "Keys do nothing until then.");
  EXPECT_EQ(starting[1], "this one is 70x20.");
  EXPECT_EQ(running[1], "this one is 70x20.");
}

TEST(CentreLines, CentresEachLineAndTheBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int columns, rows;
    std::vector<PlacedLine> placed;
  };
  // Each expected place is row, column, text, and halves round down. With "ab" in 5 columns and 4
  // rows, the column is (5 - 2) / 2 = 1 and the row (4 - 1) / 2 = 1. The row comes from the whole
  // block, the column from each line's own width.
  const Case cases[] = {
      {"one line, even room", {"ab"}, 6, 3, {{1, 2, "ab"}}},
      {"odd room leans left and up", {"ab"}, 5, 4, {{1, 1, "ab"}}},
      {"lines of two widths", {"abcd", "ab"}, 8, 4, {{1, 2, "abcd"}, {2, 3, "ab"}}},
      {"an empty line keeps its row", {"a", "", "b"}, 3, 3, {{0, 1, "a"}, {1, 1, ""}, {2, 1, "b"}}},
      {"cut to the width", {"abcdef"}, 4, 1, {{0, 0, "abcd"}}},
      {"cut to the height", {"a", "b", "c"}, 1, 2, {{0, 0, "a"}, {1, 0, "b"}}},
      {"no room", {"a"}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<PlacedLine> placed = centreLines(c.lines, c.columns, c.rows);
    ASSERT_EQ(placed.size(), c.placed.size()) << c.name;
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].row, c.placed[i].row) << c.name << " line " << i;
      EXPECT_EQ(placed[i].column, c.placed[i].column) << c.name << " line " << i;
      EXPECT_EQ(placed[i].text, c.placed[i].text) << c.name << " line " << i;
    }
  }
}

TEST(CentreLines, TheNoticeFitsAnyWindowItIsShownIn) {
  for (int columns : {1, 10, 30, 79, 200}) {
    for (int rows : {1, 3, 24, 60}) {
      for (const PlacedLine& line : centreLines(tooSmallNoticeLines(columns, rows, TooSmallStage::kRunning), columns, rows)) {
        EXPECT_GE(line.row, 0);
        EXPECT_LT(line.row, rows);
        EXPECT_GE(line.column, 0);
        // The end of the text may equal the width, since it is one past the last character.
        EXPECT_LE(line.column + static_cast<int>(line.text.size()), columns) << columns << "x" << rows;
      }
    }
  }
}

}  // namespace
}  // namespace kinlex
