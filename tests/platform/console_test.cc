#include "platform/console.h"

#include <gtest/gtest.h>

#include "support/headless_console.h"

namespace kinlex {
namespace {

using testing::HeadlessConsole;
using testing::screenRow;

struct NumberCase {
  long value;
  int width;
  std::string shown;
};

class WriteNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WriteNumber, RightAlignsWithSign) {
  HeadlessConsole console;
  writeNumber(GetParam().value, GetParam().width);
  EXPECT_EQ(screenBuffer().rowText(1).substr(0, GetParam().shown.size()), GetParam().shown);
  EXPECT_EQ(cursorColumn(), static_cast<int>(GetParam().shown.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, WriteNumber,
                         ::testing::Values(NumberCase{-5, 3, " -5"}, NumberCase{100, 5, "  100"},
                                           NumberCase{0, 3, "  0"}, NumberCase{1234, 3, "1234"},
                                           NumberCase{-99, 3, "-99"}, NumberCase{65535, 6, " 65535"}));

TEST(Console, ClearScreenUsesTheCurrentColours) {
  HeadlessConsole console;
  setColours(14, 1);
  clearScreen();
  EXPECT_EQ(testing::cellBackground(25, 80), 1);
  EXPECT_EQ(cursorRow(), 1);
  EXPECT_EQ(cursorColumn(), 1);
}

TEST(Console, WriteLineOnRow25ScrollsUp) {
  HeadlessConsole console;
  moveCursor(1, 1);
  writeText("top");
  moveCursor(2, 1);
  writeText("second");
  moveCursor(25, 1);
  writeLine("bottom");
  EXPECT_EQ(screenRow(1), "second");
  EXPECT_EQ(screenRow(24), "bottom");
  EXPECT_EQ(screenRow(25), "");
  EXPECT_EQ(cursorRow(), 25);
}

TEST(Console, WritingIntoColumn80DoesNotScroll) {
  HeadlessConsole console;
  moveCursor(25, 1);
  writeText(std::string(80, 'x'));
  EXPECT_EQ(screenRow(25), std::string(80, 'x'));
  EXPECT_EQ(screenRow(24), "");
}

TEST(Console, BlinkIsForegroundPlus16) {
  HeadlessConsole console;
  setColours(30, 4);
  writeText("W");
  EXPECT_TRUE(testing::cellBlinks(1, 1));
  EXPECT_EQ(testing::cellForeground(1, 1), 14);
  EXPECT_EQ(testing::cellBackground(1, 1), 4);
}

TEST(Console, TypedLineEchoesAndHonoursBackspace) {
  HeadlessConsole console;
  console.type("C:\\PAX");
  console.keys({8, 8});
  console.type("AF");
  console.keys({13});
  moveCursor(21, 25);
  EXPECT_EQ(readTypedLine(), "C:\\PAF");
  EXPECT_EQ(testing::screenText(21, 25, 7), "C:\\PAF ");
}

}  // namespace
}  // namespace kinlex
