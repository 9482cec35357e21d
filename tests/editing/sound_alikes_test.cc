// The name browser's sound-alikes: the F2 list (its names, order, marks,
// window and keys), a replacement chosen from it, which must do exactly what
// typing the chosen text does, and the F4 walk over likely misspellings.
#include "editing/sound_alikes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "editing/change_list.h"
#include "editing/name_browser.h"
#include "editing/name_find.h"
#include "editing/sound_alike_list.h"
#include "editing_fixture.h"
#include "matching/sound_alike_index.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::padded;
using testing::textKeys;
using testing::operator+;
using testing::repeat;

std::vector<int> keys(std::initializer_list<int> codes) { return std::vector<int>(codes); }

class SoundAlikesTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    openChangeList(state);
    console.backend().recordScreens(true);
  }

  // A fresh table, change list and dictionary.
  void freshTable(const std::vector<testing::TableName>& names) {
    releaseAllArrays();
    std::filesystem::remove(dir.file("KINLEX.DCT"));
    openChangeList(state);
    makeTable(names);
  }

  // Runs the browser on the keys until it waits for one more; the screen
  // as it was then.
  ScreenBuffer browseAndLook(const std::vector<int>& codes) {
    const size_t first = console.backend().screensAtKeyWaits().size();
    console.keys(codes);
    EXPECT_EQ(testing::runUntilExit([&] { runNameBrowser(state); }), kScriptExhaustedStatus);
    const auto& screens = console.backend().screensAtKeyWaits();
    EXPECT_GT(screens.size(), first + codes.size());
    return screens.size() > first + codes.size() ? screens[first + codes.size()] : ScreenBuffer{};
  }

  // The names of the F2 list of an entry, as "text:uses" ("*" when marked).
  std::vector<std::string> listed(int32_t index) {
    NameBrowser browser;
    std::vector<std::string> out;
    for (const SoundAlike& alike : soundAlikesOf(state, browser, index))
      out.push_back(trimRight(nameAt(alike.index)) + ":" + std::to_string(alike.uses) + (alike.marked ? "*" : ""));
    return out;
  }

  // Where the entry named `text` stands in the F2 list of `index` (from 0).
  int positionInList(int32_t index, const std::string& text) {
    NameBrowser browser;
    const std::vector<SoundAlike> alikes = soundAlikesOf(state, browser, index);
    for (size_t k = 0; k < alikes.size(); ++k)
      if (nameAt(alikes[k].index) == padded(text)) return static_cast<int>(k);
    ADD_FAILURE() << text << " is not in the list";
    return 0;
  }

  std::vector<ChangeRecord> changes() {
    std::vector<ChangeRecord> all;
    for (int32_t k = 1; k <= state.changeCount; ++k) all.push_back(readChange(state, k));
    return all;
  }

  std::string dictionary() const { return dir.exists("KINLEX.DCT") ? dir.read("KINLEX.DCT") : "<none>"; }

  static std::vector<std::string> rows(const ScreenBuffer& screen) {
    std::vector<std::string> out;
    for (int row = 1; row <= kScreenRows; ++row) out.push_back(screen.rowText(row));
    return out;
  }

  static std::string trimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

const std::vector<testing::TableName> kKathryns = {
    {"Cathryn", 3},  {"Edwards", 91}, {"Edwarrds", 2},  {"Kathrin", 40}, {"Katherine", 12},
    {"Kathryn", 40}, {"Name", 5},     {"Nam", 7},       {"Zzyx", 1},     {"KATHRYN", 4},
};

TEST_F(SoundAlikesTest, ListHoldsTheOtherAlikesMostUsedFirstWithTheirMarks) {
  makeTable(kKathryns);
  // Katherine marked: its count shows negative, its uses stay.
  NameEntry katherine = entry(5);
  katherine.useCount = -12;
  storeElement(state.tableHandle, 5, &katherine);
  // Kathryn (Soundex K365): Cathryn by one edit, Kathrin by one edit and
  // K365, Katherine K365, KATHRYN by case. Equal uses keep table order.
  EXPECT_EQ(listed(6), (std::vector<std::string>{"Kathrin:40", "Katherine:12*", "KATHRYN:4", "Cathryn:3"}));
  EXPECT_EQ(listed(3), (std::vector<std::string>{"Edwards:91"}));
  EXPECT_EQ(listed(2), (std::vector<std::string>{"Edwarrds:2"}));
  EXPECT_EQ(listed(9), (std::vector<std::string>{}));
  EXPECT_EQ(listed(7), (std::vector<std::string>{"Nam:7"}));
}

TEST_F(SoundAlikesTest, F2ShowsTheListFramedAsTheMenusWithTheFirstHighlighted) {
  makeTable(kKathryns);
  const ScreenBuffer screen = browseAndLook(keys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyF2}));
  const std::string top = screen.rowText(kSoundAlikeTop);
  EXPECT_NE(top.find(" Names that sound or look like Kathryn "), std::string::npos) << top;
  // Double frame of the menus: corners and sides.
  const size_t left = top.find('\xC9');
  ASSERT_NE(left, std::string::npos) << top;
  EXPECT_EQ(screen.rowText(kSoundAlikeTop + 1)[left], '\xBA');
  const std::vector<std::string> expected = {"Kathrin               40", "Katherine             12",
                                             "KATHRYN                4", "Cathryn                3"};
  for (size_t k = 0; k < expected.size(); ++k) {
    const std::string row = screen.rowText(kSoundAlikeTop + 1 + static_cast<int>(k));
    EXPECT_EQ(row.substr(left + 2, expected[k].size()), expected[k]) << row;
  }
  EXPECT_EQ(screen.rowText(kSoundAlikeTop + 5)[left], '\xC8');
  EXPECT_NE(screen.rowText(kSoundAlikeTop + 5).find("<Enter> replaces the name by it, <Esc> closes"),
            std::string::npos);
  // The first line in the menus' selection colours, the others not.
  const ColourPair select{state.menuWindow.layout.selectFore, state.menuWindow.layout.selectBack};
  EXPECT_EQ(attributeBackground(screen.cells[kSoundAlikeTop][left + 2].attribute), select.background);
  EXPECT_NE(attributeBackground(screen.cells[kSoundAlikeTop + 1][left + 2].attribute), select.background);
}

TEST_F(SoundAlikesTest, MarkedNamesAreShownAsMarked) {
  makeTable(kKathryns);
  NameEntry katherine = entry(5);
  katherine.useCount = -12;
  storeElement(state.tableHandle, 5, &katherine);
  const ScreenBuffer screen = browseAndLook(repeat(kKeyDown, 5) + keys({kKeyF2}));
  EXPECT_NE(screen.rowText(kSoundAlikeTop + 2).find("Katherine             12  marked"), std::string::npos);
  EXPECT_EQ(screen.rowText(kSoundAlikeTop + 1).find("marked"), std::string::npos);
}

TEST_F(SoundAlikesTest, EscClosesTheListAndChangesNothing) {
  makeTable(kKathryns);
  const auto before = tableContents();
  const ScreenBuffer screen = browseAndLook(repeat(kKeyDown, 5) + keys({kKeyF2, kKeyDown, kKeyEsc}));
  EXPECT_EQ(tableContents(), before);
  EXPECT_EQ(state.changeCount, 0);
  EXPECT_EQ(screen.rowText(kSoundAlikeTop).find("Names that sound"), std::string::npos);
  EXPECT_EQ(attributeBackground(screen.cells[5][0].attribute), 4) << "the highlight stays on Kathryn";
  EXPECT_EQ(screen.rowText(25).substr(0, 18), "Kathryn, 40 uses: ");
}

TEST_F(SoundAlikesTest, ANameWithoutAlikesSaysSoOnTheStatusLine) {
  makeTable(kKathryns);
  const ScreenBuffer screen = browseAndLook(repeat(kKeyDown, 8) + keys({kKeyF2}));
  EXPECT_EQ(screen.rowText(25).substr(0, 40), "No other name sounds or looks like Zzyx ");
  EXPECT_EQ(state.changeCount, 0);
}

// Enter on a name of the list and typing its text in the edit box must do
// the same: the same table, change records, dictionary, and the same screen
// when the next key is awaited (a notice, or the page with the status line).
struct ChoiceCase {
  const char* name;
  std::vector<testing::TableName> table;
  int32_t highlighted;   // entry
  std::string chosen;    // text of the alike chosen
  std::vector<int> before;  // keys before the highlight is reached (marks)
  bool refusedAtEnter = false;  // typing never gets past Enter: compared with Enter alone
};

TEST_F(SoundAlikesTest, EnterOnANameDoesWhatTypingItsTextDoes) {
  const std::vector<ChoiceCase> cases = {
      {"replacement", kKathryns, 3, "Edwards", {}},
      {"replacement by a name further down the list", kKathryns, 6, "Cathryn", {}},
      {"by a name of other letter case: a restyle", kKathryns, 6, "KATHRYN", {}},
      {"by an unused name: its count is raised", {{"Jones", 0}, {"Jonse", 5}}, 2, "Jones", {}},
      {"by a marked name: refused", {{"Brown", 2}, {"Jones", 3}, {"Jonse", 5}}, 3, "Jones",
       keys({kKeyDown, kKeyCtrlF10})},
      {"of a marked name: refused", {{"Brown", 2}, {"Jones", 3}, {"Jonse", 5}, {"Brwon", 1}}, 1, "Brwon",
       keys({kKeyDown, kKeyDown, kKeyDown, kKeyEnter}) + textKeys("Brown") + keys({kKeyEnter, kKeyHome})},
      {"of the root: refused", kKathryns, 7, "Nam", {}, true},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Typed.
    freshTable(c.table);
    const std::vector<int> toHighlight = c.before + keys({kKeyHome}) + repeat(kKeyDown, c.highlighted - 1);
    const std::vector<int> typed =
        toHighlight + keys({kKeyEnter}) + (c.refusedAtEnter ? keys({}) : textKeys(c.chosen) + keys({kKeyEnter}));
    const ScreenBuffer afterTyping = browseAndLook(typed);
    const auto tableTyped = tableContents();
    const auto changesTyped = changes();
    const std::string dictionaryTyped = dictionary();

    // Chosen from the list.
    freshTable(c.table);
    const int position = positionInList(c.highlighted, c.chosen);
    const std::vector<int> chosen = toHighlight + keys({kKeyF2}) + repeat(kKeyDown, position) + keys({kKeyEnter});
    const ScreenBuffer afterChoosing = browseAndLook(chosen);
    EXPECT_EQ(tableContents(), tableTyped);
    EXPECT_EQ(changes().size(), changesTyped.size());
    for (size_t k = 0; k < std::min(changes().size(), changesTyped.size()); ++k) {
      EXPECT_EQ(changes()[k].oldRef, changesTyped[k].oldRef);
      EXPECT_EQ(changes()[k].newRef, changesTyped[k].newRef);
    }
    EXPECT_EQ(dictionary(), dictionaryTyped);
    EXPECT_EQ(rows(afterChoosing), rows(afterTyping));
  }
}

TEST_F(SoundAlikesTest, AReplacementChosenFromTheListIsRecordedAndReported) {
  makeTable(kKathryns);
  const ScreenBuffer screen = browseAndLook(keys({kKeyDown, kKeyDown, kKeyF2, kKeyEnter}));
  EXPECT_EQ(state.changeCount, 1);
  EXPECT_EQ(changes().at(0).oldRef, 3);
  EXPECT_EQ(changes().at(0).newRef, 2);
  EXPECT_EQ(countAt(3), -2);
  EXPECT_EQ(screen.rowText(25).substr(0, 45), "Edwarrds will be replaced by Edwards: 2 uses ");
}

TEST_F(SoundAlikesTest, AClickOnANameChoosesIt) {
  makeTable(kKathryns);
  // The list of Kathryn: its fourth line is Cathryn.
  std::vector<int> codes = repeat(kKeyDown, 5) + keys({kKeyF2});
  const ScreenBuffer list = browseAndLook(codes);
  const int column = static_cast<int>(list.rowText(kSoundAlikeTop + 4).find("Cathryn")) + 1;
  ASSERT_GT(column, 0);
  freshTable(kKathryns);
  codes.push_back(mouseCode(MouseAction::kClick, kSoundAlikeTop + 4, column));
  browseAndLook(codes);
  EXPECT_EQ(state.changeCount, 1);
  EXPECT_EQ(changes().at(0).oldRef, 6);
  EXPECT_EQ(changes().at(0).newRef, 1);
}

TEST_F(SoundAlikesTest, TheListFollowsRenames) {
  makeTable(kKathryns);
  // Zzyx renamed to Kathryne: one edit from Kathryn.
  const ScreenBuffer screen =
      browseAndLook(repeat(kKeyDown, 8) + keys({kKeyEnter}) + textKeys("Kathryne") + keys({kKeyEnter, kKeyUp, kKeyUp, kKeyUp, kKeyF2}));
  EXPECT_EQ(nameAt(9), padded("Kathryne"));
  bool shown = false;
  for (int row = kSoundAlikeTop + 1; row < kSoundAlikeTop + 8; ++row)
    shown = shown || screen.rowText(row).find("Kathryne") != std::string::npos;
  EXPECT_TRUE(shown);
}

// --- moving in a long list --------------------------------------------------

struct MoveCase {
  const char* name;
  std::vector<int> keys;
  int current;
  int first;
};

TEST(SoundAlikeListMoves, KeysMoveTheHighlightAndScrollTheWindow) {
  SoundAlikeList list;
  for (int k = 0; k < 40; ++k) list.names.push_back({k + 1, 40 - k, false});
  const std::vector<MoveCase> cases = {
      {"Up on the first stays", {kKeyUp}, 0, 0},
      {"Down", {kKeyDown, kKeyDown}, 2, 0},
      {"Down past the window scrolls by one", repeat(kKeyDown, kSoundAlikeRows), kSoundAlikeRows, 1},
      {"PageDown", {kKeyPageDown}, kSoundAlikeRows, kSoundAlikeRows},
      {"PageDown twice: the window stops at the end", {kKeyPageDown, kKeyPageDown}, 2 * kSoundAlikeRows,
       40 - kSoundAlikeRows},
      {"PageDown stops at the last page", {kKeyPageDown, kKeyPageDown, kKeyPageDown}, 39, 40 - kSoundAlikeRows},
      {"End", {kKeyEnd}, 39, 40 - kSoundAlikeRows},
      {"Down on the last stays", {kKeyEnd, kKeyDown}, 39, 40 - kSoundAlikeRows},
      {"Home", {kKeyEnd, kKeyHome}, 0, 0},
      {"PageUp", {kKeyEnd, kKeyPageUp}, 39 - kSoundAlikeRows, 40 - 2 * kSoundAlikeRows},
      {"Up above the window scrolls by one", repeat(kKeyDown, kSoundAlikeRows) + keys({kKeyUp, kKeyUp}) +
       repeat(kKeyUp, kSoundAlikeRows - 1), 0, 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    list.current = 0;
    list.first = 0;
    for (int key : c.keys) EXPECT_TRUE(moveInSoundAlikeList(list, key));
    EXPECT_EQ(list.current, c.current);
    EXPECT_EQ(list.first, c.first);
  }
  EXPECT_FALSE(moveInSoundAlikeList(list, 'x'));
}

TEST_F(SoundAlikesTest, ALongListScrollsWithArrowsAtItsEdges) {
  std::vector<testing::TableName> names;
  // Twenty names of Soundex B650: Brown, Braun, ...
  for (const char* text : {"Baran", "Barn", "Barna", "Baron", "Barone", "Bayern", "Bearn", "Beran", "Bern", "Berna",
                           "Berne", "Biron", "Bjorn", "Boren", "Born", "Borne", "Braun", "Brown", "Bruen", "Byron"})
    names.push_back({text, 1});
  makeTable(names);
  const ScreenBuffer top = browseAndLook(keys({kKeyF2}));
  const std::string lastRow = top.rowText(kSoundAlikeTop + kSoundAlikeRows);
  EXPECT_NE(lastRow.find('\x19'), std::string::npos) << lastRow;
  EXPECT_EQ(top.rowText(kSoundAlikeTop + 1).find('\x18'), std::string::npos);
  freshTable(names);
  const ScreenBuffer bottom = browseAndLook(keys({kKeyF2, kKeyEnd}));
  EXPECT_NE(bottom.rowText(kSoundAlikeTop + 1).find('\x18'), std::string::npos);
  EXPECT_EQ(bottom.rowText(kSoundAlikeTop + kSoundAlikeRows).find('\x19'), std::string::npos);
}

// --- F4 ---------------------------------------------------------------------

TEST_F(SoundAlikesTest, NextMisspellingWalksTheTableInOrderAndWraps) {
  makeTable({{"Cathryn", 2},   // Kathryn 10 = 5 times: one
             {"Edwards", 91},
             {"Edwarrds", 2},  // Edwards: one
             {"Edwarts", 0},   // unused: dropped at the rebuild anyway
             {"Jonse", 2},     // Jones 9 < 10: not one
             {"Jones", 9},
             {"Kathryn", 10},
             {"Name", 1},      // the root: Nam 7 >= 5, still not one
             {"Nam", 7},
             {"Smyth", -3},    // marked already
             {"Smith", 50}});
  NameBrowser browser;
  std::vector<int32_t> walk;
  int32_t at = 0;
  for (int step = 0; step < 4; ++step) walk.push_back(at = nextMisspellingAfter(state, browser, at));
  EXPECT_EQ(walk, (std::vector<int32_t>{1, 3, 1, 3}));
  EXPECT_EQ(misspellingAt(state, browser, 1).of, 7);
  EXPECT_EQ(misspellingAt(state, browser, 3).of, 2);
  EXPECT_EQ(misspellingAt(state, browser, 3).ofUses, 91);
  for (int32_t none : {2, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(misspellingAt(state, browser, none).of, 0) << none;
  // From the last misspelling, wrapping past the end; the entry itself last.
  EXPECT_EQ(nextMisspellingAfter(state, browser, 11), 1);
  EXPECT_EQ(nextMisspellingAfter(state, browser, 3), 1);
}

TEST_F(SoundAlikesTest, NoMisspellingAtAllReturnsNone) {
  makeTable({{"Brown", 3}, {"Smith", 4}, {"Smyth", 5}});
  NameBrowser browser;
  EXPECT_EQ(nextMisspellingAfter(state, browser, 0), 0);
  EXPECT_EQ(nextMisspellingAfter(state, browser, 2), 0);
}

// What F4 has learnt of each name holds until a rename, which can give a
// name new alikes or take them away.
TEST_F(SoundAlikesTest, ARenameChangesWhatF4Finds) {
  makeTable({{"Brown", 2}, {"Smith", 50}, {"Zorn", 1}});
  NameBrowser browser;
  soundAlikeIndex(state, browser);
  EXPECT_EQ(nextMisspellingAfter(state, browser, 0), 0);
  auto rename = [&](int32_t index, const std::string& text) {
    rememberRename(browser, index, nameAt(index), padded(text));
    NameEntry e = entry(index);
    setEntryName(e, text);
    storeElement(state.tableHandle, index, &e);
  };
  rename(2, "Browne");
  EXPECT_EQ(nextMisspellingAfter(state, browser, 0), 1);
  EXPECT_EQ(misspellingAt(state, browser, 1).of, 2);
  rename(2, "Smith");
  EXPECT_EQ(nextMisspellingAfter(state, browser, 0), 0);
}

TEST_F(SoundAlikesTest, F4MovesTheHighlightAndNamesTheLikelyName) {
  std::vector<testing::TableName> names;
  for (int i = 1; i <= 100; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "Q%03dxx", i * 7);
    names.push_back({text, 3});
  }
  names[89] = {"Robbert", 2};  // entry 90, on the second page
  names[90] = {"Robert", 10};
  makeTable(names);
  const ScreenBuffer screen = browseAndLook(keys({kKeyF4}));
  EXPECT_EQ(screen.rowText(1).substr(0, 6), "Q567xx") << "the page of entry 90 starts at 81";
  EXPECT_EQ(attributeBackground(screen.cells[9][0].attribute), 4);
  EXPECT_EQ(screen.rowText(25).substr(0, 64), "Robbert, 2 uses: likely a misspelling of Robert, 10 uses        ");
  freshTable({{"Brown", 3}, {"Smith", 4}});
  const ScreenBuffer none = browseAndLook(keys({kKeyDown, kKeyF4}));
  EXPECT_EQ(none.rowText(25).substr(0, 55), "No name has a sound-alike used 5 times as often as itse");
  EXPECT_EQ(attributeBackground(none.cells[1][0].attribute), 4) << "the highlight stays";
}

// --- the index built in the browser's idle time -----------------------------

// A table of several thousand names, letters only, each case-folded text
// once, in the table's order: syllables put together, many of them one or
// two letters from another, with uses skewed so that F4 finds misspellings.
std::vector<testing::TableName> manyAlikeNames(int count) {
  const std::vector<std::string> syllables = {"ba", "ber", "cha", "da", "del", "fi",  "gar", "hol", "ka", "kow",
                                              "la", "man", "mor", "ne", "pe",  "ros", "sch", "ta",  "vi", "wen"};
  std::mt19937 rng(3);
  std::vector<std::string> texts;
  std::vector<std::string> seen;
  while (static_cast<int>(texts.size()) < count) {
    std::string text;
    const int parts = 2 + static_cast<int>(rng() % 2);
    for (int k = 0; k < parts; ++k) text += syllables[rng() % syllables.size()];
    if (rng() % 3 == 0) text[rng() % text.size()] = static_cast<char>('a' + rng() % 26);
    if (rng() % 4 == 0) text.insert(rng() % text.size(), 1, static_cast<char>('a' + rng() % 26));
    text = text.substr(0, 16);
    if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    texts.push_back(text);
  }
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    for (char& c : x) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : y) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return x < y;
  });
  std::vector<testing::TableName> names;
  for (const std::string& text : texts) {
    const auto roll = rng() % 100;
    names.push_back({text, static_cast<int32_t>(roll < 70   ? 1 + rng() % 3
                                                : roll < 95 ? 1 + rng() % 40
                                                            : 100 + rng() % 500)});
  }
  return names;
}

// What the browser did in one run: the screens at each key wait and the
// build steps taken by the time of each question whether a key waits.
struct BrowserRecord {
  std::vector<std::vector<std::string>> screens;
  std::vector<uint64_t> stepsAtAsks;
  uint64_t stepsBefore = 0;
  uint64_t stepsAfter = 0;
};

class IdleIndexTest : public SoundAlikesTest {
 protected:
  // The browser on `script` (a key, or kPause then a number of idle answers
  // before the next key), until the script runs out.
  static constexpr int kPause = -1;
  BrowserRecord browse(const std::vector<int>& script) {
    BrowserRecord record;
    HeadlessBackend& backend = console.backend();
    const size_t firstScreen = backend.screensAtKeyWaits().size();
    for (size_t k = 0; k < script.size(); ++k) {
      if (script[k] == kPause) {
        backend.pushPause(script[++k]);
      } else {
        backend.pushKey(script[k]);
      }
    }
    backend.onInputWaiting([&] { record.stepsAtAsks.push_back(SoundAlikeIndex::stepsTakenByAll()); });
    record.stepsBefore = SoundAlikeIndex::stepsTakenByAll();
    // Esc leaves the browser; otherwise it ends when the script runs out.
    const int status = !script.empty() && script.back() == kKeyEsc ? -1 : kScriptExhaustedStatus;
    EXPECT_EQ(testing::runUntilExit([&] { runNameBrowser(state); }), status);
    record.stepsAfter = SoundAlikeIndex::stepsTakenByAll();
    backend.onInputWaiting(nullptr);
    const auto& screens = backend.screensAtKeyWaits();
    for (size_t k = firstScreen; k < screens.size(); ++k) record.screens.push_back(rows(screens[k]));
    return record;
  }
};

TEST_F(IdleIndexTest, TheFirstPageIsShownBeforeAnyIndexWork) {
  makeTable(manyAlikeNames(2000));
  HeadlessBackend& backend = console.backend();
  std::vector<std::string> shownAtFirstAsk;
  uint64_t stepsAtFirstAsk = 0;
  const uint64_t before = SoundAlikeIndex::stepsTakenByAll();
  backend.onInputWaiting([&] {
    if (!shownAtFirstAsk.empty()) return;
    shownAtFirstAsk = rows(backend.lastPresented());
    stepsAtFirstAsk = SoundAlikeIndex::stepsTakenByAll();
  });
  backend.pushPause(1);
  backend.pushKey(kKeyEsc);
  runNameBrowser(state);
  backend.onInputWaiting(nullptr);
  ASSERT_FALSE(shownAtFirstAsk.empty()) << "the browser asks whether a key waits";
  EXPECT_EQ(stepsAtFirstAsk, before) << "no index work before the page is shown";
  const std::string first = trimRight(nameAt(1));
  EXPECT_EQ(shownAtFirstAsk[0].substr(0, first.size()), first) << "the page";
  EXPECT_EQ(shownAtFirstAsk[24].substr(0, first.size()), first) << "the status line";
  EXPECT_GT(SoundAlikeIndex::stepsTakenByAll(), before) << "the pause was used to build";
  EXPECT_EQ(backend.idleAnswers(), 1);
}

TEST_F(IdleIndexTest, KeysThatComeWithoutAPauseLeaveTheIndexUnbuilt) {
  makeTable(kKathryns);
  const BrowserRecord record = browse(keys({kKeyDown, kKeyRight, kKeyLeft, kKeyUp, kKeyEsc}));
  EXPECT_EQ(record.stepsAfter, record.stepsBefore);
  EXPECT_EQ(record.stepsAtAsks.size(), 5u) << "asked before each key";
}

// F2 and F4 at any moment of the build show what they show with the index
// complete: the screens at every key wait are the same whether the user
// paused before the keys (the build done meanwhile, all or in part) or not.
struct MomentCase {
  const char* name;
  int pause;            // idle answers before the first F2 or F4
  bool completeBefore;  // the build is complete by the key
};

TEST_F(IdleIndexTest, F2ListsAndF4StepsAreTheSameAtAnyMomentOfTheBuild) {
  const std::vector<testing::TableName> names = manyAlikeNames(8000);
  makeTable(names);
  // Entry 4000's F2 list, then F4 three times, then F2 on where F4 went.
  const std::string far = trimRight(names[3999].name);
  const std::vector<int> work = textKeys(far) + keys({kKeyEnter, kKeyF2, kKeyDown, kKeyEsc, kKeyF4, kKeyF4, kKeyF4,
                                                      kKeyF2, kKeyEsc, kKeyHome, kKeyF4});
  const std::vector<MomentCase> cases = {
      {"no pause: the first F2 builds it all", 0, false},
      {"after one slice", 1, false},
      {"after two slices", 2, false},
      {"after the whole build", 1000000, true},
  };
  std::vector<std::vector<std::string>> expected;
  for (const MomentCase& c : cases) {
    SCOPED_TRACE(c.name);
    freshTable(names);
    std::vector<int> script = c.pause > 0 ? keys({kPause, c.pause}) : keys({});
    script = script + work;
    const BrowserRecord record = browse(script);
    ASSERT_GT(record.stepsAtAsks.size(), static_cast<size_t>(std::min(c.pause, 1)));
    // The steps taken by the first key (the key after the pause), against
    // those of the whole build.
    const uint64_t byTheKey = record.stepsAtAsks[c.pause > 0 && !c.completeBefore ? c.pause : 0] - record.stepsBefore;
    const uint64_t all = record.stepsAfter - record.stepsBefore;
    EXPECT_GT(all, 8000u);
    if (c.completeBefore) {
      EXPECT_EQ(record.stepsAtAsks.back() - record.stepsBefore, all) << "built before the first key";
    } else {
      EXPECT_LT(byTheKey, all) << "the first key came while the build was under way";
      if (c.pause > 0) {
        EXPECT_GT(byTheKey, 0u);
      }
    }
    ASSERT_GT(record.screens.size(), work.size());
    if (expected.empty()) {
      expected = record.screens;
      // The list of entry 4000 is open at the third key wait after the find.
      const std::vector<std::string>& list = record.screens[far.size() + 2];
      EXPECT_NE(list[kSoundAlikeTop - 1].find("Names that sound or look like " + far), std::string::npos);
      EXPECT_EQ(trimRight(record.screens.back()[24]).find("No name has"), std::string::npos)
          << "F4 found a misspelling: " << record.screens.back()[24];
    } else {
      EXPECT_EQ(record.screens, expected);
    }
  }
}

// A rename while the index is built: of an entry keyed already, and of one
// the build has not reached; F2 lists each by its new text, F4 goes by it.
TEST_F(IdleIndexTest, RenamesDuringTheBuildAreFoundByTheirNewTexts) {
  const std::vector<testing::TableName> names = manyAlikeNames(8000);
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  auto taken = [&](const std::string& text) {
    for (const testing::TableName& n : names)
      if (upper(n.name) == upper(text)) return true;
    return false;
  };
  // Entry 2 (keyed in the first slice) and entry 7990 (reached only at the
  // end) renamed to one letter more than entry 3000's text.
  const std::string target = trimRight(names[2999].name);
  std::string early = target + "q";
  std::string late = target + "z";
  ASSERT_FALSE(taken(early));
  ASSERT_FALSE(taken(late));
  const std::string lateOld = trimRight(names[7989].name);
  const std::vector<int> renames = keys({kKeyDown, kKeyEnter}) + textKeys(early) + keys({kKeyEnter}) +
                                   textKeys(lateOld) + keys({kKeyEnter, kKeyEnter}) + textKeys(late) +
                                   keys({kKeyEnter});
  const std::vector<int> asks = textKeys(target) + keys({kKeyEnter, kKeyF2});
  std::vector<std::vector<std::string>> expected;
  for (const MomentCase& c : std::vector<MomentCase>{{"no pause", 0, false},
                                                     {"renames after one slice", 1, false},
                                                     {"renames after the whole build", 1000000, true}}) {
    SCOPED_TRACE(c.name);
    freshTable(names);
    const std::vector<int> script = (c.pause > 0 ? keys({kPause, c.pause}) : keys({})) + renames + asks;
    const BrowserRecord record = browse(script);
    EXPECT_EQ(nameAt(2), padded(early));
    EXPECT_EQ(nameAt(7990), padded(late));
    const std::vector<std::string>& list = record.screens.back();
    std::string window;
    for (int row = kSoundAlikeTop; row < kSoundAlikeTop + kSoundAlikeRows + 2; ++row) window += list[row - 1] + "\n";
    EXPECT_NE(window.find("Names that sound or look like " + target), std::string::npos) << window;
    EXPECT_NE(window.find(early + " "), std::string::npos) << window;
    EXPECT_NE(window.find(late + " "), std::string::npos) << window;
    if (expected.empty()) {
      expected = record.screens;
    } else {
      EXPECT_EQ(record.screens, expected);
    }
  }
}

}  // namespace
}  // namespace kinlex
