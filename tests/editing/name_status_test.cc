// The name browser's status line on row 25: what the rebuild will do with
// the highlighted name, what the last edit did, and the confirmation before
// deleting a name that others are replaced by.
#include "editing/name_status.h"

#include <gtest/gtest.h>

#include "editing/change_list.h"
#include "editing/name_browser.h"
#include "editing_fixture.h"
#include "platform/key_codes.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::record;
using testing::runUntilExit;
using testing::screenRow;
using testing::TableName;
using testing::textKeys;
using testing::operator+;
using testing::repeat;

using Keys = std::vector<int>;

// Two ways lead to the status line: screenRow reads the screen as it stood when the browser ended,
// rowAtKeyWait an earlier one from the recording. A test that wants the result of an edit
// therefore reads screenRow after browse.
class StatusLineTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    openChangeList(state);
    console.backend().recordScreens(true);
  }

  // Runs the browser on the keys followed by Esc; the screen left is the
  // one the Esc was read on.
  void browse(const Keys& keys) {
    console.keys(keys + Keys{kKeyEsc});
    // -1 means that the browser returned by itself on Esc rather than by running out of keys. The
    // check below it catches a browser left too early, with keys still unread. A failed assertion
    // here ends only browse, not the test that called it.
    ASSERT_EQ(runUntilExit([&] { runNameBrowser(state); }), -1);
    ASSERT_EQ(console.backend().pendingKeys(), 0u);
  }

  // The first Enter opens the edit box on the highlighted name, the second confirms the text.
  static Keys typeName(const std::string& text) { return Keys{kKeyEnter} + textKeys(text) + Keys{kKeyEnter}; }

  // Row 25 of the screen shown when the n-th key was awaited (from 0).
  std::string rowAtKeyWait(size_t n, int row = 25) {
    // n counts from the start of the recording, not of the last run, so it is meant for tests that
    // call browse once.
    const auto& screens = console.backend().screensAtKeyWaits();
    // A text instead of an index past the end makes the failed comparison say which screen was
    // missing.
    if (n >= screens.size()) return "(no screen " + std::to_string(n) + ")";
    std::string text = screens[n].rowText(row);
    // On a blank row nothing is found, npos + 1 wraps to 0 and the whole text is erased, giving
    // "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

// A table in browser order with one of each fate.
const std::vector<TableName> kFates = {
    {"Adams", 0},  {"Braun", 3}, {"Braun", 2},   {"Braun", 0},    {"Edwards", 6}, {"Edwarrds", 91},
    {"Name", 0},   {"Zorn", 5},  {"Zwick", 0},   {"Zwick", 0},    {"NAME", 4},    {"Young", 1},
};

struct FateCase {
  const char* label;
  Keys keys;  // from the first name
  std::string status;
};

TEST_F(StatusLineTest, TellsWhatTheRebuildDoesWithTheHighlightedName) {
  // An edit leaves its own report on row 25 until the next key, so the replaced and deleted cases
  // step Up and Down again to come back to the name and see its fate. Members of a group are told
  // apart by position: Braun at entry 2 is kept, those at 3 and 4 merge with it. NAME at entry 11
  // merges into the root at 7.
  const std::vector<FateCase> cases = {
      {"unused", {}, "Adams, 0 uses: unused: dropped at the rebuild"},
      {"first of a group of three", {kKeyDown}, "Braun, 3 uses: kept; 2 identical names below merge into it"},
      {"second of the group", repeat(kKeyDown, 2), "Braun, 2 uses: merges with the Braun above"},
      {"unused third of the group", repeat(kKeyDown, 3), "Braun, 0 uses: merges with the Braun above"},
      {"an ordinary name", repeat(kKeyDown, 4), "Edwards, 6 uses: kept"},
      {"replaced", repeat(kKeyDown, 5) + typeName("Edwards") + Keys{kKeyUp, kKeyDown},
       "Edwarrds, 91 uses: to be replaced by Edwards"},
      {"the root", repeat(kKeyDown, 6), "Name, 0 uses: the root of the name file"},
      {"deleted", repeat(kKeyDown, 7) + Keys{kKeyCtrlF10, kKeyUp, kKeyDown}, "Zorn, 5 uses: to be deleted"},
      {"an unused group stays unused", repeat(kKeyDown, 8), "Zwick, 0 uses: unused: dropped at the rebuild"},
      {"its unused second member", repeat(kKeyDown, 9), "Zwick, 0 uses: merges with the Zwick above"},
      {"a second root-named entry", repeat(kKeyDown, 10), "NAME, 4 uses: merges into the root of the name file"},
      {"a name used once", repeat(kKeyDown, 11), "Young, 1 use: kept"},
  };
  for (const FateCase& c : cases) {
    SCOPED_TRACE(c.label);
    releaseAllArrays();
    makeTable(kFates);
    // Records of the case before would otherwise apply to the entries of the new table, which have
    // the same numbers.
    state.changeCount = 0;
    browse(c.keys);
    EXPECT_EQ(screenRow(25), c.status);
  }
}

// Once the first Braun is marked for deletion, the second leads the group. Key wait 2 is the one
// after Ctrl-F10 and one Down, with the second Braun highlighted; at the end the third is.
TEST_F(StatusLineTest, FirstMemberMarkedLeavesTheOthersToGroupWithoutIt) {
  makeTable({{"Braun", 3}, {"Braun", 2}, {"Braun", 4}});
  browse(Keys{kKeyCtrlF10, kKeyDown, kKeyDown});
  EXPECT_EQ(screenRow(25), "Braun, 4 uses: merges with the Braun above");
  EXPECT_EQ(rowAtKeyWait(2), "Braun, 2 uses: kept; 1 identical name below merges into it");
}

// A count of 0 does not make the first member unused while another member has uses; the Zwick
// group above, with no uses at all, is dropped.
TEST_F(StatusLineTest, ZeroCountFirstMemberIsKeptWithTheUsesOfTheOthers) {
  makeTable({{"Braun", 0}, {"Braun", 2}});
  browse({});
  EXPECT_EQ(screenRow(25), "Braun, 0 uses: kept; 1 identical name below merges into it");
}

TEST_F(StatusLineTest, StatusFollowsTheHighlightAndUsesTheRowsColours) {
  makeTable({{"Adams", 2}, {"Baker", 7}});
  browse({kKeyDown});
  EXPECT_EQ(rowAtKeyWait(0), "Adams, 2 uses: kept");
  EXPECT_EQ(screenRow(25), "Baker, 7 uses: kept");
  EXPECT_EQ(testing::cellForeground(25, 1), 7);
  EXPECT_EQ(testing::cellBackground(25, 1), 1);
  // The background is checked at the last column too, since the row is coloured over its full
  // width and not just under the text.
  EXPECT_EQ(testing::cellBackground(25, 80), 1);
  // Rows 21-24 keep their meaning.
  EXPECT_EQ(screenRow(21), "");
  EXPECT_EQ(screenRow(23), "<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,");
}

struct EditCase {
  const char* label;
  std::vector<TableName> table;
  Keys keys;
  std::string report;  // on row 25 right after the edit
  std::string after;   // after one more key (Up on the first row: the highlight stays)
};

TEST_F(StatusLineTest, AfterEachEditTellsWhatItDidUntilTheNextKey) {
  const std::string longName = "Abcdefghijklmnop";
  // The note after a replacement shrinks to fit the 80 columns. Edwarrds by Edwards takes 50
  // characters, and 78 with the long note of 28. The twelve-letter names take 62, so only the
  // short note of 15 fits, making 77. The sixteen-letter names take 70, and even the short note
  // would make 85. Jones, at 0 uses, shows 1 use after it has become a replacement, while Edwards
  // keeps its 6.
  const std::vector<EditCase> cases = {
      {"a replacement", {{"Edwards", 6}, {"Edwarrds", 91}}, Keys{kKeyDown} + typeName("Edwards"),
       "Edwarrds will be replaced by Edwards: 91 uses move (not a rename: name exists)",
       "Edwards, 6 uses: kept"},
      {"a replacement of a name used once", {{"Jones", 0}, {"Jonse", 1}}, Keys{kKeyDown} + typeName("JONES"),
       "Jonse will be replaced by Jones: 1 use moves (not a rename: name exists)", "Jones, 1 use: kept"},
      {"longer names leave room for the short note", {{"Abcdefghijkl", 2}, {"Abcdefghijkm", 65000}},
       Keys{kKeyDown} + typeName("Abcdefghijkl"),
       "Abcdefghijkm will be replaced by Abcdefghijkl: 65000 uses move (not a rename)", "Abcdefghijkl, 2 uses: kept"},
      {"the longest names leave none", {{longName, 2}, {"Abcdefghijklmnoq", 65000}}, Keys{kKeyDown} + typeName(longName),
       "Abcdefghijklmnoq will be replaced by Abcdefghijklmnop: 65000 uses move", "Abcdefghijklmnop, 2 uses: kept"},
      {"a rename", {{"Adams", 2}, {"Smyth", 4}}, Keys{kKeyDown} + typeName("Zimmer"), "Smyth renamed to Zimmer",
       "Adams, 2 uses: kept"},
      {"a restyle", {{"MCDONALD", 3}}, typeName("McDonald"), "McDonald: restyled and remembered",
       "McDonald, 3 uses: kept"},
      {"a restyle that makes two names identical", {{"Braun", 3}, {"BRAUN", 2}}, Keys{kKeyDown} + typeName("Braun"),
       "Braun: restyled and remembered; merges with the Braun above", "Braun, 3 uses: kept; 1 identical name below "
                                                                      "merges into it"},
      {"a deletion", {{"Adams", 2}, {"Baker", 7}}, Keys{kKeyDown, kKeyCtrlF10}, "Baker will be deleted: 7 uses cleared",
       "Adams, 2 uses: kept"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    releaseAllArrays();
    makeTable(c.table);
    state.changeCount = 0;
    browse(c.keys);
    EXPECT_EQ(screenRow(25), c.report);
    // The report lasts only until the next key, so the same edit is played a second time, on a
    // fresh table, with Home and Up added. Home goes to the first name, where Up cannot move the
    // highlight, so the line shows that name's fate after the edit.
    releaseAllArrays();
    makeTable(c.table);
    state.changeCount = 0;
    browse(c.keys + Keys{kKeyHome, kKeyUp});
    EXPECT_EQ(screenRow(25), c.after);
  }
}

TEST_F(StatusLineTest, IsDrawnAgainAfterANoticeCoveredIt) {
  makeTable({{"Adams", 0}, {"Name", 2}});
  // Ctrl-F10 on Adams, which has no uses, brings a notice and no deletion, and Enter on the root
  // brings another. Each blank in the script answers one of them.
  browse({kKeyCtrlF10, ' ', kKeyDown, kKeyEnter, ' '});
  // Key waits: Ctrl-F10, the Reminder's key, Down, Enter, the Sorry's key, Esc.
  EXPECT_NE(rowAtKeyWait(1).find("Hit any key to continue"), std::string::npos);
  EXPECT_EQ(rowAtKeyWait(2), "Adams, 0 uses: unused: dropped at the rebuild");
  EXPECT_NE(rowAtKeyWait(4).find("Hit any key to continue"), std::string::npos);
  EXPECT_EQ(screenRow(25), "Name, 2 uses: the root of the name file");
}

// With notice false, lines stays empty and the run must show no warning at all.
struct DeletionCase {
  const char* label;
  std::vector<TableName> table;
  Keys keys;
  bool notice;
  std::vector<std::string> lines;  // of the notice
  std::string changes;             // CHANGES.LST afterwards
  std::string status;
};

TEST_F(StatusLineTest, DeletingANameOthersAreReplacedByAsksFirst) {
  const std::vector<TableName> edwards = {{"Edwards", 6}, {"Edwarrds", 91}};
  const Keys replaced = Keys{kKeyDown} + typeName("Edwards") + Keys{kKeyUp, kKeyCtrlF10};
  const std::vector<TableName> chain = {{"Carter", 1}, {"Cartor", 2}, {"Kartor", 4}};
  // The totals include the name itself: 6 + 91 = 97 uses for Edwards, 1 + 2 + 4 = 7 for the chain,
  // where Kartor reaches Carter by way of Cartor. Confirming adds one record, with new reference
  // 0, for the deleted name; the replacement records before it stay as they are. The identical
  // Braun is not counted, so only 3 uses are cleared.
  const std::vector<DeletionCase> cases = {
      {"F1 deletes", edwards, replaced + Keys{kKeyF1}, true,
       {"The uses of 1 other name move to this one:", "deleting it clears 2 names and 97 uses.",
        "<F1> deletes them, any other key keeps them."},
       record(2, 1) + record(1, 0), "Edwards will be deleted: 97 uses cleared"},
      {"any other key keeps it", edwards, replaced + Keys{' '}, true,
       {"The uses of 1 other name move to this one:", "deleting it clears 2 names and 97 uses.",
        "<F1> deletes them, any other key keeps them."},
       record(2, 1), "Edwards kept: not deleted"},
      {"a chain of replacements ends at the deleted name",
       chain,
       Keys{kKeyDown, kKeyDown} + typeName("Cartor") + Keys{kKeyHome, kKeyDown} + typeName("Carter") +
           Keys{kKeyHome, kKeyCtrlF10, kKeyF1},
       true,
       {"The uses of 2 other names move to this one:", "deleting it clears 3 names and 7 uses.",
        "<F1> deletes them, any other key keeps them."},
       record(3, 2) + record(2, 1) + record(1, 0), "Carter will be deleted: 7 uses cleared"},
      {"an identical name does not ask: it groups again without the deleted one",
       {{"Braun", 3}, {"Braun", 2}}, Keys{kKeyCtrlF10}, false, {}, record(1, 0),
       "Braun will be deleted: 3 uses cleared"},
  };
  for (const DeletionCase& c : cases) {
    SCOPED_TRACE(c.label);
    releaseAllArrays();
    makeTable(c.table);
    // The whole content of CHANGES.LST is compared at the end, so each case has to start from an
    // empty file, closed while it is emptied and then opened again.
    state.changeList.close();
    dir.write("CHANGES.LST", "");
    openChangeList(state);
    console.backend().recordScreens(false);
    console.backend().recordScreens(true);
    const size_t before = console.backend().screensAtKeyWaits().size();
    browse(c.keys);
    bool shown = false;
    const auto& screens = console.backend().screensAtKeyWaits();
    for (size_t n = before; n < screens.size(); ++n) {
      if (screens[n].rowText(21).find("Warning") == std::string::npos) continue;
      shown = true;
      // The first line of the notice is on row 22, and its text begins at column 25, offset 24 in
      // the row.
      for (size_t line = 0; line < c.lines.size(); ++line)
        EXPECT_EQ(screens[n].rowText(22 + static_cast<int>(line)).substr(24, c.lines[line].size()), c.lines[line]);
      EXPECT_NE(screens[n].rowText(25).find("<F1> deletes, any other key keeps"), std::string::npos);
    }
    // The checks in the loop run only on screens with the warning, so this one is needed to notice
    // that it never came, or came for identical names.
    EXPECT_EQ(shown, c.notice);
    EXPECT_EQ(listBytes(), c.changes);
    EXPECT_EQ(screenRow(25), c.status);
  }
}

TEST_F(StatusLineTest, TheNoticeLeavesTheStandardFooterAsItWas) {
  makeTable({{"Edwards", 6}, {"Edwarrds", 91}, {"Zorn", 0}});
  // The first blank declines the warning for Edwards, then two Downs lead to Zorn, whose 0 uses
  // bring the Reminder. Both notices use the same window, so the warning's own footer about F1
  // must be gone by then.
  browse(Keys{kKeyDown} + typeName("Edwards") + Keys{kKeyUp, kKeyCtrlF10, ' ', kKeyDown, kKeyDown, kKeyCtrlF10, ' '});
  EXPECT_EQ(state.noticeWindow.footer, "Hit any key to continue");
  int reminders = 0;
  for (const ScreenBuffer& s : console.backend().screensAtKeyWaits()) {
    if (s.rowText(21).find("Reminder") == std::string::npos) continue;
    ++reminders;
    EXPECT_NE(s.rowText(25).find("Hit any key to continue"), std::string::npos);
  }
  // Also proves that the loop found a Reminder to check.
  EXPECT_EQ(reminders, 1);
}

// Only 1 takes the singular; 0 counts as many.
TEST(UsesText, OneUseAndMany) {
  EXPECT_EQ(usesText(0), "0 uses");
  EXPECT_EQ(usesText(1), "1 use");
  EXPECT_EQ(usesText(91), "91 uses");
}

}  // namespace
}  // namespace kinlex
