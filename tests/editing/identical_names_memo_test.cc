// The answer of the identical-name search kept for a later search: taken as
// it is while the table, the name count and the change records stay as
// they were, searched anew after any change of them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editing/change_list.h"
#include "editing/identical_names.h"
#include "editing_fixture.h"
#include "store/array_slots.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::TableName;

bool sameMerges(const std::vector<NameMerge>& a, const std::vector<NameMerge>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].merged != b[i].merged || a[i].kept != b[i].kept) return false;
  return true;
}

class IdenticalNamesMemoTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    openChangeList(state);
  }

  // Three groups of identical texts among others, and two change records.
  void makeStartingTable() {
    makeTable({{"Smith", 3},
               {"Brown", 1},
               {"Smith", 2},
               {"Jones", 4},
               {"Brown", 0},
               {"Smith", 1},
               {"Jones", 2},
               {"Name", 1},
               {"Name", 2},
               {"Young", 5}});
    writeChange(state, 1, 4, 10);
    writeChange(state, 2, 2, 0);
    state.changeCount = 2;
  }

  // The answer of a search that holds nothing from before.
  std::vector<NameMerge> searchedAnew() {
    const IdenticalNamesMemo kept = state.identicalNamesMemo;
    state.identicalNamesMemo = IdenticalNamesMemo{};
    std::vector<NameMerge> merges = findIdenticalMerges(state);
    state.identicalNamesMemo = kept;
    return merges;
  }

  // A search, then the answer held changed to one no search can give, so
  // that taking it shows.
  std::vector<NameMerge> searchAndMarkTheAnswerHeld() {
    std::vector<NameMerge> merges = findIdenticalMerges(state);
    EXPECT_TRUE(state.identicalNamesMemo.held);
    state.identicalNamesMemo.merges.push_back({-7, -7});
    merges.push_back({-7, -7});
    return merges;
  }
};

TEST_F(IdenticalNamesMemoTest, AnUnchangedSearchTakesTheAnswerHeld) {
  makeStartingTable();
  const std::vector<NameMerge> first = searchedAnew();
  ASSERT_FALSE(first.empty());
  const std::vector<NameMerge> held = searchAndMarkTheAnswerHeld();
  // Reads of every kind in between change nothing.
  NameEntry e{};
  ASSERT_EQ(fetchElement(state.tableHandle, 3, &e), 0);
  ArrayReadView view;
  ASSERT_TRUE(readArray(state.tableHandle, &view));
  (void)readChange(state, 1);
  EXPECT_TRUE(sameMerges(findIdenticalMerges(state), held));
  // A record written again with the bytes it holds is the same record.
  writeChange(state, 2, 2, 0);
  EXPECT_TRUE(sameMerges(findIdenticalMerges(state), held));
}

// Every kind of change between two searches: the second is the answer of a
// search from nothing, never the one held.
TEST_F(IdenticalNamesMemoTest, AnyChangeOfTableCountOrRecordsSearchesAnew) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"an entry renamed to another's text",
       [&] {
         NameEntry e = entry(10);
         setEntryName(e, "Smith");
         ASSERT_EQ(storeElement(state.tableHandle, 10, &e), 0);
       }},
      {"an entry marked",
       [&] {
         NameEntry e = entry(3);
         e.useCount = -e.useCount;
         ASSERT_EQ(storeElement(state.tableHandle, 3, &e), 0);
       }},
      {"an entry stored as it was",
       [&] {
         const NameEntry e = entry(1);
         ASSERT_EQ(storeElement(state.tableHandle, 1, &e), 0);
       }},
      {"the table sorted",
       [&] {
         requestOldNumberKey(state.tableHandle, state.nameCount);
         arrayRequest.descending = 1;
         ASSERT_EQ(sortRange(arrayRequest), 0);
       }},
      {"a view that may write",
       [&] {
         ArrayView view;
         ASSERT_TRUE(lookupArray(state.tableHandle, &view));
         // The first entry's text becomes the second's.
         std::memcpy(view.element(1), view.element(2), kNameLength);
       }},
      {"a record added",
       [&] {
         writeChange(state, 3, 6, 0);
         state.changeCount = 3;
       }},
      {"a record withdrawn", [&] { writeChange(state, 1, 0, 0); }},
      {"a record rewritten", [&] { writeChange(state, 2, 3, 0); }},
      {"a record no longer live", [&] { state.changeCount = 1; }},
      {"the records read as old numbers", [&] { state.changesConverted = true; }},
      {"fewer names", [&] { state.nameCount = 7; }},
      {"a new table of the same names",
       [&] {
         std::vector<TableName> names;
         for (int32_t k = 1; k <= state.nameCount; ++k) names.push_back({nameAt(k), entry(k).useCount});
         makeTable(names);
       }},
      {"the store emptied and the table made again",
       [&] {
         std::vector<TableName> names;
         for (int32_t k = 1; k <= state.nameCount; ++k) names.push_back({nameAt(k), entry(k).useCount});
         releaseAllArrays();
         makeTable(names);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    releaseAllArrays();
    state.changesConverted = false;
    makeStartingTable();
    const std::vector<NameMerge> held = searchAndMarkTheAnswerHeld();
    c.change();
    const std::vector<NameMerge> found = findIdenticalMerges(state);
    EXPECT_FALSE(sameMerges(found, held));
    EXPECT_TRUE(sameMerges(found, searchedAnew()));
    // The new answer is held in turn.
    EXPECT_TRUE(sameMerges(state.identicalNamesMemo.merges, found));
  }
}

// The change browser's conversion of the records to old numbers keeps the
// answer when each record names the same entry in either form, and lets it
// go otherwise.
TEST_F(IdenticalNamesMemoTest, ConvertedRecordsNamingTheSameEntriesKeepTheAnswer) {
  struct Case {
    const char* what;
    bool oneOldNumberEach;  // old numbers 1..n shuffled, else 100 + index
    std::function<void()> between;
    bool kept;
  };
  const Case cases[] = {
      {"old numbers each of 1..n once", true, [] {}, true},
      {"old numbers past the name count", false, [] {}, false},
      {"a record naming an entry past the table's names", true,
       [&] {
         writeChange(state, 3, 11, 0);
         state.changeCount = 3;
       },
       false},
      {"an edit after the search", true,
       [&] {
         NameEntry e = entry(10);
         setEntryName(e, "Smith");
         ASSERT_EQ(storeElement(state.tableHandle, 10, &e), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    releaseAllArrays();
    state.changesConverted = false;
    makeStartingTable();
    if (c.oneOldNumberEach) {
      const int32_t numbers[] = {7, 3, 10, 1, 9, 2, 8, 4, 6, 5};
      for (int32_t k = 1; k <= state.nameCount; ++k) {
        NameEntry e = entry(k);
        e.oldNumber = numbers[k - 1];
        ASSERT_EQ(storeElement(state.tableHandle, k, &e), 0);
      }
    }
    const std::vector<NameMerge> held = searchAndMarkTheAnswerHeld();
    c.between();
    convertChangeList(state);
    ASSERT_TRUE(state.changesConverted);
    const std::vector<NameMerge> found = findIdenticalMerges(state);
    EXPECT_EQ(sameMerges(found, held), c.kept);
    if (!c.kept) {
      EXPECT_TRUE(sameMerges(found, searchedAnew()));
    }
  }
  // Kept, the answer is the one a search of the converted records finds.
  releaseAllArrays();
  state.changesConverted = false;
  makeStartingTable();
  const int32_t numbers[] = {7, 3, 10, 1, 9, 2, 8, 4, 6, 5};
  for (int32_t k = 1; k <= state.nameCount; ++k) {
    NameEntry e = entry(k);
    e.oldNumber = numbers[k - 1];
    ASSERT_EQ(storeElement(state.tableHandle, k, &e), 0);
  }
  const std::vector<NameMerge> before = findIdenticalMerges(state);
  convertChangeList(state);
  EXPECT_TRUE(sameMerges(findIdenticalMerges(state), before));
  EXPECT_TRUE(sameMerges(searchedAnew(), before));
}

}  // namespace
}  // namespace kinlex
