/*
 * Drives showWindow and menuItemAt and checks the characters, colours and cursor state left on a
 * headless screen, plus the result written back into the WindowSpec. The drawing tests build their
 * spec through layout and queue any keys or mouse codes before the call, because showWindow reads
 * that input while it runs. In menu tests the result field works both ways: it carries the
 * starting item in and the choice out. Screen rows, columns and menu items all count from 1.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

#include "platform/exit_status.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"
#include "support/headless_console.h"

namespace kinlex {
namespace {

using testing::HeadlessConsole;
using testing::runUntilExit;
using testing::screenRow;
using testing::screenText;

// Plain ints are cast to the enums so that the tables can also pass values such as edge 3, which
// showWindow has to reject. The result field is not set here; menu tests store their starting item
// in it afterwards.
WindowSpec layout(int kind, int edge, int top, int left) {
  WindowSpec s;
  s.kind = static_cast<WindowKind>(kind);
  s.edgeType = static_cast<EdgeType>(edge);
  s.top = static_cast<int16_t>(top);
  s.left = static_cast<int16_t>(left);
  // Some colours differ only in their background: the title shares foreground 14 with the frame,
  // and the selection shares foreground 15 with the text. A test that tells these apart has to
  // look at the background, 7 against 1 or 0 against 1.
  s.frameFore = 14, s.frameBack = 1, s.textFore = 15, s.textBack = 1;
  s.selectFore = 15, s.selectBack = 0, s.titleFore = 14, s.titleBack = 7;
  s.footerFore = 12, s.footerBack = 2;
  return s;
}

struct LayoutCase {
  const char* name;
  int edge, top, left;
  std::vector<std::string> lines;
  std::string title, footer;
  std::vector<std::string> expectedRows;  // from row `top`, starting at column `left`
};

class WindowLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayout, DrawsTheExpectedBox) {
  HeadlessConsole console;
  const LayoutCase& c = GetParam();
  // Kind 0 draws and returns without waiting for input, so no keys are queued and the result is
  // expected to be 0.
  WindowSpec s = layout(0, c.edge, c.top, c.left);
  showWindow(s, c.lines, c.title, c.footer);
  EXPECT_EQ(s.result, 0);
  for (size_t i = 0; i < c.expectedRows.size(); ++i) {
    // The length of the expected row decides how many cells are read, so anything drawn to the
    // right of it goes unnoticed here.
    EXPECT_EQ(screenText(c.top + static_cast<int>(i), c.left, static_cast<int>(c.expectedRows[i].size())),
              c.expectedRows[i])
        << "row " << c.top + i;
  }
}

// The box is as wide as its longest text plus 4, for two frame cells and two blanks, and as high
// as its lines plus 2. Lines "ab" and "cde" give 3 + 4 = 7 columns and 4 rows, while "TITLE" over
// the single letter "a" gives 5 + 4 = 9. The one empty line still takes a row of its own.
INSTANTIATE_TEST_SUITE_P(
    Boxes, WindowLayout,
    ::testing::Values(
        LayoutCase{"single", 1, 3, 5, {"ab", "cde"}, "", "",
                   {"\xDA\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3 ab  \xB3", "\xB3 cde \xB3", "\xC0\xC4\xC4\xC4\xC4\xC4\xD9"}},
        LayoutCase{"double", 2, 1, 1, {"x"}, "", "", {"\xC9\xCD\xCD\xCD\xBB", "\xBA x \xBA", "\xC8\xCD\xCD\xCD\xBC"}},
        LayoutCase{"blank edges", 0, 10, 10, {"hi"}, "", "", {"      ", "  hi  ", "      "}},
        LayoutCase{"all empty is four wide", 1, 5, 5, {""}, "", "", {"\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"}},
        LayoutCase{"title widens the box and is centred",
                   1,
                   2,
                   2,
                   {"a"},
                   "TITLE",
                   "",
                   {"\xDA\xC4TITLE\xC4\xBF", "\xB3 a     \xB3", "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}},
        LayoutCase{"footer on the bottom edge", 1, 2, 2, {"abcdef"}, "", "ok",
                   {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3 abcdef \xB3", "\xC0\xC4\xC4\xC4ok\xC4\xC4\xC4\xD9"}}),
    [](const auto& test) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so the blanks
      // of the readable case names are replaced. The names must still differ after that.
      std::string n = test.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The footer is the longest text, so it sets the content width of 34 and the box takes 38 columns
// with frame and blanks. Half of the 38 - 29 = 9 spare cells, rounded down, is 4, and 20 + 4 = 24.
// The odd cell therefore falls to the right of the title.
TEST(Window, TitleColumnFollowsTheCentringRule) {
  // left 20, width 34, a title of 29 characters starts at column 24.
  HeadlessConsole console;
  WindowSpec s = layout(0, 2, 8, 20);
  std::string footer(34, '-');
  showWindow(s, {"1"}, std::string(29, 'T'), footer);
  // Reading from column 23 catches the last edge character together with the first T, which fixes
  // where the title starts and not merely that it covers column 24.
  EXPECT_EQ(screenText(8, 23, 2), "\xCDT");
  EXPECT_EQ(testing::cellForeground(8, 24), 14);
  EXPECT_EQ(testing::cellBackground(8, 24), 7);
}

// The box is 3 + 4 = 7 columns wide from column 1: frame on 1, blank on 2, text on 3 to 5. The
// one-letter title sits (7 - 1) / 2 = 3 cells in, on column 4.
TEST(Window, ColoursOfFrameTextAndTitle) {
  HeadlessConsole console;
  WindowSpec s = layout(0, 1, 1, 1);
  showWindow(s, {"abc"}, "T", "");
  EXPECT_EQ(testing::cellForeground(2, 1), 14);  // frame
  EXPECT_EQ(testing::cellBackground(2, 1), 1);
  EXPECT_EQ(testing::cellForeground(2, 2), 15);  // blank beside the text, text colours
  EXPECT_EQ(testing::cellForeground(2, 3), 15);
  EXPECT_EQ(testing::cellBackground(1, 4), 7);   // title
}

TEST(Window, RestoresTheCursorAndLeavesItOff) {
  HeadlessConsole console;
  // The position lies well outside the box, which covers rows 2 to 4 and columns 2 to 6, so a
  // cursor left where drawing ended would show up in the checks.
  moveCursor(17, 33, true);
  WindowSpec s = layout(0, 1, 2, 2);
  showWindow(s, {"x"}, "", "");
  EXPECT_EQ(cursorRow(), 17);
  EXPECT_EQ(cursorColumn(), 33);
  EXPECT_FALSE(screenBuffer().cursorVisible);
}

// The kind stands last with a default of 0 so that only the menu cases need to give it.
struct ErrorCase {
  int edge, top, left;
  std::vector<std::string> lines;
  std::string title;
  std::string kindMessage;
  int kind = 0;
};

class WindowErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WindowErrors, EndTheProgramWithTheMessage) {
  HeadlessConsole console;
  const ErrorCase& c = GetParam();
  WindowSpec s = layout(c.kind, c.edge, c.top, c.left);
  moveCursor(1, 1);
  // These windows end the program instead of returning, so the call runs inside runUntilExit,
  // which hands back the exit status for the test to check.
  int status = runUntilExit([&] { showWindow(s, c.lines, c.title, ""); });
  EXPECT_EQ(status, kExitStopped);
  bool found = false;
  // All 25 rows are searched because the test does not fix where the message appears. Each row is
  // searched by itself, so a message broken across two rows would not be found.
  for (int row = 1; row <= 25; ++row) found |= screenRow(row).find("Error: Windows - " + c.kindMessage) != std::string::npos;
  EXPECT_TRUE(found) << testing::screenDump();
}

// Two lines from row 23 need 4 rows and would end on row 26, one below the screen, and column 0
// lies left of it. The kind 2 cases fail on hot keys: "A" and "a" count as the same character and
// neither has another to offer, and a line of blanks has none at all.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, WindowErrors,
    ::testing::Values(ErrorCase{1, 1, 1, {}, "", "text array dimensioned incorrectly"},
                      // right edge on column 81: width 74 + 4 from column 4
                      ErrorCase{1, 1, 4, {std::string(74, 'x')}, "", "part of window is off screen"},
                      ErrorCase{1, 23, 1, {"a", "b"}, "", "part of window is off screen"},
                      ErrorCase{1, 0, 1, {"a"}, "", "part of window is off screen"},
                      ErrorCase{3, 1, 1, {"a"}, "", "Edge line type incorrect"},
                      ErrorCase{1, 1, 1, {"A", "a"}, "", "No unique character", 2},
                      ErrorCase{1, 1, 1, {"ok", "   "}, "", "No unique character", 2}));

// This is the accepted side of the limits in the error table: 3 + 78 - 1 = 80 for the columns and
// 23 + 3 - 1 = 25 for the rows. Finding the lower right corner in the last cell shows that the
// whole box fitted.
TEST(Window, BoxEndingOnColumn80AndRow25IsDrawn) {
  HeadlessConsole console;
  WindowSpec s = layout(0, 1, 23, 3);
  showWindow(s, {std::string(74, 'x')}, "", "");
  EXPECT_EQ(screenText(25, 80, 1), "\xD9");
}

// Kind 1 waits for one key and returns its code in the result, even for a function key. The key
// has to be queued first, since the wait happens inside showWindow.
TEST(Window, NoticeReturnsTheKeyPressed) {
  HeadlessConsole console;
  console.keys({kKeyF1});
  WindowSpec s = layout(1, 1, 21, 23);
  showWindow(s, {"a", "b", "c"}, "Sorry", "Hit any key to continue");
  EXPECT_EQ(s.result, kKeyF1);
}

// Both start and expected are item positions counted from 1, with -1 expected for Escape. The keys
// list may mix key codes and mouse codes, as both arrive through the same queue.
struct MenuCase {
  const char* name;
  std::vector<std::string> items;
  int start;
  std::vector<int> keys;
  int expected;
};

class Menu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(Menu, ChoosesTheExpectedItem) {
  HeadlessConsole console;
  const MenuCase& c = GetParam();
  console.keys(c.keys);
  WindowSpec s = layout(2, 2, 8, 20);
  s.result = static_cast<int16_t>(c.start);
  showWindow(s, c.items, "", "");
  EXPECT_EQ(s.result, c.expected);
  // An empty queue shows that the menu read every code, so an input meant to be ignored did not
  // end it early with the right answer by chance.
  EXPECT_EQ(console.backend().pendingKeys(), 0u);
}

// The longest item has 8 characters, which makes the menu 12 columns wide. The hot key of the
// third item is '0', yet choosing it returns 3: the result is the position, not the digit.
const std::vector<std::string> kDigits = {"1.  One", "2.  Two", "0.  Quit"};

// A start of 0 or below becomes item 1, and moves past either end stay where they are. Hot keys
// ignore case and end the menu without Enter. With "Alpha" and "apple" the letter a already
// belongs to the first item, so the second answers to p.
INSTANTIATE_TEST_SUITE_P(
    Keys, Menu,
    ::testing::Values(MenuCase{"enter_takes_start", kDigits, 1, {kKeyEnter}, 1},
                      MenuCase{"start_n_is_last", kDigits, 3, {kKeyEnter}, 3},
                      MenuCase{"start_zero_is_first", kDigits, 0, {kKeyEnter}, 1},
                      MenuCase{"start_negative_is_first", kDigits, -1, {kKeyEnter}, 1},
                      MenuCase{"down_moves_without_ending", kDigits, 1, {kKeyDown, kKeyEnter}, 2},
                      MenuCase{"no_wrap_up", kDigits, 1, {kKeyUp, kKeyEnter}, 1},
                      MenuCase{"no_wrap_down", kDigits, 3, {kKeyDown, kKeyEnter}, 3},
                      MenuCase{"hot_key_ends_at_once", kDigits, 1, {'0'}, 3},
                      MenuCase{"escape", kDigits, 2, {kKeyEsc}, -1},
                      MenuCase{"other_keys_ignored", kDigits, 1, {kKeyLeft, kKeyF1, 'x', kKeyDown, kKeyEnter}, 2},
                      MenuCase{"lower_case_hot_key", {"Alpha", "Beta"}, 1, {'b'}, 2},
                      MenuCase{"second_letter_when_first_taken", {"Alpha", "apple"}, 1, {'p'}, 2}),
    [](const auto& test) { return std::string(test.param.name); });

// The menu stands at row 8, column 20: items on rows 9-11, their lines inside
// the frame on columns 21-30 (frame on 20 and 31).
int click(int row, int column) { return mouseCode(MouseAction::kClick, row, column); }

// The item is the clicked row less the top row, so row 10 gives 10 - 8 = 2. Cases with ignored
// input end in Enter, which returns the untouched start item 1. In the last case two Downs reach
// item 3 before the click on row 9 chooses item 1 over it.
INSTANTIATE_TEST_SUITE_P(
    Mouse, Menu,
    ::testing::Values(MenuCase{"click_chooses_the_item", kDigits, 1, {click(10, 25)}, 2},
                      MenuCase{"click_on_the_blank_before_the_text", kDigits, 1, {click(11, 21)}, 3},
                      MenuCase{"click_on_the_blank_after_the_text", kDigits, 3, {click(9, 30)}, 1},
                      MenuCase{"click_on_the_frame_or_beside_is_ignored", kDigits, 1,
                               {click(8, 25), click(12, 25), click(10, 20), click(10, 31), click(10, 40),
                                click(1, 1), kKeyEnter},
                               1},
                      MenuCase{"wheel_is_ignored", kDigits, 1,
                               {mouseCode(MouseAction::kWheelDown, 10, 25), mouseCode(MouseAction::kWheelUp, 9, 25),
                                kKeyEnter},
                               1},
                      // The second press of a click that chose in the window before.
                      MenuCase{"double_click_alone_is_ignored", kDigits, 1,
                               {mouseCode(MouseAction::kDoubleClick, 10, 25), kKeyEnter}, 1},
                      MenuCase{"keys_then_a_click", kDigits, 1, {kKeyDown, kKeyDown, click(9, 22)}, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// Item text starts on column 22, after the frame and one blank, and the highlight covers the text
// only. Moving has to repaint the old item as well, or two items would look selected.
TEST(Menu, HighlightFollowsTheCurrentItem) {
  HeadlessConsole console;
  console.keys({kKeyDown, kKeyEnter});
  WindowSpec s = layout(2, 2, 8, 20);
  s.result = 1;
  showWindow(s, kDigits, "", "");
  EXPECT_EQ(testing::cellBackground(9, 22), 1);  // item 1 back in text colours
  EXPECT_EQ(testing::cellBackground(10, 22), 0); // item 2 in select colours
  EXPECT_EQ(testing::cellForeground(10, 22), 15);
  EXPECT_EQ(testing::cellBackground(10, 21), 1); // the blank beside stays text coloured
  EXPECT_EQ(screenBuffer().attribute, makeAttribute(15, 0));  // select colours left current
}

TEST(Menu, ClickedItemIsHighlightedAsItIsChosen) {
  HeadlessConsole console;
  // No Enter follows: the one click moves the highlight from item 1 to item 3, since 11 - 8 = 3,
  // and ends the menu.
  console.keys({click(11, 26)});
  WindowSpec s = layout(2, 2, 8, 20);
  s.result = 1;
  showWindow(s, kDigits, "", "");
  EXPECT_EQ(s.result, 3);
  EXPECT_EQ(testing::cellBackground(9, 22), 1);   // item 1 back in text colours
  EXPECT_EQ(testing::cellBackground(11, 22), 0);  // item 3 in select colours
}

// The arguments after the spec are the item count, the text width, and the row and column of the
// cell. Only the spec's position matters here, so no console is needed. The inside is the text
// width plus a blank on each side, which gives columns 10 + 1 to 10 + 8 + 2.
TEST(Menu, ItemUnderACellFollowsTheWindowsPlace) {
  WindowSpec s = layout(2, 1, 3, 10);
  // Two items eight wide: rows 4-5, inside the frame columns 11-20.
  EXPECT_EQ(menuItemAt(s, 2, 8, 4, 11), 1);
  EXPECT_EQ(menuItemAt(s, 2, 8, 5, 20), 2);
  // The four misses lie on the top edge, the bottom edge, the left side and the right side, each
  // one cell away from the nearest item. A miss returns 0, which can't be confused with an item.
  EXPECT_EQ(menuItemAt(s, 2, 8, 3, 15), 0);
  EXPECT_EQ(menuItemAt(s, 2, 8, 6, 15), 0);
  EXPECT_EQ(menuItemAt(s, 2, 8, 4, 10), 0);
  EXPECT_EQ(menuItemAt(s, 2, 8, 4, 21), 0);
}

}  // namespace
}  // namespace kinlex
