// New numbers: the root, used and unused names, change records, and what the
// rewritten records then carry.
#include "database/name_clearing.h"
#include "database/new_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/rewrite.h"
#include "database_fixture.h"
#include "platform/exit_status.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

using testing::allRefs;
using testing::DatabaseFixture;
using testing::individualRecord;
using testing::refAt;
using testing::runUntilExit;
using testing::TableName;

TEST(IsRootName, AnyLetterCaseTrailingBlanksIgnored) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Name", true},   {"NAME", true},   {"name", true},     {"nAmE", true},   {"Name            ", true},
      {" Name", false}, {"Names", false}, {"Nam", false},     {"N ame", false}, {"", false},
      {"NAME.", false}, {"NAME\t", false}, {std::string("NAME\0", 5), false}, {"NAME           x", false},
      {"\xA4" "AME", false}};
  for (const auto& [text, root] : cases) {
    NameEntry e{};
    setEntryName(e, text);
    EXPECT_EQ(isRootName(e), root) << "\"" << text << "\"";
  }
}

class NewNumbersTest : public DatabaseFixture {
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

TEST_F(NewNumbersTest, NoEditsGiveTwoOnwardsInFileOrderAndTheRootOne) {
  makeTable({{"Adams", 3}, {"Baker", 1}, {"Name", 0}, {"Cole", 7}, {"Dunn", 2}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{2, 3, 1, 4, 5}));
  EXPECT_EQ(countAt(3), 1);  // raised so that the clearing keeps it
  clearUnusedNames(state);
  EXPECT_EQ(state.keptNameCount, 5);
  EXPECT_EQ(state.summary.replaced + state.summary.deleted + state.summary.droppedUnused, 0);
}

TEST_F(NewNumbersTest, UnusedNamesGetZeroAndAreDropped) {
  makeTable({{"Adams", 0}, {"Baker", 4}, {"Cole", 0}, {"NAME", 0}, {"Dunn", 1}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{0, 2, 0, 1, 3}));
  EXPECT_EQ(state.summary.droppedUnused, 2);
  clearUnusedNames(state);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Baker", "NAME", "Dunn"}));
}

TEST_F(NewNumbersTest, RootNameUsedByRecordsStillGetsOne) {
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

TEST_F(NewNumbersTest, OnlyTheFirstRootNamedEntryIsKeptAsRoot) {
  makeTable({{"Adams", 1}, {"NAME", 0}, {"Baker", 1}, {"Name", 3}, {"name", 0}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{2, 1, 3, 1, 1}));
  EXPECT_EQ(mapReference(state, 4), 1);  // references to the second one carry the root's 1
  EXPECT_EQ(state.summary.replaced, 2);
  clearUnusedNames(state);
  EXPECT_EQ(keptNames(), (std::vector<std::string>{"Adams", "NAME", "Baker"}));
  // The new numbers of the kept names are 1..kept without a gap or a twin.
  std::vector<int32_t> kept;
  for (int32_t k = 1; k <= state.keptNameCount; ++k) kept.push_back(newNumberAt(k));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(NewNumbersTest, ReorderingPutsEveryEntryBackAtItsOldNumber) {
  makeNumberedTable(200, 1);
  // Shuffle deterministically: entry k gets the entry of (k * 77) mod 200.
  std::vector<NameEntry> entries;
  for (int32_t k = 1; k <= 200; ++k) entries.push_back(entry(k));
  for (int32_t k = 1; k <= 200; ++k) storeElement(state.tableHandle, k, &entries[(k * 77) % 200]);
  ASSERT_NE(entry(1).oldNumber, 1);
  reorderNames(state);
  for (int32_t k = 1; k <= 200; ++k) ASSERT_EQ(entry(k).oldNumber, k);
}

TEST_F(NewNumbersTest, ReorderingFailureIsReportedOverThePhaseScreen) {
  makeNumberedTable(3, 1);
  state.nameCount = 0;  // range 1..0: the sort reports a bounds error
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { reorderNames(state); }), kExitStopped);
  const std::string screen = testing::screenDump();
  // Written from wherever the phase screen left the cursor, so the line may wrap.
  EXPECT_NE(screen.find("Arrary bounds"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Hit any key to continue."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Re-ordering the names"), std::string::npos);  // not cleared
}

TEST_F(NewNumbersTest, UsedNamesBeyondSixteenBitNumbersStopTheRun) {
  // 65,535 used names and no root: the last would need number 65,536.
  makeNumberedTable(kMaxNameNumber, 1);
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { assignNewNumbers(state); }), kExitStopped);
  EXPECT_NE(testing::screenDump().find("65,535"), std::string::npos);
}

class ChangeRecordTest : public DatabaseFixture {
 protected:
  // Table: 1 Adams, 2 Baker, 3 Cole, 4 Name (unused), 5 Dunn, 6 Evans; all
  // used, so without changes they number 2, 3, 4, 1, 5, 6.
  void SetUp() override {
    DatabaseFixture::SetUp();
    makeTable({{"Adams", 3}, {"Baker", 2}, {"Cole", 4}, {"Name", 0}, {"Dunn", 1}, {"Evans", 5}});
  }
  // A name marked in the browser: its count made negative.
  void mark(int32_t k) {
    NameEntry e = entry(k);
    e.useCount = -e.useCount;
    storeElement(state.tableHandle, k, &e);
  }
  std::vector<int32_t> newNumbers() const {
    std::vector<int32_t> result;
    for (int32_t k = 1; k <= state.nameCount; ++k) result.push_back(newNumberAt(k));
    return result;
  }
  std::vector<std::string> keptAfterClearing() {
    clearUnusedNames(state);
    std::vector<std::string> result;
    for (int32_t k = 1; k <= state.keptNameCount; ++k) result.push_back(trimmedNameAt(k));
    return result;
  }
};

TEST_F(ChangeRecordTest, ReplacedAndDeletedNamesGiveUpTheirNumbers) {
  mark(1);  // Adams replaced by Cole
  mark(5);  // Dunn deleted
  openChangeListWith({{1, 3}, {5, 0}});
  assignNewNumbers(state);
  // Used names in file order: Baker 2, Cole 3, Evans 4; the root 1.
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{3, 2, 3, 1, 0, 4}));
  EXPECT_FALSE(state.changeList.isOpen());
  EXPECT_EQ(state.summary.replaced, 1);
  EXPECT_EQ(state.summary.deleted, 1);
  EXPECT_EQ(state.summary.droppedUnused, 0);
  EXPECT_EQ(keptAfterClearing(), (std::vector<std::string>{"Baker", "Cole", "Name", "Evans"}));
}

TEST_F(ChangeRecordTest, WithdrawnRecordChangesNothing) {
  openChangeListWith({{0, 0}, {0, 0}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumbers(), (std::vector<int32_t>{2, 3, 4, 1, 5, 6}));
  EXPECT_EQ(state.summary.replaced + state.summary.deleted, 0);
}

TEST_F(ChangeRecordTest, ReplacementChainIsFollowedToItsEnd) {
  // Adams by Baker, then Baker by Evans: references to Adams carry Evans's number.
  mark(1);
  mark(2);
  openChangeListWith({{1, 2}, {2, 6}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumberAt(6), 4);  // Cole 2, Dunn 3, Evans 4
  EXPECT_EQ(newNumberAt(1), 4);
  EXPECT_EQ(newNumberAt(2), 4);
  EXPECT_EQ(keptAfterClearing(), (std::vector<std::string>{"Cole", "Name", "Dunn", "Evans"}));
}

TEST_F(ChangeRecordTest, ChainEndingInADeletionGivesZero) {
  mark(1);
  mark(2);
  openChangeListWith({{1, 2}, {2, 0}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumberAt(1), 0);
  EXPECT_EQ(newNumberAt(2), 0);
}

TEST_F(ChangeRecordTest, CycleOfReplacementsCountsAsDeletion) {
  mark(1);
  mark(2);
  openChangeListWith({{1, 2}, {2, 1}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumberAt(1), 0);
  EXPECT_EQ(newNumberAt(2), 0);
  EXPECT_EQ(newNumberAt(3), 2);  // the others are numbered as usual
  EXPECT_EQ(keptAfterClearing(), (std::vector<std::string>{"Cole", "Name", "Dunn", "Evans"}));
}

TEST_F(ChangeRecordTest, ReplacementByTheRootCarriesOne) {
  mark(3);
  openChangeListWith({{3, 4}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumberAt(3), 1);
}

TEST_F(ChangeRecordTest, RecordAgainstTheRootIsIgnored) {
  openChangeListWith({{4, 0}, {4, 2}});
  assignNewNumbers(state);
  EXPECT_EQ(newNumberAt(4), 1);
  EXPECT_EQ(keptAfterClearing().size(), 6u);
}

// The record of the run names each name the rebuild replaces, deletes or
// drops, with the count it had and, for a replacement, the name typed for it.
TEST_F(ChangeRecordTest, EditsRecordEachReplacedDeletedAndDroppedName) {
  struct Case {
    const char* label;
    std::vector<std::pair<uint16_t, uint16_t>> records;
    std::vector<int32_t> marked;
    std::vector<std::tuple<std::string, int32_t, std::string>> replaced;
    std::vector<std::pair<std::string, int32_t>> deleted;
  };
  const std::vector<Case> cases = {
      {"one of each", {{1, 3}, {5, 0}}, {1, 5}, {{"Adams", 3, "Cole"}}, {{"Dunn", 1}}},
      {"a chain names each step", {{1, 2}, {2, 6}}, {1, 2}, {{"Adams", 3, "Baker"}, {"Baker", 2, "Evans"}}, {}},
      {"a chain into a deletion", {{1, 2}, {2, 0}}, {1, 2}, {{"Adams", 3, "Baker"}}, {{"Baker", 2}}},
      {"withdrawn records name nothing", {{0, 0}}, {}, {}, {}},
      {"a record against the root is ignored", {{4, 0}}, {}, {}, {}},
      {"in file order, not record order", {{6, 0}, {1, 0}}, {1, 6}, {}, {{"Adams", 3}, {"Evans", 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    for (int32_t k : c.marked) mark(k);
    openChangeListWith(c.records);
    assignNewNumbers(state);
    std::vector<std::tuple<std::string, int32_t, std::string>> replaced;
    for (const NameEdit& edit : state.edits.replacements) replaced.emplace_back(edit.text, edit.count, edit.newText);
    std::vector<std::pair<std::string, int32_t>> deleted;
    for (const NameEdit& edit : state.edits.deletions) deleted.emplace_back(edit.text, edit.count);
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(static_cast<int32_t>(replaced.size()), state.summary.replaced);
    EXPECT_EQ(static_cast<int32_t>(deleted.size()), state.summary.deleted);
    EXPECT_TRUE(state.edits.droppedUnused.empty());
  }
}

TEST_F(NewNumbersTest, EditsRecordUnusedNamesAndTheRootsDuplicates) {
  makeTable({{"Zorn", 0}, {"Name", 2}, {"Adams", 1}, {"NAME", 4}, {"Quill", 0}, {"name", 0}});
  state.edits.replacements.push_back({"left from an earlier pass", 1, "x"});
  assignNewNumbers(state);
  EXPECT_EQ(state.edits.droppedUnused, (std::vector<std::string>{"Zorn", "Quill"}));
  ASSERT_EQ(state.edits.replacements.size(), 2u);
  EXPECT_EQ(state.edits.replacements[0].text, "NAME");
  EXPECT_EQ(state.edits.replacements[0].count, 4);
  EXPECT_EQ(state.edits.replacements[0].newText, "Name");
  EXPECT_EQ(state.edits.replacements[1].text, "name");
  EXPECT_EQ(state.edits.replacements[1].count, 0);
  EXPECT_EQ(state.summary.droppedUnused, 2);
  EXPECT_EQ(state.summary.replaced, 2);
}

TEST_F(ChangeRecordTest, RewrittenIndividualCarriesTheFinalNumbers) {
  // Adams by Baker by Evans; Dunn deleted; references to the unused root
  // carry 1; 0 stays 0; 7 is beyond the table.
  mark(1);
  mark(2);
  mark(5);
  openChangeListWith({{1, 2}, {5, 0}, {2, 6}});
  assignNewNumbers(state);
  std::array<uint16_t, 24> refs = allRefs(0);
  const uint16_t old[] = {1, 2, 3, 4, 5, 6, 7, 0};
  for (size_t i = 0; i < std::size(old); ++i) refs[i * 3] = old[i];
  writeIndividuals(1, {individualRecord(refs)});
  state.individualCount = 1;
  rewriteIndividuals(state);
  const std::string record = dir.read(kNewIndividualFile).substr(kIndividualRecordLength);
  const uint16_t expected[] = {3, 3, 2, 1, 0, 3, 0, 0};  // Cole 2, Evans 3
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(refAt(record, individualRefOffsets[i * 3]), expected[i]) << "old reference " << old[i];
  }
}

}  // namespace
}  // namespace kinlex
