// The table put into file order and into the order of its upper-case copies
// without a comparison sort where the keys allow it: the same entries in the
// same places as the range sort leaves them, on many generated tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "database/entry_placement.h"
#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database_fixture.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "support/name_table.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

using testing::buildNameTable;
using testing::DatabaseFixture;
using testing::TableEntry;
using testing::tableEntry;

std::vector<NameEntry> entriesOf(ArrayHandle table, int32_t count) {
  std::vector<NameEntry> entries;
  for (int32_t k = 1; k <= count; ++k) entries.push_back(tableEntry(table, k));
  return entries;
}

void expectSameEntries(const std::vector<NameEntry>& got, const std::vector<NameEntry>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); ++k)
    ASSERT_EQ(std::memcmp(&got[k], &want[k], sizeof(NameEntry)), 0)
        << what << ": entry " << k + 1 << " is " << std::string(got[k].name, kNameLength) << " (old number "
        << got[k].oldNumber << "), expected " << std::string(want[k].name, kNameLength) << " (old number "
        << want[k].oldNumber << ")";
}

TEST(PlaceEntries, EachEntryEndsWhereItsPlaceSays) {
  struct Case {
    const char* what;
    std::vector<uint32_t> from;  // the entry at 1 + from[p] ends at 1 + p
  };
  const std::vector<Case> cases = {
      {"nothing to move", {0, 1, 2, 3}},
      {"one exchange", {1, 0, 2, 3}},
      {"one cycle through all", {1, 2, 3, 0}},
      {"one cycle the other way", {3, 0, 1, 2}},
      {"two cycles and a fixed entry", {2, 4, 0, 3, 1}},
      {"reversed", {5, 4, 3, 2, 1, 0}},
      {"a single entry", {0}},
      {"no entries", {}},
  };
  for (const Case& c : cases) {
    releaseAllArrays();
    std::vector<TableEntry> given;
    for (size_t k = 1; k <= c.from.size() + 2; ++k)
      given.push_back({"E" + std::to_string(k), 1, static_cast<int32_t>(k)});
    const auto size = static_cast<int32_t>(given.size());
    const ArrayHandle table = buildNameTable(given);
    const std::vector<NameEntry> before = entriesOf(table, size);
    std::vector<uint32_t> from = c.from;
    placeEntriesFrom(table, from);
    const std::vector<NameEntry> after = entriesOf(table, size);
    for (size_t p = 0; p < c.from.size(); ++p)
      EXPECT_EQ(std::memcmp(&after[p], &before[c.from[p]], sizeof(NameEntry)), 0) << c.what << ", place " << p + 1;
    // The entries behind the range stay as they were.
    for (size_t p = c.from.size(); p < given.size(); ++p)
      EXPECT_EQ(std::memcmp(&after[p], &before[p], sizeof(NameEntry)), 0) << c.what << ", place " << p + 1;
  }
  releaseAllArrays();
}

// Tables of generated texts, counts and old numbers, in several orders.
class EntryOrderTest : public DatabaseFixture {
 protected:
  std::mt19937 random{20261224};

  std::string randomText(const std::vector<std::string>& stems) {
    std::string text = stems[random() % stems.size()];
    // Case variants of one stem give equal upper-case copies.
    for (char& c : text)
      if (random() % 3 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  }

  // n entries; old numbers as `oldNumbers` gives them (1..n shuffled by
  // default); texts from `stems`.
  std::vector<TableEntry> generated(int32_t n, const std::vector<std::string>& stems, std::vector<int32_t> oldNumbers) {
    std::vector<TableEntry> entries;
    for (int32_t k = 0; k < n; ++k)
      entries.push_back({randomText(stems), static_cast<int32_t>(random() % 4), oldNumbers[static_cast<size_t>(k)]});
    return entries;
  }

  std::vector<int32_t> shuffledNumbers(int32_t n) {
    std::vector<int32_t> numbers(static_cast<size_t>(n));
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), random);
    return numbers;
  }

  // The same table twice: one for the phase, one for the plain range sort.
  void makeTwin(const std::vector<TableEntry>& entries, ArrayHandle* twin) {
    releaseAllArrays();
    state.tableHandle = buildNameTable(entries);
    state.nameCount = static_cast<int32_t>(entries.size());
    *twin = buildNameTable(entries);
  }

  static std::vector<std::string> distinctStems(int32_t n) {
    std::vector<std::string> stems;
    for (int32_t k = 0; k < n; ++k) stems.push_back("s" + std::to_string(k * 7919 % 100003));
    return stems;
  }
};

TEST_F(EntryOrderTest, ReorderingLeavesWhatTheSortOnOldNumbersLeaves) {
  const std::vector<std::string> stems = {"smith", "jones", "o'brien", "mc donald", "name", "_x", "zed"};
  for (int trial = 0; trial < 200; ++trial) {
    const auto n = static_cast<int32_t>(1 + random() % 300);
    std::vector<int32_t> numbers = shuffledNumbers(n);
    const int kind = trial % 5;
    if (kind == 1) std::sort(numbers.begin(), numbers.end());
    if (kind == 2) std::sort(numbers.rbegin(), numbers.rend());
    // Not one each of 1..n: an added entry (0), a number twice, one beyond n.
    if (kind == 3) numbers[random() % numbers.size()] = 0;
    if (kind == 4 && n > 1) numbers[random() % numbers.size()] = numbers[random() % numbers.size()] + (trial % 2) * n;
    ArrayHandle twin = 0;
    makeTwin(generated(n, stems, numbers), &twin);
    reorderNames(state);
    requestOldNumberKey(twin, n);
    ASSERT_EQ(sortRange(arrayRequest), 0);
    expectSameEntries(entriesOf(state.tableHandle, n + 0), entriesOf(twin, n), "trial " + std::to_string(trial));
  }
}

// What the last alphabetizing must leave: the upper-case copies filled, the
// range sort on them, neighbours out of order exchanged until none is.
void alphabetizeByTheRangeSort(ArrayHandle table, int32_t kept) {
  for (int32_t k = 1; k <= kept; ++k) {
    NameEntry e = tableEntry(table, k);
    for (int i = 0; i < kNameLength; ++i)
      e.upperName[i] = e.name[i] >= 'a' && e.name[i] <= 'z' ? static_cast<char>(e.name[i] - 'a' + 'A') : e.name[i];
    storeElement(table, k, &e);
  }
  requestUpperNameKey(table, kept);
  ASSERT_EQ(sortRange(arrayRequest), 0);
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t k = 1; k < kept; ++k) {
      NameEntry a = tableEntry(table, k);
      NameEntry b = tableEntry(table, k + 1);
      if (std::memcmp(a.upperName, b.upperName, kNameLength) <= 0) continue;
      storeElement(table, k, &b);
      storeElement(table, k + 1, &a);
      swapped = true;
    }
  }
}

TEST_F(EntryOrderTest, LastAlphabetizingLeavesWhatTheRangeSortLeaves) {
  const std::vector<std::string> fewStems = {"smith", "smithson", "o'brien", "obrien", "_under", "zed", "a b"};
  for (int trial = 0; trial < 200; ++trial) {
    const auto n = static_cast<int32_t>(1 + random() % 400);
    // Distinct texts (one order only), or few texts in case variants (equal
    // upper-case copies, whose order the sort decides).
    const bool distinct = trial % 2 == 0;
    const std::vector<std::string> stems = distinct ? distinctStems(n) : fewStems;
    std::vector<TableEntry> entries = generated(n, stems, shuffledNumbers(n));
    if (distinct) {
      for (int32_t k = 0; k < n; ++k) entries[static_cast<size_t>(k)].name = stems[static_cast<size_t>(k)];
      if (trial % 3 == 0) std::shuffle(entries.begin(), entries.end(), random);
      if (trial % 3 == 1)
        std::sort(entries.begin(), entries.end(),
                  [](const TableEntry& a, const TableEntry& b) { return a.name > b.name; });
    }
    ArrayHandle twin = 0;
    makeTwin(entries, &twin);
    // Sometimes only a first part of the table is kept.
    state.keptNameCount = trial % 4 == 3 ? n - n / 3 : n;
    alphabetizeKeptNames(state);
    alphabetizeByTheRangeSort(twin, state.keptNameCount);
    expectSameEntries(entriesOf(state.tableHandle, n), entriesOf(twin, n), "trial " + std::to_string(trial));
  }
}

}  // namespace
}  // namespace kinlex
