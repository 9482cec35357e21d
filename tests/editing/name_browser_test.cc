/*
 * Runs the name browser on scripted keys and mouse codes and checks what it leaves behind: the
 * screen, the name table in memory, the change list and the dictionary file. A test fills the
 * table, queues the input through browse, which adds the closing Esc, and then reads either the
 * final screen or the screens recorded while the browser waited for a key. The change list has to
 * be open before the browser starts, so the fixture opens it in SetUp, and the failure tests
 * reopen it through a file system that can be told to fail. Tables of cases cover highlight moves
 * and paging, while single tests cover edits, deletions, refusals and exits.
 */
#include "editing/name_browser.h"

#include <gtest/gtest.h>

#include <optional>

#include "editing/change_list.h"
#include "editing_fixture.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::padded;
using testing::record;
using testing::runUntilExit;
using testing::screenRow;
using testing::screenText;
using testing::textKeys;

using testing::operator+;
using testing::repeat;
using Keys = std::vector<int>;

// Position of a name cell's first character, counted from 1. A page has 20 rows and cells starting
// in columns 1, 21, 41 and 61, so it holds 80 names.
struct Cell {
  int row;
  int column;
  bool operator==(const Cell&) const = default;
};

// Lets a failed comparison print the cell as (row,column).
std::ostream& operator<<(std::ostream& out, const Cell& c) { return out << "(" << c.row << "," << c.column << ")"; }

class NameBrowserTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    openChangeList(state);
    // Recording must be on before the browser runs: dialogs and notices are gone from the final
    // screen, so the tests look for them in the recorded ones.
    console.backend().recordScreens(true);
  }

  // Runs the browser on the keys followed by Esc.
  void browse(const std::vector<int>& keys) {
    // A notice takes one key to close, so a test that raises one must add a key such as ' '.
    // Otherwise this Esc would close the notice and the browser would be left without its own.
    console.keys(keys + std::vector<int>{kKeyEsc});
    // -1 stands for a normal return from the browser rather than an exit from the program. A
    // failed ASSERT here leaves only this helper, and the calling test carries on.
    ASSERT_EQ(runUntilExit([&] { runNameBrowser(state); }), -1);
    ASSERT_EQ(console.backend().pendingKeys(), 0u);
  }

  // Enter on the highlight, the typed text, Enter.
  static std::vector<int> typeName(const std::string& text) {
    // The first Enter opens the dialog and the last one accepts the text, so an empty text is
    // simply two Enters.
    return std::vector<int>{kKeyEnter} + textKeys(text) + std::vector<int>{kKeyEnter};
  }

  // The one cell shown in highlightColours; fails when there is not exactly one.
  static std::optional<Cell> highlighted() {
    // No highlighted cell and more than one both end as nullopt, which equals no expected Cell, so
    // either mistake fails the comparison. The background of a cell's first character is enough to
    // tell.
    std::optional<Cell> found;
    for (int row = 1; row <= 20; ++row) {
      for (int column : {1, 21, 41, 61}) {
        if (testing::cellBackground(row, column) == 4) {
          if (found) return std::nullopt;
          found = Cell{row, column};
        }
      }
    }
    return found;
  }

  // True when some screen at a key wait showed the NoticeWindow with these texts.
  bool noticeShown(const std::string& title, const std::string& line1, const std::string& line2,
                   const std::string& line3) {
    for (const ScreenBuffer& s : console.backend().screensAtKeyWaits()) {
      // The strings count from 0 and the screen from 1, so offset 24 is screen column 25. The
      // three lines are compared at that exact place, the title and the key prompt anywhere in
      // their rows.
      if (s.rowText(21).find(title) != std::string::npos && s.rowText(22).substr(24, line1.size()) == line1 &&
          s.rowText(23).substr(24, line2.size()) == line2 && s.rowText(24).substr(24, line3.size()) == line3 &&
          s.rowText(25).find("Hit any key to continue") != std::string::npos)
        return true;
    }
    return false;
  }
};

// --- page layout -----------------------------------------------------------

TEST_F(NameBrowserTest, PageShowsNamesDownEachColumnWithCountsAndHelpLines) {
  // With 45 names the first two columns are full and the third holds 41 to 45. Element 20 is
  // therefore name 21, at the top of the second column, and element 40 is at the top of the third.
  std::vector<testing::TableName> names;
  for (int i = 1; i <= 45; ++i) names.push_back({"Name" + std::to_string(100 + i), i});
  names[0] = {"Abbot", -99};
  names[1] = {"Adams", 999};
  names[20] = {"Jones", 1000};
  names[21] = {"ABCDEFGHIJKLMNOP", 1000};
  names[40] = {"Marked", -1234};
  names[44] = {"Zeta", -5};
  makeTable(names);
  browse({});

  EXPECT_EQ(screenText(1, 1, 19), "Abbot           -99");
  EXPECT_EQ(screenText(2, 1, 19), "Adams           999");
  EXPECT_EQ(screenText(20, 1, 19), "Name120          20");
  // A four-digit count may run into the blank end of a short name.
  EXPECT_EQ(screenText(1, 21, 19), "Jones          1000");
  // A 16-letter name leaves three places of the 19, too few for 1000, so stars are shown instead
  // of a cut-off number.
  EXPECT_EQ(screenText(2, 21, 19), "ABCDEFGHIJKLMNOP***");
  EXPECT_EQ(screenText(1, 41, 19), "Marked        -1234");
  EXPECT_EQ(screenText(5, 41, 19), "Zeta             -5");
  // Name 45 sits in row 5 of the third column, so the cells after it must be blank.
  EXPECT_EQ(screenText(6, 41, 19), std::string(19, ' '));
  EXPECT_EQ(screenText(1, 61, 19), std::string(19, ' '));
  for (int row = 1; row <= 20; ++row) {
    // The twentieth column of a cell is a gap and stays blank even beside a full one.
    for (int column : {20, 40, 60, 80}) EXPECT_EQ(screenText(row, column, 1), " ");
  }
  EXPECT_EQ(screenRow(21), "");
  EXPECT_EQ(screenRow(22), std::string("    Use <PageUp>, <PageDown> to view names, ") + "\x18 \x19 \x1A \x1B" +
                               " to high light names,");
  EXPECT_EQ(screenRow(23), "<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,");
  EXPECT_EQ(screenRow(24), "       and <Home> and <End> to go to the beginning and end of names.");
  EXPECT_EQ(screenRow(25), "Abbot, 99 uses: to be deleted");  // the status line of the highlighted name

  // The highlighted cell is 14 on 4; the other cells and the rest of the screen have background 1.
  EXPECT_EQ(testing::cellForeground(1, 1), 14);
  EXPECT_EQ(testing::cellBackground(1, 1), 4);
  EXPECT_EQ(testing::cellForeground(2, 1), 7);
  EXPECT_EQ(testing::cellBackground(2, 1), 1);
  EXPECT_EQ(testing::cellBackground(25, 80), 1);
  EXPECT_EQ(testing::cellBackground(22, 10), 1);
}

TEST_F(NameBrowserTest, EmptyTableBehavesLikeEsc) {
  makeTable({});
  // The browser must return without reading a key, so the 'x' has to be still pending. The browse
  // helper can't be used here because it insists that no key is left.
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { runNameBrowser(state); }), -1);
  EXPECT_EQ(console.backend().pendingKeys(), 1u);
  EXPECT_EQ(testing::screenDump(), std::string(24, '\n'));
  EXPECT_EQ(state.changeCount, 0);
}

// 65535 is the largest 16-bit unsigned value. Down after End shows that moving still works next to
// that limit.
TEST_F(NameBrowserTest, LargestTableDrawsItsLastPage) {
  makeNumberedTable(65535);
  browse({kKeyEnd, kKeyDown});
  EXPECT_EQ(screenText(1, 1, 6), "N65456");  // 65535 - 79
  EXPECT_EQ(highlighted(), (Cell{2, 1}));
}

// --- highlight moves -------------------------------------------------------

struct MoveCase {
  const char* what;
  int names;
  std::vector<int> keys;
  Cell expected;
};

// Makes the test framework print the case's description instead of the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

class HighlightMoveTest : public NameBrowserTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HighlightMoveTest, EndsOnCell) {
  SCOPED_TRACE(GetParam().what);
  makeNumberedTable(GetParam().names);
  browse(GetParam().keys);
  EXPECT_EQ(highlighted(), GetParam().expected);
}

// Name n of a page is in row (n-1)%20+1 of column block (n-1)/20. With 45 names, 25 Downs reach
// name 26 at (6,21); the cell to its right would be name 46, which does not exist, so Right goes
// on to (7,1). Where that next cell is missing too, as on row 20 or after the last of 5 names, the
// highlight stays. The arrows never turn the page: the 80th Down on 100 names stays on (20,61).
INSTANTIATE_TEST_SUITE_P(
    Moves, HighlightMoveTest,
    ::testing::Values(
        MoveCase{"Up on the first cell stays", 100, {kKeyUp}, {1, 1}},
        MoveCase{"Left on the first cell stays", 100, {kKeyLeft}, {1, 1}},
        MoveCase{"Down", 100, {kKeyDown}, {2, 1}},
        MoveCase{"Down from row 20 to the next column", 100, repeat(kKeyDown, 20), {1, 21}},
        MoveCase{"Up from row 1 to the column before", 100, {kKeyRight, kKeyUp}, {20, 1}},
        MoveCase{"Right", 100, {kKeyRight}, {1, 21}},
        MoveCase{"Right from the last column to the next row", 100, repeat(kKeyRight, 4), {2, 1}},
        MoveCase{"Left from column 1 to the row before", 100, {kKeyDown, kKeyLeft}, {1, 61}},
        MoveCase{"Down on the last cell stays", 100, repeat(kKeyDown, 80), {20, 61}},
        MoveCase{"Right on the last cell stays", 100, repeat(kKeyDown, 79) + std::vector<int>{kKeyRight}, {20, 61}},
        MoveCase{"Right beside a blank cell to the next row", 45, repeat(kKeyDown, 25) + std::vector<int>{kKeyRight},
                 {7, 1}},
        MoveCase{"Right beside a blank cell on row 20 stays", 45,
                 repeat(kKeyDown, 39) + std::vector<int>{kKeyRight}, {20, 21}},
        MoveCase{"Right from the last name to the next row", 45, repeat(kKeyDown, 44) + std::vector<int>{kKeyRight},
                 {6, 1}},
        MoveCase{"Right from a last name in column 1 stays", 5, repeat(kKeyDown, 4) + std::vector<int>{kKeyRight},
                 {5, 1}},
        MoveCase{"Down on the last name stays", 45, repeat(kKeyDown, 45), {5, 41}},
        MoveCase{"Left onto a blank cell stays", 45, repeat(kKeyDown, 5) + std::vector<int>{kKeyLeft}, {6, 1}},
        MoveCase{"Keys not in the table are ignored", 100, {kKeyDown, '!', kKeyTab, kKeyF1, kKeyDelete}, {2, 1}}),
    [](const ::testing::TestParamInfo<MoveCase>& test) { return "case" + std::to_string(test.index); });

// Mouse events are plain codes in the same queue as keys, so a case can mix the two freely.
int click(int row, int column) { return mouseCode(MouseAction::kClick, row, column); }
int doubleClick(int row, int column) { return mouseCode(MouseAction::kDoubleClick, row, column); }
// The wheel position lies over a name cell on purpose: the paging cases end with the highlight on
// (1,1), so the position must not select anything.
const int kWheelUp = mouseCode(MouseAction::kWheelUp, 10, 30);
const int kWheelDown = mouseCode(MouseAction::kWheelDown, 10, 30);

// A click counts for the cell whose 20 columns contain it: column 30 lies in 21 to 40, so the cell
// is (5,21). On the 45-name page, click(10,50) would be name 50, so the highlight stays where the
// earlier click put it.
INSTANTIATE_TEST_SUITE_P(
    Mouse, HighlightMoveTest,
    ::testing::Values(
        MoveCase{"a click highlights the name", 100, {click(5, 30)}, {5, 21}},
        MoveCase{"a click on the count belongs to the cell", 100, {click(7, 20)}, {7, 1}},
        MoveCase{"a click on the first and the last cell", 100, {click(20, 80), click(1, 1)}, {1, 1}},
        MoveCase{"a click on the last column", 100, {click(20, 61)}, {20, 61}},
        MoveCase{"a click on a blank cell of a short page is ignored", 45, {click(3, 30), click(10, 50)}, {3, 21}},
        MoveCase{"a click on the help lines or row 25 is ignored", 100,
                 {kKeyDown, click(21, 10), click(22, 10), click(25, 5)}, {2, 1}},
        MoveCase{"a click then Down", 100, {click(5, 30), kKeyDown}, {6, 21}},
        MoveCase{"a click then Right", 100, {click(5, 45), kKeyRight}, {5, 61}},
        MoveCase{"a double click on another name only highlights it", 100, {doubleClick(4, 45)}, {4, 41}}),
    [](const ::testing::TestParamInfo<MoveCase>& test) { return "case" + std::to_string(test.index); });

// --- paging ----------------------------------------------------------------

struct PageCase {
  const char* what;
  int names;
  std::vector<int> keys;
  int firstShown;  // index in the top-left cell
  Cell highlight;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.what; }

class PagingTest : public NameBrowserTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PagingTest, ShowsPage) {
  SCOPED_TRACE(GetParam().what);
  makeNumberedTable(GetParam().names);
  browse(GetParam().keys);
  char first[16];
  // Four digits are enough here because the paging tables stay at 200 names or fewer, which is why
  // five characters are compared.
  std::snprintf(first, sizeof first, "N%04d", GetParam().firstShown);
  EXPECT_EQ(screenText(1, 1, 5), first);
  EXPECT_EQ(highlighted(), GetParam().highlight);
}

// Pages start at 1, 81 and 161 going down, but PageUp counts from the last name shown and does not
// simply undo PageDown: from the page ending at 200 it goes to 41, not 81. End fills the last
// page, 200-79=121. A redraw puts the highlight back on (1,1), while an ignored key leaves it
// alone, and the highlight is how the one-page cases tell these apart.
INSTANTIATE_TEST_SUITE_P(
    Pages, PagingTest,
    ::testing::Values(PageCase{"PageDown", 200, {kKeyDown, kKeyPageDown}, 81, {1, 1}},
                      PageCase{"PageUp from last shown 161 goes to the first page", 161,
                               {kKeyPageDown, kKeyPageDown, kKeyPageUp}, 1, {1, 1}},
                      PageCase{"PageUp from last shown 200 goes to 41", 200, {kKeyPageDown, kKeyPageDown, kKeyPageUp},
                               41, {1, 1}},
                      PageCase{"PageDown on the last page is ignored", 161,
                               {kKeyPageDown, kKeyPageDown, kKeyDown, kKeyPageDown}, 161, {1, 1}},
                      PageCase{"End", 200, {kKeyEnd}, 121, {1, 1}},
                      PageCase{"Home", 200, {kKeyEnd, kKeyDown, kKeyHome}, 1, {1, 1}},
                      PageCase{"one page: End redraws it", 30, {kKeyDown, kKeyEnd}, 1, {1, 1}},
                      PageCase{"one page: Home redraws it", 30, {kKeyDown, kKeyHome}, 1, {1, 1}},
                      PageCase{"one page: PageUp redraws it", 30, {kKeyDown, kKeyPageUp}, 1, {1, 1}},
                      PageCase{"one page: PageDown is ignored", 30, {kKeyDown, kKeyDown, kKeyPageDown}, 1, {3, 1}},
                      PageCase{"exactly 80 names: PageDown is ignored", 80, {kKeyDown, kKeyPageDown}, 1, {2, 1}}),
    [](const ::testing::TestParamInfo<PageCase>& test) { return "case" + std::to_string(test.index); });

// In the 100-name case the click moves the highlight to (3,1) before the second wheel step. Had
// that step redrawn the page, the highlight would be back on (1,1).
INSTANTIATE_TEST_SUITE_P(
    Wheel, PagingTest,
    ::testing::Values(PageCase{"the wheel down pages as PageDown", 200, {kKeyDown, kWheelDown}, 81, {1, 1}},
                      PageCase{"the wheel up pages as PageUp", 200, {kKeyPageDown, kKeyPageDown, kWheelUp}, 41, {1, 1}},
                      PageCase{"the wheel down on the last page is ignored", 100,
                               {kWheelDown, click(3, 1), kWheelDown}, 81, {3, 1}},
                      PageCase{"a click on the next page", 200, {kWheelDown, click(9, 62)}, 81, {9, 61}}),
    [](const ::testing::TestParamInfo<PageCase>& test) { return "case" + std::to_string(test.index); });

// --- the mouse ---------------------------------------------------------------

TEST_F(NameBrowserTest, DoubleClickOnANameEditsItAsEnterDoes) {
  makeTable({{"Adams", 2}, {"Smyth", 4}});
  // The terminal reports the first press as a click, the second as the double click.
  browse(Keys{click(2, 5), doubleClick(2, 5)} + textKeys("Zimmer") + Keys{kKeyEnter});
  EXPECT_EQ(nameAt(2), padded("Zimmer"));
  EXPECT_EQ(nameAt(1), padded("Adams"));
  // The dialog has closed by the end, so its old-name line is searched for in the recorded
  // screens.
  bool dialog = false;
  for (const ScreenBuffer& s : console.backend().screensAtKeyWaits())
    dialog = dialog || s.rowText(11).find("Old Name: Smyth") != std::string::npos;
  EXPECT_TRUE(dialog);
  EXPECT_EQ(screenRow(25), "Smyth renamed to Zimmer");
}

// A double click whose first press went to the screen before (a menu or
// the sound-alike list closed by it) only highlights, even the highlighted name.
TEST_F(NameBrowserTest, DoubleClickWithoutItsClickOnThisScreenOnlyHighlights) {
  struct Case {
    const char* what;
    Keys keys;
  };
  // The click must be the event directly before the double click. Up and Down bring the highlight
  // back to the same name, and the wheel does nothing on a single page, yet both break the pair.
  const std::vector<Case> cases = {
      {"on the highlighted name", {doubleClick(1, 3)}},
      {"after a key", {click(2, 3), kKeyUp, kKeyDown, doubleClick(2, 3)}},
      {"after a click on another name", {click(1, 3), doubleClick(2, 3)}},
      {"after the wheel", {click(2, 3), kWheelDown, doubleClick(2, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh console and table, so the fixture is rebuilt by hand. The table must
    // be made after SetUp, and the framework's own TearDown then closes the last round.
    TearDown();
    SetUp();
    makeTable({{"Jones", 3}, {"Jonse", 1}});
    browse(c.keys);
    for (const ScreenBuffer& s : console.backend().screensAtKeyWaits())
      EXPECT_EQ(s.rowText(11).find("Old Name:"), std::string::npos);
    EXPECT_EQ(countAt(1), 3);
    EXPECT_EQ(countAt(2), 1);
  }
}

TEST_F(NameBrowserTest, ClickThenDoubleClickOnAnotherPageEditsTheNameThere) {
  makeNumberedTable(200);
  // The wheel brings up the page starting at 81. Row 3 of its second column is 81+20+2=103.
  browse(Keys{kWheelDown, click(3, 25), doubleClick(3, 25)} + textKeys("Zimmer") + Keys{kKeyEnter});
  EXPECT_EQ(nameAt(103), padded("Zimmer"));
}

TEST_F(NameBrowserTest, DoubleClickOnABlankCellDoesNothing) {
  makeTable({{"Adams", 2}, {"Smyth", 4}});
  // With two names, these cells would hold names 21 and 5, which do not exist.
  browse({doubleClick(1, 30), doubleClick(5, 1)});
  for (const ScreenBuffer& s : console.backend().screensAtKeyWaits())
    EXPECT_EQ(s.rowText(11).find("Old Name:"), std::string::npos);
  EXPECT_EQ(highlighted(), (Cell{1, 1}));
}

TEST_F(NameBrowserTest, ClickShowsTheStatusOfTheClickedNameAndEndsAnEditsReport) {
  makeTable({{"Adams", 2}, {"Baker", 7}, {"Smyth", 4}});
  // The rename leaves its report on row 25; the click must replace it with the status of the name
  // clicked.
  browse(Keys{kKeyDown} + typeName("Zimmer") + Keys{click(3, 8)});
  EXPECT_EQ(screenRow(25), "Smyth, 4 uses: kept");
}

TEST_F(NameBrowserTest, MouseEndsAFindAndActs) {
  makeTable({{"Adams", 2}, {"Baker", 7}, {"Smyth", 4}});
  // The click both ends the find and moves the highlight. No separate key is needed to leave the
  // find first.
  browse({'s', click(2, 4)});
  EXPECT_EQ(highlighted(), (Cell{2, 1}));
  EXPECT_EQ(screenRow(25), "Baker, 7 uses: kept");
}

TEST_F(NameBrowserTest, LetterAfterAClickStartsAFindAfresh) {
  makeTable({{"Adams", 2}, {"Baker", 7}, {"Smyth", 4}});
  browse({'s', click(2, 4), 'a', kKeyEsc});  // Esc ends the find, the browser's Esc follows
  const std::vector<ScreenBuffer>& screens = console.backend().screensAtKeyWaits();
  ASSERT_GE(screens.size(), 2u);
  // The last recorded screen is from the wait for the browser's Esc, so the one before it still
  // shows the find. The blank after the 'a' proves that the earlier 's' was dropped.
  EXPECT_EQ(screens[screens.size() - 2].rowText(25).substr(0, 8), "Find: a ");
  EXPECT_EQ(highlighted(), (Cell{1, 1}));
}

TEST_F(NameBrowserTest, ShortLastPageHoldsOnlyTheRemainingNames) {
  makeNumberedTable(100);
  // 100-80 leaves 20 names, exactly one full column.
  browse({kKeyPageDown});
  EXPECT_EQ(screenText(20, 1, 5), "N0100");
  EXPECT_EQ(screenText(1, 21, 19), std::string(19, ' '));
}

// --- edits -----------------------------------------------------------------

TEST_F(NameBrowserTest, EditDialogGeometryAndColours) {
  makeTable({{"Mcdonald", 3}});
  browse(typeName(""));
  // The screen at the line editor's first key.
  const ScreenBuffer& s = console.backend().screensAtKeyWaits().at(1);
  // The frame spans columns 25 to 55, which leaves 29 columns inside.
  EXPECT_EQ(s.rowText(10).substr(24, 31), "\xDA" + std::string(29, '\xC4') + "\xBF");
  EXPECT_EQ(s.rowText(15).substr(24, 31), "\xC0" + std::string(29, '\xC4') + "\xD9");
  for (int row = 11; row <= 14; ++row) {
    EXPECT_EQ(s.at(row, 25).character, 0xB3);
    EXPECT_EQ(s.at(row, 55).character, 0xB3);
  }
  EXPECT_EQ(s.rowText(11).substr(25, 29), " Old Name: Mcdonald          ");
  EXPECT_EQ(s.rowText(12).substr(25, 29), " Number:      3              ");
  EXPECT_EQ(s.rowText(13).substr(25, 29), std::string(29, ' '));
  EXPECT_EQ(s.rowText(14).substr(25, 29), " New Name:                   ");
  EXPECT_EQ(attributeForeground(s.at(10, 25).attribute), 14);
  EXPECT_EQ(attributeBackground(s.at(10, 25).attribute), 0);
  EXPECT_EQ(attributeForeground(s.at(12, 30).attribute), 7);
  EXPECT_EQ(attributeBackground(s.at(12, 30).attribute), 1);
  EXPECT_EQ(s.cursorRow, 14);
  // The prompt with its blanks takes 11 columns from column 26, so typing starts at 37.
  EXPECT_EQ(s.cursorColumn, 37);
  EXPECT_TRUE(s.cursorVisible);
}

TEST_F(NameBrowserTest, NewSpellingIsStoredAndAppendedToTheDictionary) {
  makeTable({{"Adams", 2}, {"Mcdonald", 3}});
  // The typed text differs from the current name in letter case alone. That counts as a new
  // spelling of the same name: its count stays and no change record is written.
  browse(std::vector<int>{kKeyDown} + typeName("McDonald"));
  EXPECT_EQ(nameAt(2), padded("McDonald"));
  EXPECT_EQ(countAt(2), 3);
  EXPECT_EQ(dir.read("KINLEX.DCT"), "McDonald\r\n");
  EXPECT_EQ(state.changeCount, 0);
  EXPECT_EQ(listBytes(), "");
  // The highlight comes back to the edited cell after the redraw.
  EXPECT_EQ(highlighted(), (Cell{2, 1}));
  EXPECT_EQ(screenText(2, 1, 19), "McDonald          3");
}

TEST_F(NameBrowserTest, NameTypedExactlyAsShownIsAppendedToo) {
  makeTable({{"Mcdonald", 3}});
  // The second edit relies on the highlight returning to the same cell after the first.
  browse(typeName("Mcdonald") + typeName("MCDONALD"));
  EXPECT_EQ(nameAt(1), padded("MCDONALD"));
  EXPECT_EQ(dir.read("KINLEX.DCT"), "Mcdonald\r\nMCDONALD\r\n");
}

TEST_F(NameBrowserTest, NameNotInTheTableRenamesInPlace) {
  makeTable({{"Adams", 2}, {"Smyth", 4}, {"Young", 1}});
  // A name found nowhere in the table simply overwrites the entry. It keeps position 2, although
  // Zimmer sorts after Young, and neither the dictionary nor the change list is touched.
  browse(std::vector<int>{kKeyDown} + typeName("Zimmer"));
  EXPECT_EQ(nameAt(2), padded("Zimmer"));
  EXPECT_EQ(countAt(2), 4);
  EXPECT_EQ(nameAt(3), padded("Young"));
  EXPECT_FALSE(dir.exists("KINLEX.DCT"));
  EXPECT_EQ(state.changeCount, 0);
  EXPECT_EQ(listBytes(), "");
}

TEST_F(NameBrowserTest, EmptyTextChangesNothing) {
  makeTable({{"Adams", 2}});
  // Blanks alone count as no text.
  browse(typeName("   "));
  EXPECT_EQ(nameAt(1), padded("Adams"));
  EXPECT_FALSE(dir.exists("KINLEX.DCT"));
  EXPECT_EQ(state.changeCount, 0);
}

TEST_F(NameBrowserTest, ReplacementByAnUnusedNameRaisesItsCountAndMarks) {
  makeTable({{"Jones", 0}, {"Jonse", 5}});
  // The target is found whatever its letter case. Its count goes from 0 to 1, not to 5; left at 0,
  // it would fall under the rule the Reminder notice states, that names with a zero count are
  // deleted.
  browse(std::vector<int>{kKeyDown} + typeName("jones"));
  EXPECT_EQ(countAt(1), 1);
  EXPECT_EQ(countAt(2), -5);
  EXPECT_EQ(nameAt(2), padded("Jonse"));
  EXPECT_EQ(state.changeCount, 1);
  // A record holds the number of the replaced name and then that of its replacement.
  EXPECT_EQ(listBytes(), record(2, 1));
  EXPECT_EQ(screenText(1, 1, 19), "Jones             1");
  EXPECT_EQ(screenText(2, 1, 19), "Jonse            -5");
}

TEST_F(NameBrowserTest, ReplacementByAMarkedNameIsRefused) {
  makeTable({{"Brown", 2}, {"Jones", 3}, {"Jonse", 5}});
  // Delete Jones, then try to replace Jonse by it.
  browse(std::vector<int>{kKeyDown, kKeyCtrlF10, kKeyDown} + typeName("Jones") + std::vector<int>{' '});
  EXPECT_TRUE(noticeShown("Sorry", "The replacement name is marked for", "replacement or deletion.  You cannot",
                          "do this with this KINLEX version."));
  EXPECT_EQ(state.changeCount, 1);
  // The only record is the deletion of Jones, with 0 in place of a replacement.
  EXPECT_EQ(listBytes(), record(2, 0));
  EXPECT_EQ(countAt(3), 5);
}

TEST_F(NameBrowserTest, MarkedNameCannotBeReplacedAgain) {
  makeTable({{"Brown", 0}, {"Jones", 3}, {"Jonse", 5}});
  // The first edit marks Jonse as replaced by Jones, and the second must be refused before it
  // touches Brown.
  browse(std::vector<int>{kKeyDown, kKeyDown} + typeName("Jones") + typeName("Brown") + std::vector<int>{' '});
  EXPECT_TRUE(noticeShown("Sorry", "This name is already slated for", "replacement.  Therefore, you",
                          "can not change it on your part"));
  EXPECT_EQ(state.changeCount, 1);
  EXPECT_EQ(listBytes(), record(3, 2));
  EXPECT_EQ(countAt(1), 0);  // the refused target is not raised
  EXPECT_EQ(countAt(3), -5);
}

TEST_F(NameBrowserTest, MarkedNameCanStillBeRestyledOrRenamedInPlace) {
  makeTable({{"Jones", 3}, {"Jonse", 5}});
  // Marking blocks another replacement or a deletion, not a change to the entry's own text. The
  // new letter case goes to the dictionary; the rename to Jonsen does not.
  browse(std::vector<int>{kKeyDown} + typeName("Jones") + typeName("JONSE") + typeName("Jonsen"));
  EXPECT_EQ(nameAt(2), padded("Jonsen"));
  EXPECT_EQ(countAt(2), -5);
  EXPECT_EQ(dir.read("KINLEX.DCT"), "JONSE\r\n");
  EXPECT_EQ(state.changeCount, 1);
}

TEST_F(NameBrowserTest, DeletionWritesARecordAndMarks) {
  makeTable({{"Adams", 2}, {"Baker", 7}});
  browse({kKeyDown, kKeyCtrlF10});
  // The mark is the sign of the count: 7 becomes -7, so the number of uses is kept.
  EXPECT_EQ(countAt(2), -7);
  EXPECT_EQ(state.changeCount, 1);
  EXPECT_EQ(listBytes(), record(2, 0));
  EXPECT_EQ(screenText(2, 1, 19), "Baker            -7");
}

TEST_F(NameBrowserTest, EveryMarkingAppendsTheNextRecordOverStaleBytes) {
  makeTable({{"Adams", 2}, {"Baker", 7}, {"Clark", 1}});
  // The list must be closed before its file is overwritten and opened again afterwards, so that
  // the browser works on a file that already has old content.
  state.changeList.close();
  dir.write("CHANGES.LST", std::string(40, '\x7F'));
  openChangeList(state);
  browse(std::vector<int>{kKeyCtrlF10, kKeyDown, kKeyDown} + typeName("Baker"));
  EXPECT_EQ(state.changeCount, 2);
  // Two records take 8 of the 40 old bytes and the other 32 stay. Just the first changeCount
  // records of the file are therefore meaningful.
  EXPECT_EQ(listBytes(), record(1, 0) + record(3, 2) + std::string(32, '\x7F'));
}

TEST_F(NameBrowserTest, DeletingAnUnusedNameOnlyReminds) {
  makeTable({{"Adams", 0}});
  browse({kKeyCtrlF10, ' '});
  EXPECT_TRUE(noticeShown("Reminder", "Any name with a zero (0) count", "will be deleted from NAME2.DAT",
                          "without any action on your part"));
  EXPECT_EQ(state.changeCount, 0);
  // A zero count has no sign to flip, so such a name could not be marked this way.
  EXPECT_EQ(countAt(1), 0);
  // The dialog was shown before the notice (the screen at the notice's key).
  EXPECT_EQ(console.backend().screensAtKeyWaits().at(1).at(10, 25).character, 0xDA);
}

TEST_F(NameBrowserTest, DeletingAMarkedNameIsRefused) {
  makeTable({{"Adams", 4}});
  browse({kKeyCtrlF10, kKeyCtrlF10, ' '});
  EXPECT_TRUE(noticeShown("Sorry", "This name is already slated for", "replacement.  Therefore, you",
                          "can not delete it on your part"));
  EXPECT_EQ(state.changeCount, 1);
  EXPECT_EQ(listBytes(), record(1, 0));
  // The second deletion must not flip the sign back to 4.
  EXPECT_EQ(countAt(1), -4);
}

class RootNameTest : public NameBrowserTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RootNameTest, IsRefusedWithoutTheDialog) {
  makeTable({{GetParam(), 9}});
  // Each blank closes the notice raised by the key before it.
  browse({kKeyEnter, ' ', kKeyCtrlF10, ' '});
  EXPECT_TRUE(noticeShown("Sorry", "Name is a special case in the", "PAF database.  Therefore, you",
                          "can not change it in anyway."));
  // A dialog would put its corner at (10,25), so no recorded screen may have that character there.
  for (const ScreenBuffer& s : console.backend().screensAtKeyWaits()) EXPECT_NE(s.at(10, 25).character, 0xDA);
  EXPECT_EQ(state.changeCount, 0);
  EXPECT_EQ(countAt(1), 9);
  EXPECT_EQ(nameAt(1), padded(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(AnyCase, RootNameTest, ::testing::Values("Name", "NAME", "name", "nAmE"));

TEST_F(NameBrowserTest, NamesThatOnlyBeginWithNameAreEditable) {
  // The special case needs the whole text to match: a further letter or a leading blank makes it
  // an ordinary name.
  makeTable({{"Names", 9}, {" Name", 2}});
  browse({kKeyCtrlF10, kKeyDown, kKeyCtrlF10});
  EXPECT_EQ(state.changeCount, 2);
}

TEST_F(NameBrowserTest, AltF5DeletesTheChangeListAndLeavesTheDatabase) {
  dir.write("NAME2.DAT", "names");
  dir.write("INDIV2.DAT", "individuals");
  dir.write("MARR2.DAT", "marriages");
  makeTable({{"Adams", 2}, {"Mcdonald", 1}});
  // Taken after SetUp opened the change list, so this snapshot contains CHANGES.LST, which must be
  // removed before comparing. The dictionary, new in the later snapshot, is removed there; it
  // outlives the quit.
  auto before = dir.snapshot();
  console.keys(std::vector<int>{kKeyCtrlF10, kKeyDown} + typeName("McDonald") + std::vector<int>{kKeyAltF5});
  // Quitting exits the program with 0 instead of returning, so browse, which expects -1, does not
  // fit.
  EXPECT_EQ(runUntilExit([&] { runNameBrowser(state); }), 0);

  EXPECT_FALSE(dir.exists("CHANGES.LST"));
  EXPECT_EQ(dir.read("KINLEX.DCT"), "McDonald\r\n");
  auto after = dir.snapshot();
  std::erase_if(after, [](const auto& file) { return file.first == "KINLEX.DCT"; });
  std::erase_if(before, [](const auto& file) { return file.first == "CHANGES.LST"; });
  EXPECT_EQ(after, before);
  EXPECT_EQ(testing::screenDump(), std::string(24, '\n'));
  EXPECT_EQ(testing::cellBackground(1, 1), 0);
}

class NameBrowserFailureTest : public NameBrowserTest {
 protected:
  // Initialised when the fixture is constructed, before SetUp runs, so hostFiles must already be
  // set by then.
  FaultyFileSystem faulty{*hostFiles};
  void SetUp() override {
    NameBrowserTest::SetUp();
    // The base SetUp opened the list through the ordinary file system. It is closed, the file
    // system swapped and the list opened again, in this order, so that its writes can fail too.
    state.changeList.close();
    state.files = &faulty;
    openChangeList(state);
  }
};

TEST_F(NameBrowserFailureTest, FailedDictionaryAppendIsNamedAndTheTableIsUnchanged) {
  makeTable({{"Mcdonald", 3}});
  auto before = tableContents();
  faulty.addFault({"append", "KINLEX.DCT", 1, ENOSPC});
  // The blank closes the error message and the browser then still takes its Esc: a failed
  // dictionary line does not end the run.
  browse(typeName("McDonald") + std::vector<int>{' '});
  EXPECT_EQ(tableContents(), before);
  bool named = false;
  for (const ScreenBuffer& s : console.backend().screensAtKeyWaits()) {
    // The three rows are joined because the file name and the system's error text may stand in
    // different ones.
    std::string rows = s.rowText(22) + s.rowText(23) + s.rowText(24);
    if (rows.find("KINLEX.DCT") != std::string::npos && rows.find("No space left on device") != std::string::npos)
      named = true;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(state.changeCount, 0);
}

TEST_F(NameBrowserFailureTest, FailedChangeRecordEndsTheRunWithTheNameUnmarked) {
  makeTable({{"Adams", 3}});
  faulty.addFault({"write", "CHANGES.LST", 1, EIO});
  console.keys({kKeyCtrlF10, ' '});
  // Unlike the dictionary failure, this one ends the program, so the keys are queued without an
  // Esc.
  EXPECT_EQ(runUntilExit([&] { runNameBrowser(state); }), kExitStopped);
  // The count is still positive: a name must not stay marked when its record could not be written.
  EXPECT_EQ(countAt(1), 3);
  EXPECT_NE(testing::screenDump().find("CHANGES.LST"), std::string::npos);
}

}  // namespace
}  // namespace kinlex
