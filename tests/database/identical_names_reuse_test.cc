// The rebuild's new numbers when the identical-name search takes the
// answer the browser found (in its idle time, or at its last edit) against
// the same rebuild searching anew, on generated tables in the browser's
// order with identical texts, marks and change records, with and without
// edits after the browser's search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "database/new_numbers.h"
#include "database_fixture.h"
#include "editing/change_list.h"
#include "editing/identical_names.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

using testing::DatabaseFixture;
using testing::TableEntry;

struct Case {
  uint32_t seed;
  int32_t size;
  int stems;
  int records;
  int renamesAfter;  // renames after the browser's search
  int marksAfter;    // replacements and deletions (a record and the mark) after it
};

// What the two phases leave: each old number's new number and count, the
// merges noted, the summary and the record of the run.
struct Outcome {
  std::vector<std::tuple<int32_t, int32_t>> byOldNumber;
  std::vector<std::tuple<int32_t, int32_t>> merges;
  std::vector<int32_t> summary;
  std::vector<std::tuple<std::string, int32_t, std::string>> edits;
  bool operator==(const Outcome&) const = default;
};

class IdenticalNamesReuseTest : public DatabaseFixture {
 protected:
  // The table as the browser shows it: texts from a few stems (many
  // identical, some the root's), counts with marks and zeros, old numbers
  // shuffled; change records by table index.
  void makeBrowserTable(std::mt19937& random, const Case& c) {
    static const char* const kStems[] = {
        "Smith",  "SMITH",   "Name", "Brown", "Braun", "name", "Anderson-Larsson", "Anderson-Larssen",
        "Muller", "\x82mile"};
    std::vector<int32_t> numbers(static_cast<size_t>(c.size));
    for (int32_t k = 0; k < c.size; ++k) numbers[static_cast<size_t>(k)] = k + 1;
    std::shuffle(numbers.begin(), numbers.end(), random);
    std::vector<TableEntry> entries;
    for (int32_t k = 0; k < c.size; ++k) {
      std::string text = kStems[random() % static_cast<uint32_t>(c.stems)];
      if (random() % 3 == 0) text += std::to_string(random() % 4);
      entries.push_back({text, static_cast<int32_t>(random() % 7) - 1, numbers[static_cast<size_t>(k)]});
    }
    state.tableHandle = testing::buildNameTable(entries);
    state.nameCount = c.size;
    std::vector<std::pair<uint16_t, uint16_t>> records;
    for (int r = 0; r < c.records; ++r) records.push_back(randomRecord(random));
    openChangeListWith(records);
  }

  std::pair<uint16_t, uint16_t> randomRecord(std::mt19937& random) const {
    const auto n = static_cast<uint32_t>(state.nameCount);
    const auto oldRef = static_cast<uint16_t>(random() % 8 == 0 ? 0 : 1 + random() % n);
    const auto newRef = static_cast<uint16_t>(random() % 3 == 0 ? 0 : 1 + random() % n);
    return {oldRef, newRef};
  }

  // Edits as the browser makes them, in a random order: renames to another
  // entry's text, replacements and deletions (a record and the mark).
  void editAfterTheSearch(std::mt19937& random, int renames, int marks) {
    const auto n = static_cast<uint32_t>(state.nameCount);
    while (renames + marks > 0) {
      const auto k = static_cast<int32_t>(1 + random() % n);
      NameEntry changed = entry(k);
      const bool rename = marks == 0 || (renames > 0 && random() % 2 == 0);
      --(rename ? renames : marks);
      if (rename) {
        std::copy_n(entry(static_cast<int32_t>(1 + random() % n)).name, kNameLength, changed.name);
      } else {
        const auto [oldRef, newRef] = randomRecord(random);
        (void)oldRef;
        ++state.changeCount;
        writeChange(state, state.changeCount, static_cast<uint16_t>(k), newRef);
        changed.useCount = -std::abs(changed.useCount);
      }
      ASSERT_EQ(storeElement(state.tableHandle, k, &changed), 0);
    }
  }

  Outcome rebuiltNumbers() {
    reorderNames(state);
    assignNewNumbers(state);
    Outcome outcome;
    for (int32_t k = 1; k <= state.nameCount; ++k)
      outcome.byOldNumber.emplace_back(entry(k).newNumber, entry(k).useCount);
    for (const NameMerge& merge : state.identicalMerges) outcome.merges.emplace_back(merge.merged, merge.kept);
    const RunSummary& s = state.summary;
    outcome.summary = {s.replaced, s.deleted, s.droppedUnused, s.merged};
    for (const auto* list : {&state.edits.replacements, &state.edits.deletions, &state.edits.identicalMerges})
      for (const NameEdit& edit : *list) outcome.edits.emplace_back(edit.text, edit.count, edit.newText);
    for (const std::string_view text : state.edits.droppedUnused) outcome.edits.emplace_back(std::string(text), 0, "");
    return outcome;
  }

  // The case run once with the browser's search before (and the edits
  // after it), once without that search; the records converted to old
  // numbers before the rebuild when `converted`, as the change browser
  // leaves them.
  void expectReuseAsAnew(const Case& c, bool converted) {
    Outcome outcomes[2];
    for (const bool browserSearched : {true, false}) {
      TearDown();
      SetUp();
      state.identicalNamesMemo = IdenticalNamesMemo{};
      state.changesConverted = false;
      std::mt19937 random(c.seed);
      makeBrowserTable(random, c);
      if (browserSearched) {
        (void)findIdenticalMerges(state);
        ASSERT_TRUE(state.identicalNamesMemo.held);
      }
      editAfterTheSearch(random, c.renamesAfter, c.marksAfter);
      if (converted) convertChangeList(state);
      // With no edit after it the browser's answer is the one the rebuild
      // takes; after an edit it is not.
      const bool holds = state.identicalNamesMemo.held && state.identicalNamesMemo.storeChanges == arrayStoreChanges();
      EXPECT_EQ(holds, browserSearched && c.renamesAfter + c.marksAfter == 0);
      outcomes[browserSearched ? 0 : 1] = rebuiltNumbers();
    }
    EXPECT_FALSE(outcomes[0].merges.empty() && outcomes[0].byOldNumber.size() > 50) << "a case with merges";
    EXPECT_TRUE(outcomes[0] == outcomes[1]);
  }
};

TEST_F(IdenticalNamesReuseTest, TakingTheBrowsersAnswerGivesTheNumbersOfASearchAnew) {
  const Case cases[] = {{1, 1, 10, 0, 0, 0},     {2, 2, 1, 0, 0, 0},        {3, 60, 3, 0, 0, 0},
                        {4, 60, 3, 0, 4, 0},     {5, 400, 10, 0, 0, 0},     {6, 400, 10, 30, 0, 0},
                        {7, 400, 10, 30, 5, 4},  {8, 1500, 2, 100, 0, 0},   {9, 1500, 6, 100, 12, 13},
                        {10, 3000, 10, 0, 0, 1}, {11, 3000, 10, 400, 0, 0}, {12, 400, 10, 30, 1, 0},
                        {13, 1500, 6, 0, 3, 0},  {14, 3000, 10, 400, 6, 0}, {15, 800, 4, 50, 0, 2}};
  for (const Case& c : cases) {
    for (const bool converted : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(c.seed) + (converted ? ", records converted" : ""));
      expectReuseAsAnew(c, converted);
    }
  }
}

}  // namespace
}  // namespace kinlex
