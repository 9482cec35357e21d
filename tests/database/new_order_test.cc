/*
 * Checks how a name table is numbered anew, cleared of unused entries, put back in old-number
 * order and alphabetized. Each table test builds its entries through the fixture, runs one or more
 * phases on the shared `state` and reads the result back by 1-based position. Numbering has to
 * come before clearing where the root is unused, because numbering raises the root's count and
 * clearing goes by the count. Clearing then closes the gaps and sets `state.keptNameCount`, which
 * bounds the alphabetizing.
 */
#include "database/new_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/rewrite.h"
#include "database_fixture.h"
#include "table/virtual_array.h"

namespace kinlex {
namespace {

using testing::DatabaseFixture;
using testing::runUntilExit;
using testing::screenRow;
using testing::TableName;

// Case and trailing blanks do not matter, but a leading blank, an inner blank, a missing or extra
// letter, a full stop or an empty name makes the entry an ordinary one.
TEST(IsRootName, AnyLetterCaseTrailingBlanksIgnored) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Name", true},   {"NAME", true},   {"name", true},     {"nAmE", true},   {"Name            ", true},
      {" Name", false}, {"Names", false}, {"Nam", false},     {"N ame", false}, {"", false},
      {"NAME.", false}};
  for (const auto& [text, root] : cases) {
    NameEntry e{};
    setEntryName(e, text);
    EXPECT_EQ(isRootName(e), root) << "\"" << text << "\"";
  }
}

// Both helpers walk positions from 1, but to different ends: `newNumbers` covers the table as
// numbered, up to `nameCount`, while `keptNames` covers what clearing left, up to `keptNameCount`,
// and so needs that count to be set first.
class NewOrderTest : public DatabaseFixture {
 protected:
  std::vector<int32_t> newNumbers() const {
    std::vector<int32_t> result;
    for (int32_t k = 1; k <= state.nameCount; ++k) result.push_back(newNumberAt(k));
    return result;
  }
  std::vector<std::string> keptNames() const {
    std::vector<std::string> result;
    for (int32_t k = 1; k <= state.keptNameCount; ++k) result.push_back(trimmedNameAt(k));
    return result;
  }
};

TEST_F(NewOrderTest, NoEditsGiveTwoOnwardsInFileOrderAndTheRootOne) {
  makeTable({{"Adams", 3}, {"Baker", 1}, {"Name", 0}, {"Cole", 7}, {"Dunn", 2}});
  // Ordinary names count up from 2 and the root takes 1 without using up a turn: Adams 2, Baker 3,
  // Name 1, then Cole goes on with 4 and Dunn with 5.
  assignNewNumbers(state);
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{2, 3, 1, 4, 5}));
  EXPECT_EQ(countAt(3), 1);  // raised so that the clearing keeps it
  clearUnusedNames(state);
  EXPECT_EQ(state.keptNameCount, 5);
  EXPECT_EQ(state.summary.replaced + state.summary.deleted + state.summary.droppedUnused, 0);
}

TEST_F(NewOrderTest, UnusedNamesGetZeroAndAreDropped) {
  makeTable({{"Adams", 0}, {"Baker", 4}, {"Cole", 0}, {"NAME", 0}, {"Dunn", 1}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{0, 2, 0, 1, 3}));
  // Adams and Cole are the two dropped. The root also came in with a count of 0 but is not counted
  // among them.
  EXPECT_EQ(state.summary.droppedUnused, 2);
  clearUnusedNames(state);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Baker", "NAME", "Dunn"}));
}

TEST_F(NewOrderTest, RootNameUsedByRecordsStillGetsOne) {
  // Records name the root: it must still be number 1, or no name of the new
  // file would carry 1.
  makeTable({{"Adams", 2}, {"name", 5}, {"Baker", 1}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{2, 1, 3}));
  EXPECT_EQ(countAt(2), 5);
  EXPECT_EQ(mapReference(state, 2), 1);  // its references carry 1
  clearUnusedNames(state);
  EXPECT_EQ(state.keptNameCount, 3);
}

TEST_F(NewOrderTest, OnlyTheFirstRootNamedEntryIsKeptAsRoot) {
  makeTable({{"Adams", 1}, {"NAME", 0}, {"Baker", 1}, {"Name", 3}, {"name", 0}});
  assignNewNumbers(state);
  // The fourth and fifth entries are root names again, so they share the number 1 of the second
  // entry and count as replaced, whether used (3) or not (0). Baker still gets 3, as duplicates
  // take no number of their own.
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{2, 1, 3, 1, 1}));
  EXPECT_EQ(mapReference(state, 4), 1);  // references to the second one carry the root's 1
  EXPECT_EQ(state.summary.replaced, 2);
  clearUnusedNames(state);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Adams", "NAME", "Baker"}));
  // The new numbers of the kept names are 1..kept without a gap or a twin.
  std::vector<int32_t> kept;
  // Positions have changed by now: Baker stays third and the two duplicates are gone. The numbers
  // are read from the moved entries, which shows that a new number travels with its entry.
  for (int32_t k = 1; k <= state.keptNameCount; ++k) kept.push_back(newNumberAt(k));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<int32_t>{1, 2, 3}));
}

// The last entry has nothing behind it to move into its place, so only the kept count can drop it:
// four entries become three.
TEST_F(NewOrderTest, ClearingDropsAnUnusedLastEntry) {
  makeTable({{"Adams", 1}, {"Name", 1}, {"Baker", 2}, {"Zorn", 0}});
  assignNewNumbers(state);
  clearUnusedNames(state);
  EXPECT_EQ(state.keptNameCount, 3);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Adams", "Name", "Baker"}));
}

TEST_F(NewOrderTest, ClearingKeepsEverythingWhenAllAreUsed) {
  makeTable({{"Adams", 1}, {"Baker", 2}, {"Name", 1}});
  assignNewNumbers(state);
  clearUnusedNames(state);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Adams", "Baker", "Name"}));
  EXPECT_EQ(newNumberAt(1), 2);
  EXPECT_EQ(newNumberAt(3), 1);
}

// The root moves from position 3 to position 1 and still carries the number 1.
TEST_F(NewOrderTest, ClearingAllUnusedButTheRootLeavesTheRootAlone) {
  makeTable({{"Adams", 0}, {"Baker", 0}, {"Name", 0}, {"Cole", 0}});
  assignNewNumbers(state);
  clearUnusedNames(state);
  EXPECT_EQ(state.keptNameCount, 1);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Name"}));
  EXPECT_EQ(newNumberAt(1), 1);
}

TEST_F(NewOrderTest, ClearingALargeInterleavedTableKeepsTheUsedInOrder) {
  // Every third name unused: the same entries in the same order as removing
  // them one at a time would leave.
  const int32_t n = 30000;
  makeNumberedTable(n);
  for (int32_t k = 1; k <= n; ++k) {
    NameEntry e = entry(k);
    // Multiples of 3 get a count of 0, the others their own position, which is not zero. Clearing
    // goes by this count alone here, as no new numbers have been assigned.
    e.useCount = k % 3 == 0 ? 0 : k;
    storeElement(state.tableHandle, k, &e);
  }
  clearUnusedNames(state);
  ASSERT_EQ(state.keptNameCount, n - n / 3);
  int32_t expectedOld = 0;
  for (int32_t k = 1; k <= state.keptNameCount; ++k) {
    // Steps to the next old number that is not a multiple of 3, so positions 1, 2, 3, 4 expect 1,
    // 2, 4, 5. Of 30,000 entries, 20,000 remain.
    do ++expectedOld;
    while (expectedOld % 3 == 0);
    ASSERT_EQ(entry(k).oldNumber, expectedOld) << k;
  }
}

TEST_F(NewOrderTest, ReorderingPutsEveryEntryBackAtItsOldNumber) {
  makeNumberedTable(200, 1);
  // Shuffle deterministically: entry k gets the entry of (k * 77) mod 200.
  std::vector<NameEntry> entries;
  for (int32_t k = 1; k <= 200; ++k) entries.push_back(entry(k));
  // The vector counts from 0 and the table from 1, so position 1 receives `entries[77]`, whose old
  // number is 78. As 77 and 200 share no factor, each entry is used exactly once and the sort has
  // a full permutation to undo.
  for (int32_t k = 1; k <= 200; ++k) storeElement(state.tableHandle, k, &entries[(k * 77) % 200]);
  ASSERT_NE(entry(1).oldNumber, 1);
  reorderNames(state);
  for (int32_t k = 1; k <= 200; ++k) ASSERT_EQ(entry(k).oldNumber, k);
}

TEST_F(NewOrderTest, ReorderingFailureIsReportedOverThePhaseScreen) {
  makeNumberedTable(3, 1);
  state.nameCount = 0;  // range 1..0: the sort reports a bounds error
  // The key is queued beforehand because the error message waits for one before the run ends.
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { reorderNames(state); }), 0);
  const std::string screen = testing::screenDump();
  EXPECT_NE(screen.find("Arrary bounds error."), std::string::npos);
  EXPECT_NE(screen.find("Re-ordering the names"), std::string::npos);  // not cleared
}

TEST_F(NewOrderTest, UsedNamesBeyondSixteenBitNumbersStopTheRun) {
  // 65,535 used names and no root: the last would need number 65,536.
  makeNumberedTable(kMaxNameNumber, 1);
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { assignNewNumbers(state); }), 0);
  EXPECT_NE(testing::screenDump().find("65,535"), std::string::npos);
}

// Deriving from NewOrderTest brings in its helpers, not its tests: those stay registered under the
// base fixture and do not run a second time.
class KeptOrderTest : public NewOrderTest {
 protected:
  std::vector<std::string> alphabetized(const std::vector<std::string>& names) {
    std::vector<TableName> table;
    for (const std::string& name : names) table.push_back({name, 1});
    makeTable(table);
    // Clearing is not run here, so the kept count is set by hand to take in the whole table.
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
  // The blank, the hyphen and the byte 0x84 stay as they are, while the letter behind that byte is
  // still raised. The field is read with its length because it is filled up with blanks.
  EXPECT_EQ(std::string(e.upperName, kNameLength), "MC DONALD-\x84X     ");
}

TEST_F(KeptOrderTest, OnlyTheKeptRangeIsSorted) {
  makeTable({{"Zorn", 1}, {"Adams", 1}, {"Baker", 1}});
  // Baker belongs between the other two, so it would move to position 2 if the sort ran over
  // `nameCount` instead of the kept count.
  state.keptNameCount = 2;
  alphabetizeKeptNames(state);
  EXPECT_EQ(trimmedNameAt(1), "Adams");
  EXPECT_EQ(trimmedNameAt(2), "Zorn");
  EXPECT_EQ(trimmedNameAt(3), "Baker");
}

}  // namespace
}  // namespace kinlex
