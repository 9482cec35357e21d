#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/headless_backend.h"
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

// A line longer than the field from the cursor to column 80 scrolls: the
// end of the line stays in view with the cursor after it, the first cell
// shows that more lies to the left, and the whole line is returned.
TEST(Console, TypedLineScrollsInsideItsField) {
  const std::string path = "/home/ann/family-history/scans/" + std::string(29, 'x');  // 60 characters
  const struct {
    size_t typed;      // characters of path typed
    int backspaces;
    std::string field; // columns 48 to 80
    int cursorColumn;
  } cases[] = {
      {10, 0, path.substr(0, 10) + std::string(23, ' '), 58},
      {32, 0, path.substr(0, 32) + " ", 80},                       // just fits with the cursor
      {33, 0, "\x11" + path.substr(2, 31) + " ", 80},               // one more: scrolled
      {60, 0, "\x11" + path.substr(29, 31) + " ", 80},
      {60, 28, path.substr(0, 32) + " ", 80},                      // back to fitting
      {60, 50, path.substr(0, 10) + std::string(23, ' '), 58},
  };
  for (const auto& c : cases) {
    HeadlessConsole console;
    console.type(path.substr(0, c.typed));
    console.keys(std::vector<int>(static_cast<size_t>(c.backspaces), 8));
    console.keys({13});
    console.backend().recordScreens(true);
    moveCursor(21, 48);
    const std::string line = readTypedLine();
    EXPECT_EQ(line, path.substr(0, c.typed - static_cast<size_t>(c.backspaces))) << c.typed << " " << c.backspaces;
    const ScreenBuffer& last = console.backend().screensAtKeyWaits().back();  // waiting for Enter
    EXPECT_EQ(last.rowText(21).substr(47), c.field) << c.typed << " " << c.backspaces;
    EXPECT_EQ(last.cursorColumn, c.cursorColumn) << c.typed << " " << c.backspaces;
    EXPECT_EQ(last.rowText(21).substr(0, 47), std::string(47, ' ')) << "left of the field";
  }
}

TEST(Console, TypedLineTakesUpToItsLengthThenRefuses) {
  HeadlessConsole console;
  console.type(std::string(kTypedLineLength + 5, 'p'));
  console.keys({13});
  moveCursor(21, 48);
  EXPECT_EQ(readTypedLine(), std::string(kTypedLineLength, 'p'));
  EXPECT_EQ(console.backend().bells(), 5);
}

// Whether input waits: the screen is shown first when it changed, nothing
// is taken, and a scripted pause holds the next key back for so many
// questions (pollKey finds nothing as often); a wait takes it at once.
TEST(Console, InputWaitingShowsTheScreenAndTakesNothing) {
  HeadlessConsole console;
  HeadlessBackend& backend = console.backend();
  EXPECT_FALSE(inputWaiting()) << "an empty script waits for nothing";
  writeText("page");
  const int shown = backend.presents();
  backend.pushPause(2);
  backend.pushKeys({'a', 'b'});
  EXPECT_FALSE(inputWaiting());
  EXPECT_EQ(backend.presents(), shown + 1) << "the changed screen was shown";
  EXPECT_EQ(backend.lastPresented().rowText(1).substr(0, 4), "page");
  EXPECT_EQ(pollKeyboard(), 0);
  EXPECT_TRUE(inputWaiting());
  EXPECT_TRUE(inputWaiting()) << "asking takes nothing";
  EXPECT_EQ(backend.presents(), shown + 1) << "an unchanged screen is not shown again";
  EXPECT_EQ(backend.pendingKeys(), 2u);
  EXPECT_EQ(waitKeyboard(), 'a');
  backend.pushPause(5);
  backend.pushKey('c');
  EXPECT_EQ(waitKeyboard(), 'b');
  EXPECT_FALSE(inputWaiting());
  EXPECT_EQ(waitKeyboard(), 'c') << "a key waited for comes at once";
  EXPECT_EQ(backend.inputWaitingAsks(), 5);
  EXPECT_EQ(backend.idleAnswers(), 3);
}

}  // namespace
}  // namespace kinlex
