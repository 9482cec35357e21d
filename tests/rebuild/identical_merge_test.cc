// Identical names merged at the rebuild: from a name table as the browser
// leaves it to the bytes of the rebuilt NAME2.DAT and INDIV2.DAT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/renumbering.h"
#include "dbtools/integrity_check.h"
#include "editing/change_list.h"
#include "layout/formats.h"
#include "rebuild/replacement.h"
#include "rebuild/tree_links.h"
#include "support/record_bytes.h"
#include "support/run_fixture.h"

namespace kinlex {
namespace {

using testing::databaseFile;
using testing::individualRecord;
using testing::nameRecord;
using testing::RunFixture;

// Its place in the browser list, counted from 1, is the index that changes refer to, while
// oldNumber is its record in the old name file. The two orders differ on purpose in many cases.
struct BrowserEntry {
  std::string text;
  int32_t uses;  // as counted; a changed entry is marked by the test
  int32_t oldNumber;
};

// For example, {3, 2} replaces the third browser entry by the second, and {1, 0} deletes the
// first, whatever their old numbers are.
struct Change {
  int32_t from;  // browser indices
  int32_t to;    // 0: deletion
};

// In numberOf a 0 stands for a reference that is cleared. Elements for names without uses are not
// compared with anything, since no individual carries such a number.
struct MergeCase {
  const char* label;
  std::vector<BrowserEntry> browser;  // in the browser's order
  std::vector<Change> changes;
  std::vector<std::string> newNames;  // the texts of new numbers 1, 2, ...
  std::vector<int> numberOf;          // by old number 1..n: what its references carry
  RunSummary summary;                 // replaced, deleted, droppedUnused, merged
};

class IdenticalMergeTest : public RunFixture {
 protected:
  // Writes the old files (one individual per use, naming the old number in
  // its first reference), builds the table and the change list as the
  // browsers leave them, and runs the rebuild.
  void rebuild(const MergeCase& c) {
    const auto n = static_cast<int32_t>(c.browser.size());
    std::vector<std::string> oldTexts(static_cast<size_t>(n));
    // Turns browser order into file order. The old numbers of a case must be 1 to n, each used
    // once: a gap would leave an empty name, and a larger number would write past the end of the
    // vector.
    for (const BrowserEntry& e : c.browser) oldTexts[static_cast<size_t>(e.oldNumber - 1)] = e.text;
    std::vector<std::string> nameRecords;
    for (const std::string& text : oldTexts) nameRecords.push_back(nameRecord(text));
    std::vector<std::string> people;
    // Going by old number fixes the order of the individuals, and oldRefs records it. The first
    // case has uses 1, 2, 0, 1, 3 by old number, so oldRefs becomes 1, 2, 2, 4, 5, 5, 5.
    for (int32_t number = 1; number <= n; ++number) {
      for (const BrowserEntry& e : c.browser) {
        if (e.oldNumber != number) continue;
        for (int32_t use = 0; use < e.uses; ++use) {
          std::array<uint16_t, 24> refs{};
          refs[0] = static_cast<uint16_t>(number);
          people.push_back(individualRecord(refs, ' ', static_cast<int>(people.size())));
          oldRefs.push_back(number);
        }
      }
    }
    dir.write(kNameFile, databaseFile(n, kNameRecordLength, nameRecords));
    dir.write(kIndividualFile, databaseFile(static_cast<int32_t>(people.size()), kIndividualRecordLength, people));
    dir.write(kMarriageFile, databaseFile(0, kMarriageRecordLength, {}));

    std::vector<testing::TableName> table;
    for (const BrowserEntry& e : c.browser) table.push_back({e.text, e.uses});
    makeTable(table, 0);
    // The table is made from texts and counts, so the link from each browser entry to its old
    // record has to be stored afterwards.
    for (int32_t k = 1; k <= n; ++k) {
      NameEntry e = entry(k);
      e.oldNumber = c.browser[static_cast<size_t>(k - 1)].oldNumber;
      storeElement(state.tableHandle, k, &e);
    }
    state.individualCount = static_cast<int32_t>(people.size());
    state.marriageCount = 0;

    // What the name browser does on a replacement or deletion.
    openChangeList(state);
    for (const Change& change : c.changes) {
      // Raised before the write because changes are numbered from 1 and the new count is the
      // number of this one.
      ++state.changeCount;
      writeChange(state, state.changeCount, static_cast<uint16_t>(change.from), static_cast<uint16_t>(change.to));
      NameEntry from = entry(change.from);
      // A negative count marks the entry as changed. Taking the absolute value first keeps the
      // mark if the entry is already negative, where a plain negation would remove it.
      from.useCount = -std::abs(from.useCount);
      storeElement(state.tableHandle, change.from, &from);
      // A target without uses is about to receive some, so it is given a count of 1. A target that
      // is itself changed has a negative count and keeps its mark.
      if (change.to > 0 && countAt(change.to) == 0) {
        NameEntry to = entry(change.to);
        to.useCount = 1;
        storeElement(state.tableHandle, change.to, &to);
      }
    }
    if (state.changeCount > 0) convertChangeList(state);  // the change browser's Esc

    // These steps run in this order: the references are renumbered first, then the tree links are
    // built, and the name file is written and the files are replaced last. The readers below
    // therefore see the rebuilt files under their usual names.
    renumberAndRewrite(state);
    ASSERT_EQ(buildTreeLinks(state), 0);
    writeNameFileAndReplace(state);
  }

  std::vector<std::string> rebuiltNames() const {
    const std::string bytes = dir.read(kNameFile);
    std::vector<std::string> texts;
    // Starts one record in, because record 0 holds no name, so element 0 of the result is new
    // number 1. The condition leaves out an incomplete record at the end.
    for (size_t at = kNameRecordLength; at + kNameRecordLength <= bytes.size(); at += kNameRecordLength)
      texts.push_back(nameRecordText(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    return texts;
  }

  std::vector<int> rebuiltFirstRefs() const {
    const std::string bytes = dir.read(kIndividualFile);
    std::vector<int> refs;
    // Skips record 0 in the same way, so the result lines up with oldRefs, individual by
    // individual.
    for (size_t at = kIndividualRecordLength; at + kIndividualRecordLength <= bytes.size(); at += kIndividualRecordLength)
      refs.push_back(readRef(reinterpret_cast<const uint8_t*>(bytes.data()) + at, 0));
    return refs;
  }

  std::vector<int32_t> oldRefs;  // the first reference of each individual, in file order
};

RunSummary counts(int32_t replaced, int32_t deleted, int32_t dropped, int32_t merged) {
  RunSummary s;
  s.replaced = replaced;
  s.deleted = deleted;
  s.droppedUnused = dropped;
  s.merged = merged;
  return s;
}

// New number 1 goes to the root and the names that are kept follow in old file order. In the first
// case the Braun with old number 5 is kept, as it comes first in the browser, and old number 2
// merges into it. Adams (1), Cole (4) and Braun (5) become 2, 3 and 4, so references to 2 and to 5
// both become 4. Changes take effect before merging: a deleted or replaced member leaves its
// group, and a group left with one member counts no merge. A merged group without uses counts as
// merged and also as dropped.
const std::vector<MergeCase> kCases = {
    {"a group of two: the first in the browser's order is kept, though later in the file",
     {{"Adams", 1, 1}, {"Braun", 3, 5}, {"Braun", 2, 2}, {"Cole", 1, 4}, {"Name", 0, 3}},
     {},
     {"Name", "Adams", "Cole", "Braun"},
     {2, 4, 1, 3, 4},
     counts(0, 0, 0, 1)},
    {"a group of three",
     {{"Braun", 1, 6}, {"Braun", 2, 2}, {"Braun", 3, 4}, {"Cole", 1, 1}, {"Name", 0, 5}, {"Zorn", 2, 3}},
     {},
     {"Name", "Cole", "Zorn", "Braun"},
     {2, 4, 3, 4, 1, 4},
     counts(0, 0, 0, 2)},
    {"a group whose first member is deleted: the next one is kept",
     {{"Braun", 2, 1}, {"Braun", 3, 4}, {"Braun", 1, 2}, {"Name", 0, 3}},
     {{1, 0}},
     {"Name", "Braun"},
     {0, 2, 1, 2},
     counts(0, 1, 0, 1)},
    {"a group whose first member is replaced by another name",
     {{"Braun", 2, 2}, {"Braun", 3, 1}, {"Cole", 1, 3}, {"Name", 0, 4}},
     {{1, 3}},
     {"Name", "Braun", "Cole"},
     {2, 3, 3, 1},
     counts(1, 0, 0, 0)},
    {"a zero-count first member is kept with the uses of the others",
     {{"Braun", 0, 4}, {"Braun", 3, 1}, {"Name", 0, 2}, {"Zorn", 1, 3}},
     {},
     {"Name", "Zorn", "Braun"},
     {3, 1, 2, 3},
     counts(0, 0, 0, 1)},
    {"a group that nothing uses is dropped",
     {{"Adams", 1, 4}, {"Name", 0, 1}, {"Zwick", 0, 3}, {"Zwick", 0, 2}},
     {},
     {"Name", "Adams"},
     {1, 0, 0, 2},
     counts(0, 0, 1, 1)},
    {"a group whose merging member is a replacement target",
     {{"Edwards", 6, 4}, {"Edwards", 2, 2}, {"Edwarrds", 91, 1}, {"Name", 0, 3}},
     {{3, 2}},
     {"Name", "Edwards"},
     {2, 2, 1, 2},
     counts(1, 0, 0, 1)},
    {"a group whose kept member is a replacement target",
     {{"Edwards", 6, 4}, {"Edwards", 2, 2}, {"Edwarrds", 91, 1}, {"Name", 0, 3}},
     {{3, 1}},
     {"Name", "Edwards"},
     {2, 2, 1, 2},
     counts(1, 0, 0, 1)},
    {"a deleted replacement target takes the uses of the names replaced by it",
     {{"Edwards", 6, 4}, {"Edwards", 2, 2}, {"Edwarrds", 91, 1}, {"Name", 0, 3}},
     {{3, 1}, {1, 0}},
     {"Name", "Edwards"},
     {0, 2, 1, 0},
     counts(1, 1, 0, 0)},
    {"only byte-identical texts merge: a trailing blank is padding, letter case and accents are not",
     {{"Braun", 1, 1}, {"BRAUN", 2, 2}, {"Braun ", 3, 3}, {"Br\x83un", 1, 4}, {"Name", 0, 5}},
     {},
     {"Name", "Braun", "BRAUN", "Br\x83un"},
     {2, 3, 2, 4, 1},
     counts(0, 0, 0, 1)},
    {"a group of three whose first member is deleted: the other two merge",
     {{"Braun", 2, 3}, {"Braun", 3, 1}, {"Braun", 1, 2}, {"Name", 0, 4}},
     {{1, 0}},
     {"Name", "Braun"},
     {2, 2, 0, 1},
     counts(0, 1, 0, 1)},
    {"a member in the middle of a group replaced by another name: the others still merge",
     {{"Braun", 2, 1}, {"Braun", 3, 2}, {"Braun", 1, 3}, {"Cole", 1, 4}, {"Name", 0, 5}},
     {{2, 4}},
     {"Name", "Braun", "Cole"},
     {2, 3, 2, 3, 1},
     counts(1, 0, 0, 1)},
    {"two groups, and a replacement whose target merges into the first of its group",
     {{"Adams", 1, 5}, {"Adams", 2, 2}, {"Braun", 1, 1}, {"Braun", 4, 4}, {"Cole", 3, 3}, {"Name", 0, 6}},
     {{5, 4}},
     {"Name", "Braun", "Adams"},
     {2, 3, 2, 2, 3, 1},
     counts(1, 0, 0, 2)},
    {"a chain of replacements that ends on a merging member reaches the kept one",
     {{"Braun", 2, 1}, {"Braun", 1, 2}, {"Brawn", 1, 3}, {"Brown", 5, 4}, {"Name", 0, 5}},
     {{4, 3}, {3, 2}},
     {"Name", "Braun"},
     {2, 2, 2, 2, 1},
     counts(2, 0, 0, 1)},
    {"a zero-count first member of a group of three takes the uses of both others",
     {{"Braun", 0, 3}, {"Braun", 2, 1}, {"Braun", 4, 4}, {"Name", 0, 2}},
     {},
     {"Name", "Braun"},
     {2, 1, 2, 2},
     counts(0, 0, 0, 2)},
    {"the root keeps its own rule: the first root-named entry in the file is the root",
     {{"Adams", 1, 2}, {"Name", 0, 4}, {"NAME", 2, 1}, {"Name", 1, 3}},
     {},
     {"NAME", "Adams"},
     {1, 2, 1, 1},
     counts(2, 0, 0, 0)},
};

TEST_F(IdenticalMergeTest, RebuiltFilesFollowTheRule) {
  for (const MergeCase& c : kCases) {
    SCOPED_TRACE(c.label);
    // The framework has already called SetUp once and will call TearDown after the last case.
    // Tearing down first keeps the calls paired and gives each case a fresh directory and table.
    TearDown();
    SetUp();
    // A member of the test object, which lives through all the cases, so references of the case
    // before would otherwise stay in front of the new ones.
    oldRefs.clear();
    state.summary = RunSummary{};
    rebuild(c);
    EXPECT_EQ(rebuiltNames(), c.newNames);
    std::vector<int> expectedRefs;
    // Old numbers count from 1 and the vector from 0. In the first case the expected references
    // are 2, 4, 4, 3, 4, 4, 4.
    for (int32_t old : oldRefs) expectedRefs.push_back(c.numberOf[static_cast<size_t>(old - 1)]);
    EXPECT_EQ(rebuiltFirstRefs(), expectedRefs);
    EXPECT_EQ(state.summary.replaced, c.summary.replaced);
    EXPECT_EQ(state.summary.deleted, c.summary.deleted);
    EXPECT_EQ(state.summary.droppedUnused, c.summary.droppedUnused);
    EXPECT_EQ(state.summary.merged, c.summary.merged);
    // The comparisons above cover the names and each individual's first reference. The database
    // check looks at the rebuilt files as a whole, and each finding is reported as a failure with
    // its file and record.
    dbtools::CheckReport report;
    EXPECT_EQ(dbtools::checkDatabase(dir.path(), report), 0);
    for (const auto& finding : report.findings) ADD_FAILURE() << finding.file << " " << finding.record << ": " << finding.text;
  }
}

}  // namespace
}  // namespace kinlex
