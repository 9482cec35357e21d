// Clearing the names no longer required and the last alphabetizing.
#include "database/name_clearing.h"
#include "database/new_numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

using testing::DatabaseFixture;
using testing::TableName;

class ClearingTest : public DatabaseFixture {
 protected:
  std::vector<std::string> keptNames() const {
    std::vector<std::string> result;
    for (int32_t k = 1; k <= state.keptNameCount; ++k) result.push_back(trimmedNameAt(k));
    return result;
  }
};

TEST_F(ClearingTest, DropsAnUnusedLastEntry) {
  makeTable({{"Adams", 1}, {"Name", 1}, {"Baker", 2}, {"Zorn", 0}});
  assignNewNumbers(state);
  clearUnusedNames(state);
  EXPECT_EQ(state.keptNameCount, 3);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Adams", "Name", "Baker"}));
}

TEST_F(ClearingTest, KeepsEverythingWhenAllAreUsed) {
  makeTable({{"Adams", 1}, {"Baker", 2}, {"Name", 1}});
  assignNewNumbers(state);
  clearUnusedNames(state);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Adams", "Baker", "Name"}));
  EXPECT_EQ(newNumberAt(1), 2);
  EXPECT_EQ(newNumberAt(3), 1);
}

TEST_F(ClearingTest, AllUnusedButTheRootLeavesTheRootAlone) {
  makeTable({{"Adams", 0}, {"Baker", 0}, {"Name", 0}, {"Cole", 0}});
  assignNewNumbers(state);
  clearUnusedNames(state);
  EXPECT_EQ(state.keptNameCount, 1);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Name"}));
  EXPECT_EQ(newNumberAt(1), 1);
}

// Restyled: a kept name whose text is no longer the one NAME2.DAT held, by
// any means (the rules, the dictionary, a new spelling typed); names that
// go do not count.
TEST_F(ClearingTest, CountsTheKeptNamesWhoseTextChanged) {
  struct Case {
    const char* label;
    std::vector<std::string> loaded;  // name k as the file held it
    int32_t restyled;
  };
  const std::vector<Case> cases = {
      {"nothing changed", {"Adams", "Name", "smith", "Zorn"}, 0},
      {"letter case", {"ADAMS", "Name", "smith", "Zorn"}, 1},
      {"a trailing blank is no change", {"Adams", "Name ", "smith", "Zorn"}, 0},
      {"every kept one", {"adams", "NAME", "Smith", "zorn"}, 3},
      {"an unused one changed only", {"Adams", "Name", "smith", "ZORN"}, 0},
      {"no loaded texts kept", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    releaseAllArrays();
    makeTable({{"Adams", 1}, {"Name", 1}, {"smith", 2}, {"Zorn", 0}});
    state.edits.loadedNameFingerprints.assign(c.loaded.empty() ? 0 : 1, 0);
    for (const std::string& text : c.loaded) {
      NameEntry e{};
      setEntryName(e, text);
      state.edits.loadedNameFingerprints.push_back(nameTextFingerprint(e.name));
    }
    assignNewNumbers(state);
    clearUnusedNames(state);
    EXPECT_EQ(state.summary.restyled, c.restyled);
  }
}

TEST_F(ClearingTest, LargeInterleavedTableKeepsTheUsedInOrder) {
  // Every third name unused: the same entries in the same order as removing
  // them one at a time would leave.
  const int32_t n = 30000;
  makeNumberedTable(n);
  for (int32_t k = 1; k <= n; ++k) {
    NameEntry e = entry(k);
    e.useCount = k % 3 == 0 ? 0 : k;
    storeElement(state.tableHandle, k, &e);
  }
  clearUnusedNames(state);
  ASSERT_EQ(state.keptNameCount, n - n / 3);
  int32_t expectedOld = 0;
  for (int32_t k = 1; k <= state.keptNameCount; ++k) {
    do ++expectedOld;
    while (expectedOld % 3 == 0);
    ASSERT_EQ(entry(k).oldNumber, expectedOld) << k;
  }
}

class KeptOrderTest : public ClearingTest {
 protected:
  std::vector<std::string> alphabetized(const std::vector<std::string>& names) {
    std::vector<TableName> table;
    for (const std::string& name : names) table.push_back({name, 1});
    makeTable(table);
    state.keptNameCount = state.nameCount;
    alphabetizeKeptNames(state);
    return keptNames();
  }
};

TEST_F(KeptOrderTest, PlainByteOrderOfTheUpperCaseText) {
  // SMITH before SMITHSON (blank before S), O'BRIEN before OBRIEN
  // (apostrophe before B), and the underscore after every letter.
  EXPECT_EQ(alphabetized({"Smithson", "smith", "Obrien", "O'Brien", "_under", "zed", "Abel"}),
            (std::vector<std::string>{"Abel", "O'Brien", "Obrien", "smith", "Smithson", "zed", "_under"}));
}

TEST_F(KeptOrderTest, UpperNameIsTheNameWithOnlyLettersUpperCased) {
  alphabetized({"mc donald-\x84x"});
  const NameEntry e = entry(1);
  EXPECT_EQ(std::string(e.upperName, kNameLength), "MC DONALD-\x84X    ");
}

// Every byte value at every place of the text: a-z become A-Z, every other
// byte (the PC character set's letters above 127 too) stays as it is.
TEST_F(KeptOrderTest, EveryByteValueAtEveryPlaceIsUpperCasedByTheLetterRuleAlone) {
  std::vector<TableName> names;
  for (int v = 0; v < 256; ++v) {
    std::string text(kNameLength, ' ');
    for (int i = 0; i < kNameLength; ++i) text[static_cast<size_t>(i)] = static_cast<char>((v + 7 * i) % 256);
    names.push_back({text, 1});
  }
  makeTable(names);
  state.keptNameCount = state.nameCount;
  alphabetizeKeptNames(state);
  for (int32_t k = 1; k <= state.keptNameCount; ++k) {
    const NameEntry e = entry(k);
    for (int i = 0; i < kNameLength; ++i) {
      const auto c = static_cast<unsigned char>(e.name[i]);
      const auto expected = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      ASSERT_EQ(e.upperName[i], expected) << "byte " << static_cast<int>(c) << " at " << i;
    }
  }
}

TEST_F(KeptOrderTest, OnlyTheKeptRangeIsSorted) {
  makeTable({{"Zorn", 1}, {"Adams", 1}, {"Baker", 1}});
  state.keptNameCount = 2;
  alphabetizeKeptNames(state);
  EXPECT_EQ(trimmedNameAt(1), "Adams");
  EXPECT_EQ(trimmedNameAt(2), "Zorn");
  EXPECT_EQ(trimmedNameAt(3), "Baker");
}

}  // namespace
}  // namespace kinlex
