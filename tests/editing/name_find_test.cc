/*
 * Plays scripted keys into the name browser and checks its type-to-find: which entry the typed
 * letters highlight, what row 25 says, and which keys widen, repeat or end the find. The screen
 * tests fill the table, have browseAndLook play the keys until the script runs dry, then read the
 * highlighted entry back from the colours of a recorded screen. Table and change list live in the
 * fixture's state, so a second run in one test releases the arrays and makes the table anew. The
 * last test needs no screen: it compares nextNameStartingWith with a plain scan of a table holding
 * renamed entries.
 */
#include "editing/name_find.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editing/change_list.h"
#include "editing/name_browser.h"
#include "editing_fixture.h"
#include "platform/key_codes.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::textKeys;
using testing::operator+;

// Sorted as the alphabetizing sorts: letter case folded.
const std::vector<testing::TableName> kNames = {
    {"Aaron", 3},    {"Abbott", 2},  {"Baker", 5},  {"Bakersfield", 1}, {"baldwin", 4},
    {"Ball", 2},     {"Cohen", 7},   {"MacDonald", 3}, {"Martin", 9},   {"mason", 1},
    {"McKay", 2},    {"Miller", 6},  {"O'Brien", 1}, {"Zimmer", 2}};

class NameFindTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    openChangeList(state);
    console.backend().recordScreens(true);
  }

  // Runs the browser on the keys until it waits for one more; returns the
  // screen as it was then.
  ScreenBuffer browseAndLook(const std::vector<int>& keys) {
    // Screens pile up over all the runs of a test, so the index counts from here. The screen at
    // first + k is the one on which key k was awaited; after the three keys of "mas" the result is
    // at first + 3.
    const size_t first = console.backend().screensAtKeyWaits().size();
    console.keys(keys);
    EXPECT_EQ(testing::runUntilExit([&] { runNameBrowser(state); }), kScriptExhaustedStatus);
    const auto& screens = console.backend().screensAtKeyWaits();
    EXPECT_GT(screens.size(), first + keys.size());
    // The expectation above does not end the function, so the index is checked again; a blank
    // screen then stands in for the result.
    return screens.size() > first + keys.size() ? screens[first + keys.size()] : ScreenBuffer{};
  }

  // The entry in the one highlighted cell of the screen, on a page that
  // starts at pageFirst; 0 when not exactly one cell is highlighted.
  static int32_t highlightedEntry(const ScreenBuffer& screen, int32_t pageFirst = 1) {
    int32_t found = 0;
    for (int row = 1; row <= kPageRows; ++row) {
      for (int column = 1; column <= kLastCellColumn; column += kCellColumnStep) {
        // Looking at the first character of each cell is enough to tell whether it is highlighted.
        if (attributeBackground(screen.cells[row - 1][column - 1].attribute) != 4) continue;
        if (found != 0) return 0;
        // Entries run down the columns, and the plain sum works because cells stand as many screen
        // columns apart as the page has rows: on the page from 321 the last cell gives 321 + 60 +
        // 19 = 400.
        found = pageFirst + (column - 1) + (row - 1);
      }
    }
    return found;
  }
};

// row25 is compared only over its own length, so "Find: ba" leaves the rest of the row open, and a
// bare name such as "Miller" matches the ordinary status line, which begins with the highlighted
// name.
struct FindCase {
  const char* name;
  std::vector<int> keys;
  std::string highlighted;  // the name highlighted after the keys
  std::string row25;        // the start of row 25 after the keys
};

TEST_F(NameFindTest, TypedLettersHighlightTheFirstNameStartingWithThem) {
  // For "ba" the matches are Baker, Bakersfield, baldwin and Ball, so three F3 reach Ball and the
  // fourth wraps to Baker. A text without a match, as "mx", leaves the highlight where "m" had put
  // it.
  const std::vector<FindCase> cases = {
      {"one letter", textKeys("m"), "MacDonald", "Find: m"},
      {"narrowing", textKeys("mas"), "mason", "Find: mas"},
      {"letter case folded", textKeys("MAS"), "mason", "Find: MAS"},
      {"a small letter finds a capital", textKeys("bake"), "Baker", "Find: bake"},
      {"more letters than the first match", textKeys("bakers"), "Bakersfield", "Find: bakers"},
      {"an apostrophe narrows", textKeys("o'b"), "O'Brien", "Find: o'b"},
      {"a digit starts a find too", textKeys("9"), "Aaron", "Find: 9   - no name starts with these letters"},
      {"no match keeps the highlight", textKeys("mx"), "MacDonald", "Find: mx   - no name starts with these letters"},
      {"Backspace widens", textKeys("mx") + std::vector<int>{kKeyBackspace}, "MacDonald", "Find: m"},
      {"Backspace widens to the first of the shorter text",
       textKeys("mi") + std::vector<int>{kKeyBackspace}, "MacDonald", "Find: m"},
      {"Backspace on the last letter ends the find", textKeys("z") + std::vector<int>{kKeyBackspace}, "Zimmer",
       "Zimmer"},
      {"F3 goes to the next", textKeys("ba") + std::vector<int>{kKeyF3}, "Bakersfield", "Find: ba"},
      {"F3 again", textKeys("ba") + std::vector<int>{kKeyF3, kKeyF3, kKeyF3}, "Ball", "Find: ba"},
      {"F3 wraps to the first", textKeys("ba") + std::vector<int>{kKeyF3, kKeyF3, kKeyF3, kKeyF3}, "Baker",
       "Find: ba"},
      {"F3 on the only match stays", textKeys("co") + std::vector<int>{kKeyF3}, "Cohen", "Find: co"},
      {"Esc ends the find and keeps the highlight", textKeys("mi") + std::vector<int>{kKeyEsc}, "Miller", "Miller"},
      {"Enter ends the find and keeps the highlight", textKeys("mc") + std::vector<int>{kKeyEnter}, "McKay",
       "McKay"},
      {"F3 after the find takes it up again",
       textKeys("ma") + std::vector<int>{kKeyEsc, kKeyF3}, "Martin", "Find: ma"},
      {"a cursor key ends the find and moves", textKeys("co") + std::vector<int>{kKeyDown}, "MacDonald",
       "MacDonald"},
      {"F3 without a find does nothing", std::vector<int>{kKeyF3}, "Aaron", "Aaron"},
      {"a blank does not start a find", std::vector<int>{' '}, "Aaron", "Aaron"},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable(kNames);
    const ScreenBuffer screen = browseAndLook(c.keys);
    const int32_t entry = highlightedEntry(screen);
    // 0 stands for no highlighted cell or several; stop before it is used as an entry number.
    ASSERT_GE(entry, 1);
    EXPECT_EQ(nameAt(entry), testing::padded(c.highlighted));
    EXPECT_EQ(screen.rowText(25).substr(0, c.row25.size()), c.row25);
    releaseAllArrays();
  }
}

// While a find is active no key edits, deletes, proceeds or quits.
TEST_F(NameFindTest, KeysOfTheBrowserDoNothingDuringAFind) {
  makeTable(kNames);
  const auto before = tableContents();
  // Enter comes last on purpose: had one of the keys before it ended the find, Enter would open
  // the edit dialog, which the check of row 11 would notice.
  const std::vector<int> keys = textKeys("ma") + std::vector<int>{kKeyCtrlF10, kKeyAltF5, kKeyF2, kKeyF4, kKeyEnter};
  const ScreenBuffer screen = browseAndLook(keys);
  EXPECT_EQ(tableContents(), before);
  EXPECT_EQ(state.changeCount, 0);
  // Enter ended the find: no edit dialog was drawn over the page.
  EXPECT_EQ(screen.rowText(11).find("Old Name"), std::string::npos);
  EXPECT_EQ(nameAt(highlightedEntry(screen)), testing::padded("MacDonald"));
}

TEST_F(NameFindTest, AFindOnAnotherPageShowsThatPage) {
  makeNumberedTable(500);
  // The numbers have four digits, so the first name starting with "n04" is N0400, not N0040. The
  // page must change, as the browser opens on entry 1.
  const ScreenBuffer screen = browseAndLook(textKeys("n04"));
  // N0400 is entry 400: the last cell of the page that starts at 321.
  EXPECT_EQ(screen.rowText(1).substr(0, 5), "N0321");
  EXPECT_EQ(highlightedEntry(screen, 321), 400);
  EXPECT_EQ(screen.rowText(25).substr(0, 9), "Find: n04");
}

// A rename leaves the renamed entry where it was: it is found by its new
// name there, and no longer by its old one.
TEST_F(NameFindTest, RenamedNamesAreFoundByTheirNewText) {
  makeTable(kNames);
  // After "abb" the first Enter only ends the find on Abbott, entry 2; the second opens the edit
  // dialog. The final "z" must find Zed at entry 2, ahead of Zimmer at 14, although Zed now stands
  // out of order.
  const std::vector<int> keys = textKeys("abb") + std::vector<int>{kKeyEnter, kKeyEnter} + textKeys("Zed") +
                                std::vector<int>{kKeyEnter} + textKeys("z");
  const ScreenBuffer screen = browseAndLook(keys);
  EXPECT_EQ(nameAt(2), testing::padded("Zed"));
  EXPECT_EQ(highlightedEntry(screen), 2);
  releaseAllArrays();

  makeTable(kNames);
  // F3 goes on in table order from entry 2, so the next match is Zimmer at 14.
  const ScreenBuffer wrapped = browseAndLook(keys + std::vector<int>{kKeyF3});
  EXPECT_EQ(highlightedEntry(wrapped), 14);
  releaseAllArrays();

  makeTable(kNames);
  const ScreenBuffer old = browseAndLook(textKeys("abb") + std::vector<int>{kKeyEnter, kKeyEnter} + textKeys("Zed") +
                                         std::vector<int>{kKeyEnter} + textKeys("abb"));
  EXPECT_NE(old.rowText(25).find("no name starts"), std::string::npos);
}

// The binary search gives what a scan of the table in order gives, for
// random names, prefixes and renames.
TEST_F(NameFindTest, BinarySearchAgreesWithAScanOfTheTable) {
  std::mt19937 rng(12);
  // Few letters, in both cases, with apostrophe and blank, make many names share their beginnings
  // or differ only by case.
  const std::string letters = "abcAB' ";
  std::vector<testing::TableName> names;
  for (int i = 0; i < 300; ++i) {
    std::string text;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 5); k < n; ++k) text += letters[rng() % letters.size()];
    names.push_back({text, 1});
  }
  // Padding to the full name length makes short names compare as they are stored: the text "a "
  // matches the name "a", because a blank follows it in the table.
  auto foldedKey = [](std::string s) {
    s.resize(kNameLength, ' ');
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Entries are stored in the order given, and a binary search depends on this case-folded order.
  // The renames below then break it at up to 20 places.
  std::sort(names.begin(), names.end(),
            [&](const testing::TableName& a, const testing::TableName& b) { return foldedKey(a.name) < foldedKey(b.name); });
  makeTable(names);
  NameBrowser browser;
  for (int r = 0; r < 20; ++r) {
    const int32_t index = 1 + static_cast<int32_t>(rng() % names.size());
    const std::string newName = testing::padded(std::string(1, letters[rng() % 3]) + "zz");
    // The browser must be told before the entry is stored, while nameAt still gives the old text.
    rememberRename(browser, index, nameAt(index), newName);
    NameEntry e = entry(index);
    setEntryName(e, newName);
    storeElement(state.tableHandle, index, &e);
  }
  auto scan = [&](const std::string& text, int32_t after) -> int32_t {
    auto starts = [&](int32_t i) { return foldedKey(nameAt(i)).compare(0, text.size(), foldedKey(text), 0, text.size()) == 0; };
    // The search starts behind `after` and wraps to entry 1. The second loop runs over the whole
    // table, so a sole match at `after` itself is found again; 0 means no match.
    for (int32_t i = after + 1; i <= state.nameCount; ++i)
      if (starts(i)) return i;
    for (int32_t i = 1; i <= state.nameCount; ++i)
      if (starts(i)) return i;
    return 0;
  };
  for (int q = 0; q < 2000; ++q) {
    std::string text;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) text += letters[rng() % letters.size()];
    // Ranges from 0, before the first entry, to 300, the last one, from where the search has to
    // wrap at once.
    const int32_t after = static_cast<int32_t>(rng() % (names.size() + 1));
    ASSERT_EQ(nextNameStartingWith(state, browser, text, after), scan(text, after)) << "'" << text << "' after " << after;
  }
}

}  // namespace
}  // namespace kinlex
