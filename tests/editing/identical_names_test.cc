// Which entries merge because their texts are identical, on generated
// tables against a plain model: the first entry of a text in table order
// keeps it, every later one merges into that first one.
#include "editing/identical_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "run/run_state.h"
#include "store/virtual_array.h"
#include "support/name_table.h"

namespace kinlex {
namespace {

using testing::buildNameTable;
using testing::TableEntry;

std::vector<NameMerge> modelMerges(const std::vector<TableEntry>& entries) {
  std::map<std::string, int32_t> first;
  std::vector<NameMerge> merges;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i) + 1;
    NameEntry e{};
    setEntryName(e, entries[i].name);
    if (entries[i].useCount < 0 || isRootName(e)) continue;
    const auto [at, inserted] = first.emplace(entryName(e), index);
    if (!inserted) merges.push_back({index, at->second});
  }
  return merges;
}

// Texts of 16 bytes drawn from a few stems, so that many repeat, many
// differ only in letter case, and many differ only in their last bytes
// (the second half of the text).
std::vector<TableEntry> generatedTable(uint32_t seed, size_t size, int stems) {
  std::mt19937 random(seed);
  static const char* const kStems[] = {"Smith", "SMITH", "smith", "Smithson", "Brown", "Braun", "Name",
                                       "Anderson-Larsson", "Anderson-Larssen", "Anderson-Larsso", "\x82mile",
                                       "Muller"};
  std::vector<TableEntry> entries;
  for (size_t i = 0; i < size; ++i) {
    std::string text = kStems[random() % static_cast<uint32_t>(stems)];
    if (random() % 3 == 0) text += std::to_string(random() % 7);
    TableEntry e;
    e.name = text.substr(0, 16);
    e.useCount = static_cast<int32_t>(random() % 10) - 2;  // some marked (negative), some unused
    e.oldNumber = static_cast<int32_t>(i) + 1;
    entries.push_back(e);
  }
  return entries;
}

TEST(IdenticalNamesTest, GeneratedTablesMergeAsThePlainModelSays) {
  struct Case {
    uint32_t seed;
    size_t size;
    int stems;
  };
  const Case cases[] = {{1, 1, 12}, {2, 2, 1}, {3, 40, 3}, {4, 500, 12}, {5, 3000, 12}, {6, 3000, 2}, {7, 20000, 12}};
  for (const Case& c : cases) {
    const std::vector<TableEntry> entries = generatedTable(c.seed, c.size, c.stems);
    RunState state;
    state.tableHandle = buildNameTable(entries);
    state.nameCount = static_cast<int32_t>(entries.size());
    const std::vector<NameMerge> found = findIdenticalMerges(state);
    const std::vector<NameMerge> expected = modelMerges(entries);
    ASSERT_EQ(found.size(), expected.size()) << "seed " << c.seed;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].merged, expected[i].merged) << "seed " << c.seed << " merge " << i;
      EXPECT_EQ(found[i].kept, expected[i].kept) << "seed " << c.seed << " merge " << i;
    }
    releaseAllArrays();
  }
}

TEST(IdenticalNamesTest, AFullTableOfOneTextMergesIntoItsFirstUsableEntry) {
  std::vector<TableEntry> entries(65535, TableEntry{"Smith", 1, 0, 0});
  entries[0].useCount = -1;  // marked: takes no part
  RunState state;
  state.tableHandle = buildNameTable(entries);
  state.nameCount = 65535;
  const std::vector<NameMerge> found = findIdenticalMerges(state);
  ASSERT_EQ(found.size(), 65533u);
  EXPECT_EQ(found.front().merged, 3);
  EXPECT_EQ(found.front().kept, 2);
  EXPECT_EQ(found.back().merged, 65535);
  EXPECT_EQ(found.back().kept, 2);
  releaseAllArrays();
}

}  // namespace
}  // namespace kinlex
