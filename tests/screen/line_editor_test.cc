/*
 * Feeds queued keys to editLine on a headless console and checks the text, cursor, beeps and cells
 * that result. The cursor position at the call decides where the field begins, so each test moves
 * the cursor first. Keys must be queued before the call and end with Enter, which is what makes
 * editLine return. The table of cases covers single keys and their limits; the tests after it
 * cover what is drawn and what a new call starts with.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "support/headless_console.h"

namespace kinlex {
namespace {

using testing::HeadlessConsole;
using testing::screenText;

// From column 37 even a full field of 16 leaves the cursor at column 53, so the column is always
// the start plus the offset and no case meets the right edge.
constexpr int kRow = 14;
constexpr int kColumn = 37;

std::vector<int> chars(const std::string& text) {
  std::vector<int> codes;
  // Going through unsigned char keeps bytes above 127 positive; where char is signed, 0x8E would
  // otherwise become a negative key code.
  for (unsigned char c : text) codes.push_back(c);
  return codes;
}

// Takes the left list by value and appends to the copy, so kSixteen can be extended by several
// cases without changing. A bare braced list can't be an operand of +, hence the spelled-out
// vectors in the table.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<int> kSixteen = chars("ABCDEFGHIJKLMNOP");

struct EditCase {
  const char* what;
  std::vector<int> keys;  // Enter is added at the end
  int maxLength;
  std::string text;       // returned
  // Can exceed the length of the returned text: "A" followed by two blanks returns "A" with the
  // cursor still at offset 3.
  int offset;             // cursor offset when Enter was read
  // With the last line fixed at 7, a first line of 6 gives a flat cursor and 1 a tall one, which
  // makes the typing mode visible to the test.
  int firstScanLine;      // 6 insert, 1 overwrite
  int beeps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase. Failures then print the label instead of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.what; }

class LineEditorTest : public ::testing::TestWithParam<EditCase> {
 protected:
  HeadlessConsole console;
};

TEST_P(LineEditorTest, KeysGiveTextCursorAndBeeps) {
  const EditCase& c = GetParam();
  // The generated test names carry just an index, so the label is what identifies a failing case.
  SCOPED_TRACE(c.what);
  console.keys(c.keys + std::vector<int>{kKeyEnter});
  moveCursor(kRow, kColumn);
  std::string text;
  editLine(text, c.maxLength);

  EXPECT_EQ(text, c.text);
  EXPECT_EQ(cursorRow(), kRow);
  EXPECT_EQ(cursorColumn(), kColumn + c.offset);
  EXPECT_EQ(screenBuffer().cursorFirstLine, c.firstScanLine);
  EXPECT_EQ(screenBuffer().cursorLastLine, 7);
  EXPECT_TRUE(screenBuffer().cursorVisible);
  EXPECT_EQ(console.backend().bells(), c.beeps);
  // An empty queue shows that no earlier key ended the edit, which matters for Esc and Tab.
  EXPECT_EQ(console.backend().pendingKeys(), 0u);
}

// Offsets count from 0, and typing leaves the cursor one past the text. "JOHN PAUL SMITH" ends at
// 15; two Lefts give 13, inside SMITH, and Ctrl-Left then goes to 5, the start of PAUL, not to 10,
// where SMITH begins. Right and End stop on the last character, so "ABC" gives 2 although typing
// it left the cursor at 3. In a full field, inserting at the start pushes the last character out
// silently, while typing after the end is refused with a beep.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditorTest,
    ::testing::Values(
        EditCase{"typing into an empty field", chars("SMITH"), 16, "SMITH", 5, 6, 0},
        EditCase{"insert at the start of a full field drops the last", kSixteen + std::vector<int>{kKeyHome, 'X'}, 16,
                 "XABCDEFGHIJKLMNO", 1, 6, 0},
        EditCase{"typing after the 16th character beeps", kSixteen + chars("Q"), 16, "ABCDEFGHIJKLMNOP", 16, 6, 1},
        EditCase{"overwrite after the last character of a full field", kSixteen + std::vector<int>{kKeyInsert, 'Q'},
                 16, "ABCDEFGHIJKLMNOP", 16, 1, 1},
        EditCase{"typing over the limit of a short field", chars("ABCD"), 3, "ABC", 3, 6, 1},
        EditCase{"overwrite mode appends into an empty field", std::vector<int>{kKeyInsert} + chars("AB"), 16, "AB",
                 2, 1, 0},
        EditCase{"overwrite replaces the character at the cursor",
                 chars("ABC") + std::vector<int>{kKeyHome, kKeyInsert, 'X'}, 16, "XBC", 1, 1, 0},
        EditCase{"Insert twice is insert mode again",
                 chars("ABC") + std::vector<int>{kKeyHome, kKeyInsert, kKeyInsert, 'X'}, 16, "XABC", 1, 6, 0},
        EditCase{"Backspace after the last character", chars("AB") + std::vector<int>{kKeyBackspace}, 16, "A", 1, 6,
                 0},
        EditCase{"Backspace at the start does nothing", chars("AB") + std::vector<int>{kKeyHome, kKeyBackspace}, 16,
                 "AB", 0, 6, 0},
        EditCase{"Backspace in the middle", chars("ABC") + std::vector<int>{kKeyLeft, kKeyBackspace}, 16, "AC", 1, 6,
                 0},
        EditCase{"Delete at the end does nothing", chars("AB") + std::vector<int>{kKeyDelete}, 16, "AB", 2, 6, 0},
        EditCase{"Delete at the start", chars("AB") + std::vector<int>{kKeyHome, kKeyDelete}, 16, "B", 0, 6, 0},
        EditCase{"End on an empty field", std::vector<int>{kKeyEnd}, 16, "", 0, 6, 0},
        EditCase{"End goes to the last character", chars("ABC") + std::vector<int>{kKeyHome, kKeyEnd}, 16, "ABC", 2,
                 6, 0},
        EditCase{"Right never onto the place after the last character",
                 chars("ABC") + std::vector<int>{kKeyHome, kKeyRight, kKeyRight, kKeyRight}, 16, "ABC", 2, 6, 0},
        EditCase{"Left stops at the start", chars("AB") + std::vector<int>{kKeyLeft, kKeyLeft, kKeyLeft}, 16, "AB", 0,
                 6, 0},
        EditCase{"Ctrl-Left inside SMITH goes to PAUL",
                 chars("JOHN PAUL SMITH") + std::vector<int>{kKeyLeft, kKeyLeft, kKeyCtrlLeft}, 16,
                 "JOHN PAUL SMITH", 5, 6, 0},
        EditCase{"Ctrl-Left from the first character of SMITH",
                 chars("JOHN PAUL SMITH") + std::vector<int>(5, kKeyLeft) + std::vector<int>{kKeyCtrlLeft}, 16,
                 "JOHN PAUL SMITH", 5, 6, 0},
        EditCase{"Ctrl-Left from after the last character",
                 chars("JOHN PAUL SMITH") + std::vector<int>{kKeyCtrlLeft}, 16, "JOHN PAUL SMITH", 5, 6, 0},
        EditCase{"Ctrl-Left twice reaches the start",
                 chars("JOHN PAUL SMITH") + std::vector<int>{kKeyCtrlLeft, kKeyCtrlLeft}, 16, "JOHN PAUL SMITH", 0,
                 6, 0},
        EditCase{"Ctrl-Right from J goes to P",
                 chars("JOHN PAUL SMITH") + std::vector<int>{kKeyHome, kKeyCtrlRight}, 16, "JOHN PAUL SMITH", 5, 6,
                 0},
        EditCase{"Ctrl-Right over several blanks", chars("A   B") + std::vector<int>{kKeyHome, kKeyCtrlRight}, 16,
                 "A   B", 4, 6, 0},
        EditCase{"Ctrl-Right in the last word stops on the last character",
                 chars("JOHN PAUL") + std::vector<int>{kKeyHome, kKeyCtrlRight, kKeyCtrlRight}, 16, "JOHN PAUL", 8,
                 6, 0},
        EditCase{"Ctrl-Right after the last character stays", chars("AB") + std::vector<int>{kKeyCtrlRight}, 16,
                 "AB", 2, 6, 0},
        EditCase{"trailing blanks are removed", chars("A  "), 16, "A", 3, 6, 0},
        EditCase{"blanks only become empty", chars("   "), 16, "", 3, 6, 0},
        EditCase{"Esc, Tab and F1 beep and do not leave",
                 std::vector<int>{kKeyEsc, kKeyTab, kKeyF1} + chars("A"), 16, "A", 1, 6, 3},
        EditCase{"bytes above 127 are typed", std::vector<int>{0x8E, 255}, 16, "\x8E\xFF", 2, 6, 0}),
    [](const ::testing::TestParamInfo<EditCase>& test) { return "case" + std::to_string(test.index); });

TEST(LineEditorScreen, FieldShowsTheTextWhereItBeganAndBackspaceWipesTheLastCharacter) {
  HeadlessConsole console;
  moveCursor(kRow, kColumn);
  // Filler that shows which cells the editor writes: two are replaced, and the other two must
  // survive although the field may hold 16 characters.
  writeText("ZZZZ");
  moveCursor(kRow, kColumn);
  console.keys(chars("AB") + std::vector<int>{kKeyBackspace, kKeyEnter});
  std::string text;
  editLine(text, 16);
  EXPECT_EQ(text, "A");
  // The field is not redrawn after Enter: the blank that took B's place
  // shows, the rest of the row is untouched.
  EXPECT_EQ(screenText(kRow, kColumn, 4), "A ZZ");
  EXPECT_EQ(screenText(kRow, kColumn - 1, 1), " ");
}

TEST(LineEditorScreen, FieldIsWrittenInTheCurrentColours) {
  HeadlessConsole console;
  setColours(7, 1);
  moveCursor(kRow, kColumn);
  console.keys(chars("X") + std::vector<int>{kKeyEnter});
  std::string text;
  editLine(text, 16);
  EXPECT_EQ(testing::cellForeground(kRow, kColumn), 7);
  EXPECT_EQ(testing::cellBackground(kRow, kColumn), 1);
}

// The first call ends in overwrite mode at offset 2. Had the mode carried over, X would replace C
// and give "XD"; had the cursor started after the text, the result would be "CDX".
TEST(LineEditorScreen, EveryCallStartsInInsertModeAtTheStart) {
  HeadlessConsole console;
  moveCursor(kRow, kColumn);
  console.keys(std::vector<int>{kKeyInsert} + chars("AB") + std::vector<int>{kKeyEnter});
  std::string first;
  editLine(first, 16);
  moveCursor(kRow, kColumn);
  // The string passed in is also the starting text, so this call edits "CD" rather than an empty
  // field.
  std::string second = "CD";
  console.keys(chars("X") + std::vector<int>{kKeyEnter});
  editLine(second, 16);
  EXPECT_EQ(second, "XCD");
  EXPECT_EQ(screenBuffer().cursorFirstLine, 6);
}

}  // namespace
}  // namespace kinlex
