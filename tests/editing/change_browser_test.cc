/*
 * Drives runChangeBrowser with scripted keys and mouse codes, then checks the recorded screen, the
 * counts in the name table and the bytes of CHANGES.LST. A test first builds the table, then opens
 * the change list, then marks records, because marking a record writes to both the list and the
 * table entry. The browse helper ends the script with Esc and keeps the screen from the last key
 * wait, so screen checks see the list before Esc converts it, while file and table checks see the
 * result afterwards. Two parameterised suites share one test body for paging and highlighting.
 */
#include "editing/change_browser.h"

#include <gtest/gtest.h>

#include "editing/change_list.h"
#include "editing_fixture.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::padded;
using testing::runUntilExit;
using testing::operator+;
using testing::repeat;

class ChangeBrowserTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    // browse() reads its screen from these recordings, so recording has to be on before the
    // browser runs.
    console.backend().recordScreens(true);
  }

  // A table of n names "N0001".. with count 10 + index, and one deletion
  // record per name 1..changes, each name marked as the name browser does.
  void makeDeletions(int names, int changes) {
    std::vector<testing::TableName> table;
    for (int i = 1; i <= names; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "N%04d", i);
      table.push_back({text, 10 + i});
    }
    makeTable(table);
    openChangeList(state);
    // Needs changes <= names, since record k refers to the name at table position k. Counts differ
    // from name to name: name 3 starts at 13 and is -13 once marked.
    for (int k = 1; k <= changes; ++k) mark(k, k, 0);
  }

  // Writes record k (from 1) for the name at position oldRef. A newRef of 0 means deletion, any
  // other value is the position of the replacing name. Only the old name's count is changed; the
  // target's count stays as the table gave it.
  void mark(int k, int oldRef, int newRef) {
    writeChange(state, k, static_cast<uint16_t>(oldRef), static_cast<uint16_t>(newRef));
    state.changeCount = std::max(state.changeCount, k);
    NameEntry e = entry(oldRef);
    // A negative count marks the name as changed. Taking the absolute value first keeps it
    // negative if the same name is marked again.
    e.useCount = -std::abs(e.useCount);
    storeElement(state.tableHandle, oldRef, &e);
  }

  // Runs the browser on the keys and looks at the screen at the final key
  // (the Esc that is appended), before the conversion.
  void browse(const std::vector<int>& keys) {
    std::vector<int> all = keys;
    all.push_back(kKeyEsc);
    console.keys(all);
    // The -1 means the browser returned by itself; the Alt-F5 test gets 0 for a quit. A failed
    // ASSERT leaves only this helper, so the calling test goes on with the previous contents of
    // last.
    ASSERT_EQ(runUntilExit([&] { runChangeBrowser(state); }), -1);
    // Proves that the browser read the whole script, Esc included, and did not return early.
    ASSERT_EQ(console.backend().pendingKeys(), 0u);
    ASSERT_FALSE(console.backend().screensAtKeyWaits().empty());
    last = console.backend().screensAtKeyWaits().back();
  }

  std::string line(int row) const {
    std::string text = last.rowText(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is erased
    // and the result is "".
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // "N0007": the name of the deletion shown on the row.
  std::string nameOn(int row) const { return last.rowText(row).substr(0, 5); }
  // Finds the row whose first column has background 4. Returns 0 if there is none and -1 if there
  // are several, so comparing with a real row also proves that the highlight is unique.
  int highlightedRow() const {
    int found = 0;
    for (int row = 1; row <= 20; ++row) {
      if (attributeBackground(last.at(row, 1).attribute) == 4) {
        if (found) return -1;
        found = row;
      }
    }
    return found;
  }

  ScreenBuffer last{};
};

TEST_F(ChangeBrowserTest, LinesAndHelpText) {
  makeTable({{"Adams", 2}, {"Baker", 3}, {"Clark", 1}});
  openChangeList(state);
  mark(1, 1, 0);
  mark(2, 3, 2);
  browse({});
  EXPECT_EQ(line(1), "Adams            to be deleted");
  EXPECT_EQ(line(2), "Clark            replaced by Baker");
  // line() trims trailing blanks, so this check is the one that sees the replacing name written at
  // its full padded width.
  EXPECT_EQ(last.rowText(2).substr(0, 45), "Clark            replaced by " + padded("Baker"));
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(21), "");
  EXPECT_EQ(line(22), std::string("Use <PageUp>, <PageDown> to view changes, ") + "\x18 \x19" +
                          " to hilite names, <Esc> to proceed,");
  EXPECT_EQ(line(23), "<Ctrl-F10> to delete the change, <Alt-F5> to quit the program,");
  EXPECT_EQ(line(24), "and <Home> and <End> to go to the beginning and end of the changes.");
  EXPECT_EQ(highlightedRow(), 1);
  EXPECT_EQ(attributeForeground(last.at(1, 1).attribute), 14);
  EXPECT_EQ(attributeBackground(last.at(2, 1).attribute), 1);
  EXPECT_EQ(attributeForeground(last.at(2, 1).attribute), 7);
}

// The key must still be pending, which shows that the browser returned without reading input.
// browse() would not do here, as it insists that its keys are used up.
TEST_F(ChangeBrowserTest, NoChangesReturnsAtOnce) {
  makeDeletions(3, 0);
  console.keys({'x'});
  runChangeBrowser(state);
  EXPECT_EQ(console.backend().pendingKeys(), 1u);
}

// One script and the page it must end on. Records are numbered from 1 through the whole list,
// while highlightRow is a screen row.
struct SequenceCase {
  const char* what;
  int changes;
  std::vector<int> keys;
  int firstShown;   // record on row 1
  int lastShown;    // record on the last line drawn
  int highlightRow;
};

// Lets GoogleTest print the description in place of the raw bytes of the struct.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.what; }

class ChangeSequenceTest : public ChangeBrowserTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ChangeSequenceTest, ShowsRecords) {
  SCOPED_TRACE(GetParam().what);
  const SequenceCase& c = GetParam();
  makeDeletions(60, c.changes);
  browse(c.keys);
  char first[16], lastName[16];
  std::snprintf(first, sizeof first, "N%04d", c.firstShown);
  std::snprintf(lastName, sizeof lastName, "N%04d", c.lastShown);
  // For records 21 to 25 this gives 5, so row 6 must be blank. A full page gives 20, and the blank
  // row is then 21, just above the help text.
  int rows = c.lastShown - c.firstShown + 1;
  EXPECT_EQ(nameOn(1), first);
  EXPECT_EQ(nameOn(rows), lastName);
  EXPECT_EQ(line(rows + 1), "");
  EXPECT_EQ(highlightedRow(), c.highlightRow);
}

// A page holds 20 records. With 25 records, 19 Downs reach row 20 and the next one scrolls to
// 2-21. PageDown starts after the last record shown, giving 22-25 with the highlight on row 1, and
// Up from there scrolls back to 21-25. End shows 6-25. PageDown on the last page leaves even the
// highlight alone. PageUp with 41 shown last goes to record 1, not to 41 - 39 = 2. Tests are named
// by index because the descriptions contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ChangeSequenceTest,
    ::testing::Values(
        SequenceCase{"one change: Up", 1, {kKeyUp}, 1, 1, 1},
        SequenceCase{"one change: Down", 1, {kKeyDown}, 1, 1, 1},
        SequenceCase{"one change: Home End PageUp PageDown", 1, {kKeyHome, kKeyEnd, kKeyPageUp, kKeyPageDown}, 1, 1,
                     1},
        SequenceCase{"25: first page", 25, {}, 1, 20, 1},
        SequenceCase{"25: Down to row 20", 25, repeat(kKeyDown, 19), 1, 20, 20},
        SequenceCase{"25: Down from row 20 scrolls", 25, repeat(kKeyDown, 20), 2, 21, 20},
        SequenceCase{"25: Down from row 20 twice", 25, repeat(kKeyDown, 21), 3, 22, 20},
        SequenceCase{"25: then PageDown", 25, repeat(kKeyDown, 20) + std::vector<int>{kKeyPageDown}, 22, 25, 1},
        SequenceCase{"25: then Up from row 1 scrolls back", 25,
                     repeat(kKeyDown, 20) + std::vector<int>{kKeyPageDown, kKeyUp}, 21, 25, 1},
        SequenceCase{"25: Down on the last record stays", 25,
                     std::vector<int>{kKeyPageDown} + repeat(kKeyDown, 6), 21, 25, 5},
        SequenceCase{"25: End", 25, {kKeyEnd}, 6, 25, 1},
        SequenceCase{"25: PageUp from the last page", 25, {kKeyPageDown, kKeyPageUp}, 1, 20, 1},
        SequenceCase{"25: PageDown on the last page is ignored", 25, {kKeyPageDown, kKeyDown, kKeyPageDown}, 21, 25,
                     2},
        SequenceCase{"41: PageUp from last shown 41 goes to record 1", 41,
                     {kKeyPageDown, kKeyPageDown, kKeyPageUp}, 1, 20, 1},
        SequenceCase{"25: Home", 25, {kKeyEnd, kKeyDown, kKeyHome}, 1, 20, 1},
        SequenceCase{"25: Up on the first record stays", 25, {kKeyUp}, 1, 20, 1},
        SequenceCase{"other keys are ignored", 25, {kKeyDown, kKeyLeft, kKeyRight, kKeyEnter, 'x'}, 1, 20, 2}),
    [](const ::testing::TestParamInfo<SequenceCase>& test) { return "case" + std::to_string(test.index); });

// Mouse events are encoded as ints so that they can be mixed with keys in one script.
int click(int row, int column) { return mouseCode(MouseAction::kClick, row, column); }
const int kWheelUp = mouseCode(MouseAction::kWheelUp, 10, 10);
const int kWheelDown = mouseCode(MouseAction::kWheelDown, 10, 10);

// Clicks move the same highlight as the arrows: after a click on row 20, Down scrolls to 2-21.
// Only rows with a line on them respond, so with 5 changes a click on row 6 does nothing.
INSTANTIATE_TEST_SUITE_P(
    Mouse, ChangeSequenceTest,
    ::testing::Values(
        SequenceCase{"a click highlights the line", 25, {click(7, 30)}, 1, 20, 7},
        SequenceCase{"a click anywhere along the line", 25, {click(12, 1), click(13, 80)}, 1, 20, 13},
        SequenceCase{"a double click highlights as a click", 25, {mouseCode(MouseAction::kDoubleClick, 4, 2)}, 1, 20, 4},
        SequenceCase{"a click below the last line is ignored", 5, {click(3, 1), click(6, 1), click(20, 5)}, 1, 5, 3},
        SequenceCase{"a click on the help lines is ignored", 25, {kKeyDown, click(21, 1), click(22, 5), click(25, 1)},
                     1, 20, 2},
        SequenceCase{"a click then Down", 25, {click(20, 1), kKeyDown}, 2, 21, 20},
        SequenceCase{"a click then Up", 25, {click(5, 1), kKeyUp}, 1, 20, 4},
        SequenceCase{"the wheel down pages as PageDown", 25, {kKeyDown, kWheelDown}, 21, 25, 1},
        SequenceCase{"the wheel down on the last page is ignored", 25, {kWheelDown, click(3, 1), kWheelDown}, 21, 25,
                     3},
        SequenceCase{"the wheel up pages as PageUp", 41, {kKeyPageDown, kKeyPageDown, kWheelUp}, 1, 20, 1},
        SequenceCase{"a click on the last page", 25, {kKeyPageDown, click(5, 10)}, 21, 25, 5}),
    [](const ::testing::TestParamInfo<SequenceCase>& test) { return "case" + std::to_string(test.index); });

TEST_F(ChangeBrowserTest, ClickThenCtrlF10WithdrawsTheClickedLine) {
  makeDeletions(5, 3);
  browse({click(3, 40), kKeyCtrlF10});
  EXPECT_EQ(countAt(3), 13);
  EXPECT_EQ(countAt(1), -11);
  EXPECT_EQ(line(3), "This change deleted");
  EXPECT_EQ(highlightedRow(), 3);
}

TEST_F(ChangeBrowserTest, PageUpUsesLastShownMinus39) {
  // Pages 1-20, 21-40, 41-60: from the third page PageUp goes to 60 - 39 = 21.
  makeDeletions(60, 60);
  browse({kKeyPageDown, kKeyPageDown, kKeyPageUp});
  EXPECT_EQ(nameOn(1), "N0021");
}

TEST_F(ChangeBrowserTest, WithdrawingRestoresTheCountAndKeepsTheLine) {
  makeDeletions(5, 3);
  browse({kKeyDown, kKeyCtrlF10});
  EXPECT_EQ(countAt(2), 12);
  EXPECT_EQ(countAt(1), -11);
  // Withdrawing empties the record but does not remove it, so later records keep their numbers and
  // rows.
  EXPECT_EQ(state.changeCount, 3);
  EXPECT_EQ(line(1), "N0001            to be deleted");
  EXPECT_EQ(line(2), "This change deleted");
  EXPECT_EQ(line(3), "N0003            to be deleted");
  EXPECT_EQ(highlightedRow(), 2);
  // A record takes 4 bytes, two 16-bit references, so record 2 starts at offset 4. It is still
  // zero after the Esc conversion.
  EXPECT_EQ(dir.read("CHANGES.LST").substr(4, 4), std::string(4, '\0'));
}

// The message has no full stop right after Ctrl-F10 and gains one when the highlight moves off the
// row.
TEST_F(ChangeBrowserTest, WithdrawnLineGetsAFullStopWhenAnArrowRepaintsIt) {
  makeDeletions(5, 3);
  browse({kKeyDown, kKeyCtrlF10, kKeyDown});
  EXPECT_EQ(line(2), "This change deleted.");
  EXPECT_EQ(highlightedRow(), 3);
}

// The second Ctrl-F10 must not flip the count back to -11.
TEST_F(ChangeBrowserTest, WithdrawingTwiceChangesNothingMore) {
  makeDeletions(5, 2);
  browse({kKeyCtrlF10, kKeyCtrlF10});
  EXPECT_EQ(countAt(1), 11);
  EXPECT_EQ(line(1), "This change deleted");
  EXPECT_EQ(dir.read("CHANGES.LST").substr(0, 4), std::string(4, '\0'));
}

TEST_F(ChangeBrowserTest, WithdrawingAReplacementKeepsTheRaisedCountOfItsTarget) {
  makeTable({{"Jones", 1}, {"Jonse", 5}});
  openChangeList(state);
  mark(1, 2, 1);
  browse({kKeyCtrlF10});
  EXPECT_EQ(countAt(2), 5);
  // mark() adds nothing to the target, so Jones starts at 1. A withdrawal that took the 5 uses of
  // Jonse back from it would leave -4.
  EXPECT_EQ(countAt(1), 1);
}

TEST_F(ChangeBrowserTest, EscConvertsLiveRecordsToOldNumbers) {
  makeTable({{"Adams", 2}, {"Baker", 3}, {"Clark", 1}});
  openChangeList(state);
  mark(1, 1, 0);
  mark(2, 3, 2);
  mark(3, 2, 0);
  browse({kKeyDown, kKeyDown, kKeyCtrlF10});
  // Old and new reference of each record, low byte first. Positions 1, 3 and 2 become 101, 103 and
  // 102; the 0 of a deletion and the withdrawn third record stay zero.
  const std::string expected{101, 0, 0, 0, 103, 0, 102, 0, 0, 0, 0, 0};
  EXPECT_EQ(dir.read("CHANGES.LST"), expected);
  EXPECT_TRUE(state.changeList.isOpen());
  EXPECT_EQ(state.changeCount, 3);
}

// Three equal names give two merge lines, as the first Braun is the one merged into. These lines
// are not records: the file keeps its single 4-byte record and the Braun counts stay positive.
TEST_F(ChangeBrowserTest, MergesOfIdenticalNamesFollowTheChangesAndCannotBeWithdrawn) {
  makeTable({{"Adams", 2}, {"Braun", 3}, {"Braun", 2}, {"Braun", 1}, {"Clark", 1}});
  openChangeList(state);
  mark(1, 1, 0);
  // Down twice to the second merge line, Ctrl-F10 there, Down past the last line.
  browse({kKeyDown, kKeyDown, kKeyCtrlF10, kKeyDown});
  EXPECT_EQ(line(1), "Adams            to be deleted");
  EXPECT_EQ(line(2), "Braun            merges with the Braun above (cannot be withdrawn)");
  EXPECT_EQ(line(3), "Braun            merges with the Braun above (cannot be withdrawn)");
  EXPECT_EQ(line(4), "");
  EXPECT_EQ(highlightedRow(), 3);
  EXPECT_EQ(dir.read("CHANGES.LST"), (std::string{101, 0, 0, 0}));  // the one record, converted by the Esc
  EXPECT_EQ(tableContents(), (std::vector<std::pair<std::string, int32_t>>{{padded("Adams"), -2},
                                                                           {padded("Braun"), 3},
                                                                           {padded("Braun"), 2},
                                                                           {padded("Braun"), 1},
                                                                           {padded("Clark"), 1}}));
}

// While the second Braun is marked for deletion it forms no group. Withdrawing makes its count
// positive again, so a merge line appears below, and the withdrawn record keeps row 1.
TEST_F(ChangeBrowserTest, WithdrawingAChangeCanBringItsNameIntoAGroup) {
  makeTable({{"Braun", 3}, {"Braun", 2}});
  openChangeList(state);
  mark(1, 2, 0);
  browse({kKeyCtrlF10});
  EXPECT_EQ(line(1), "This change deleted");
  EXPECT_EQ(line(2), "Braun            merges with the Braun above (cannot be withdrawn)");
  EXPECT_EQ(highlightedRow(), 1);
}

class MergeLinePagingTest : public ChangeBrowserTest {
 protected:
  // 19 deletions and 4 identical names: 22 lines.
  void SetUp() override {
    ChangeBrowserTest::SetUp();
    std::vector<testing::TableName> table;
    for (int i = 1; i <= 19; ++i) table.push_back({"N" + std::to_string(1000 + i), 10 + i});
    // The first Zed gets no line of its own, so four of them add three merge lines to the 19
    // deletions.
    for (int i = 0; i < 4; ++i) table.push_back({"Zed", 1});
    makeTable(table);
    openChangeList(state);
    for (int k = 1; k <= 19; ++k) mark(k, k, 0);
  }
};

TEST_F(MergeLinePagingTest, EndShowsTheLastTwentyLinesAndPageDownIsIgnored) {
  browse({kKeyEnd, kKeyPageDown});
  EXPECT_EQ(line(1), "N1003            to be deleted");
  EXPECT_EQ(line(17), "N1019            to be deleted");
  EXPECT_EQ(line(18), "Zed              merges with the Zed above (cannot be withdrawn)");
  EXPECT_EQ(line(20), "Zed              merges with the Zed above (cannot be withdrawn)");
}

TEST_F(MergeLinePagingTest, DownScrollsOntoTheMergesAndStopsAtTheLast) {
  browse(repeat(kKeyDown, 25));
  EXPECT_EQ(highlightedRow(), 20);
  EXPECT_EQ(line(1), "N1003            to be deleted");
  EXPECT_EQ(line(20), "Zed              merges with the Zed above (cannot be withdrawn)");
}

// Calls the browser directly because browse() expects a normal return. Quitting removes the change
// list where Esc would convert it, leaves the names file as it was and blanks the screen.
TEST_F(ChangeBrowserTest, AltF5DeletesTheChangeListAndQuits) {
  dir.write("NAME2.DAT", "names");
  makeDeletions(5, 2);
  console.keys({kKeyDown, kKeyAltF5});
  EXPECT_EQ(runUntilExit([&] { runChangeBrowser(state); }), 0);
  EXPECT_FALSE(dir.exists("CHANGES.LST"));
  EXPECT_EQ(dir.read("NAME2.DAT"), "names");
  EXPECT_EQ(testing::screenDump(), std::string(24, '\n'));
  EXPECT_EQ(testing::cellBackground(1, 1), 0);
}

}  // namespace
}  // namespace kinlex
