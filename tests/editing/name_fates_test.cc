// Each name's fate found on its own (as the browser's first page asks for
// it, before the idle time has learnt them all) against the fates learnt
// for the whole table, on generated tables with identical texts, letter
// case variants, marked names, root names in any file order and change
// records; and the browser's status lines the same whether the fates were
// learnt meanwhile or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editing/change_list.h"
#include "editing/name_browser.h"
#include "editing/name_status.h"
#include "editing_fixture.h"
#include "platform/key_codes.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::TableName;

class NameFatesTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    openChangeList(state);
  }

  // Texts drawn from a few stems, so that many repeat byte for byte, many
  // differ only in letter case or their last bytes, some are the root's
  // name; some counts negative (marked), some zero.
  std::vector<TableName> generatedNames(std::mt19937& random, size_t size, int stems) {
    static const char* const kStems[] = {"Smith", "SMITH", "smith", "Name", "NAME", "Brown", "Braun", "nAmE",
                                         "Anderson-Larsson", "Anderson-Larssen", "Muller", "\x82mile"};
    std::vector<TableName> names;
    for (size_t i = 0; i < size; ++i) {
      std::string text = kStems[random() % static_cast<uint32_t>(stems)];
      if (random() % 4 == 0) text += std::to_string(random() % 3);
      names.push_back({text.substr(0, 16), static_cast<int32_t>(random() % 8) - 2});
    }
    return names;
  }

  // Old numbers in a shuffled order, so that the root is not simply the
  // first root-named entry in table order.
  void shuffleOldNumbers(std::mt19937& random) {
    std::vector<int32_t> numbers;
    for (int32_t k = 1; k <= state.nameCount; ++k) numbers.push_back(k);
    std::shuffle(numbers.begin(), numbers.end(), random);
    for (int32_t k = 1; k <= state.nameCount; ++k) {
      NameEntry e = entry(k);
      e.oldNumber = numbers[static_cast<size_t>(k - 1)];
      ASSERT_EQ(storeElement(state.tableHandle, k, &e), 0);
    }
  }

  // Replacements, deletions, withdrawn records, later records for the same
  // name and references past the table, as the change list may hold them.
  void writeRecords(std::mt19937& random, int count) {
    const auto n = static_cast<uint32_t>(state.nameCount);
    for (int k = 1; k <= count; ++k) {
      const auto oldRef = static_cast<uint16_t>(random() % 7 == 0 ? 0 : random() % (n + 2));
      const auto newRef = static_cast<uint16_t>(random() % 3 == 0 ? 0 : random() % (n + 2));
      writeChange(state, k, oldRef, newRef);
    }
    state.changeCount = count;
  }

  // Every entry's fate, status text and the root, found alone and from
  // the whole table, and the names depending on each.
  void expectAloneAsWhole(const std::string& label) {
    NameBrowser alone;
    beginNameFates(state, alone);
    ASSERT_FALSE(alone.fates.complete);
    NameBrowser whole;
    learnNameFates(state, whole);
    ASSERT_TRUE(whole.fates.complete);
    EXPECT_EQ(nameRootIndex(state, alone), nameRootIndex(state, whole)) << label;
    for (int32_t k = 1; k <= state.nameCount; ++k) {
      const NameFate a = nameFateOf(state, alone, k);
      const NameFate w = nameFateOf(state, whole, k);
      EXPECT_EQ(a.changedTo, w.changedTo) << label << " entry " << k;
      EXPECT_EQ(a.mergesInto, w.mergesInto) << label << " entry " << k;
      EXPECT_EQ(a.mergedHere, w.mergedHere) << label << " entry " << k;
      EXPECT_EQ(a.mergedUses, w.mergedUses) << label << " entry " << k;
      EXPECT_EQ(nameStatusText(state, alone, k), nameStatusText(state, whole, k)) << label << " entry " << k;
      const Dependents da = dependentsOf(state, alone, k);
      const Dependents dw = dependentsOf(state, whole, k);
      EXPECT_EQ(da.names, dw.names) << label << " entry " << k;
      EXPECT_EQ(da.uses, dw.uses) << label << " entry " << k;
    }
    ASSERT_FALSE(alone.fates.complete) << "asking learns nothing for the whole table";
  }
};

TEST_F(NameFatesTest, EachFateFoundAloneIsTheOneLearntForTheWholeTable) {
  struct Case {
    uint32_t seed;
    size_t size;
    int stems;
    int records;
  };
  const Case cases[] = {{1, 1, 12, 0},   {2, 2, 1, 0},     {3, 40, 3, 0},    {4, 40, 5, 6},
                        {5, 300, 12, 0}, {6, 300, 12, 25}, {7, 600, 2, 40},  {8, 600, 8, 3},
                        {9, 900, 12, 90}, {10, 120, 1, 10}, {11, 250, 4, 0}, {12, 250, 5, 250}};
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    makeTable(generatedNames(random, c.size, c.stems));
    shuffleOldNumbers(random);
    writeRecords(random, c.records);
    const std::string label = "seed " + std::to_string(c.seed);
    expectAloneAsWhole(label);
    // The table as an edit leaves it: some entries renamed to texts of
    // others (a new group, or one joined), then asked again.
    for (int r = 0; r < 5 && state.nameCount > 1; ++r) {
      const auto to = static_cast<int32_t>(random() % static_cast<uint32_t>(state.nameCount)) + 1;
      const auto from = static_cast<int32_t>(random() % static_cast<uint32_t>(state.nameCount)) + 1;
      NameEntry e = entry(to);
      std::copy_n(entry(from).name, kNameLength, e.name);
      ASSERT_EQ(storeElement(state.tableHandle, to, &e), 0);
    }
    expectAloneAsWhole(label + " after renames");
    releaseAllArrays();
  }
}

// The browser driven by the same keys, with and without a pause before
// them (the fates learnt in the idle time or each found alone), shows the
// same screen at every key wait, renames and deletions included.
TEST_F(NameFatesTest, StatusLinesAreTheSameWhetherTheFatesWereLearntMeanwhile) {
  std::vector<TableName> names;
  for (int i = 0; i < 30; ++i) names.push_back({i % 3 == 0 ? "Braun" : (i % 3 == 1 ? "BRAUN" : "Name"), i % 5});
  names.push_back({"Zeta", 4});
  names.push_back({"Braun", -2});
  const std::vector<int> keys = {kKeyDown,  kKeyDown,  kKeyRight, kKeyDown, kKeyEnter, 'B', 'r', 'a', 'u', 'n',
                                 kKeyEnter, kKeyDown,  kKeyDown,  kKeyUp,   kKeyCtrlF10, 'Y', kKeyDown, kKeyLeft,
                                 kKeyRight, kKeyDown};
  std::vector<std::vector<std::string>> seen;
  for (const bool pause : {false, true}) {
    SCOPED_TRACE(pause ? "after a pause" : "no pause");
    makeTable(names);
    ASSERT_EQ(state.changeList.isOpen(), true);
    state.changeCount = 0;
    HeadlessBackend& backend = console.backend();
    backend.recordScreens(true);
    const size_t before = backend.screensAtKeyWaits().size();
    if (pause) backend.pushPause(1);
    console.keys(keys);
    backend.pushKey(kKeyEsc);
    runNameBrowser(state);
    ASSERT_EQ(backend.pendingKeys(), 0u);
    if (pause) {
      EXPECT_EQ(backend.idleAnswers(), 1);
    }
    std::vector<std::string> rows;
    const auto& screens = backend.screensAtKeyWaits();
    for (size_t i = before; i < screens.size(); ++i) {
      for (int row = 1; row <= 25; ++row) rows.push_back(screens[i].rowText(row));
    }
    seen.push_back(rows);
    backend.recordScreens(false);
    releaseAllArrays();
  }
  ASSERT_EQ(seen[0].size(), seen[1].size());
  for (size_t i = 0; i < seen[0].size(); ++i) EXPECT_EQ(seen[0][i], seen[1][i]) << "key wait " << i / 25;
  // The first page's status line: the first Braun keeps its group.
  EXPECT_NE(seen[0][24].find("identical names below"), std::string::npos) << seen[0][24];
}

}  // namespace
}  // namespace kinlex
