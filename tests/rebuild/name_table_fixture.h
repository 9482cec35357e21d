// A name table for the rebuild tests, built directly in the array store:
// entries 1..n with given names and new numbers, links 0, entry 0 zero.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/name_entry.h"
#include "run/run_state.h"
#include "store/virtual_array.h"
#include "support/name_table.h"

namespace kinlex::testing {

struct KeptName {
  std::string name;
  int32_t newNumber;
};

// Fills the table for state: nameCount elements behind element 0 (at least
// as many as the kept names), the kept names at 1..keptNameCount, each used
// once and numbered in the old file by its index.
inline void buildNameTable(RunState& state, const std::vector<KeptName>& kept, int32_t nameCount) {
  releaseAllArrays();
  std::vector<TableEntry> entries;
  for (const KeptName& k : kept) entries.push_back({k.name, 1, static_cast<int32_t>(entries.size()) + 1, k.newNumber});
  state.tableHandle = buildNameTable(entries, nameCount);
  state.nameCount = nameCount;
  state.keptNameCount = static_cast<int32_t>(kept.size());
}

inline NameEntry tableEntry(const RunState& state, int32_t index) { return tableEntry(state.tableHandle, index); }

// n names in alphabetical order with "Name" at rootIndex (numbered 1); the
// others get the numbers 2..n in an order unlike the table order, so a link
// that holds an index instead of a number shows.
inline std::vector<KeptName> sortedNamesWithRoot(int32_t n, int32_t rootIndex) {
  std::vector<KeptName> names;
  int32_t number = n;
  for (int32_t i = 1; i <= n; ++i) {
    if (i == rootIndex) {
      names.push_back({"Name", 1});
      continue;
    }
    const std::string prefix = i < rootIndex ? "Adams" : "Smith";
    names.push_back({prefix + std::to_string(1000 + i), number--});
  }
  return names;
}

}  // namespace kinlex::testing
