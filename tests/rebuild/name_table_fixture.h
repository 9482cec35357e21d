// A name table for the rebuild tests, built directly in the array store:
// entries 1..n with given names and new numbers, links 0, entry 0 zero.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "run/name_entry.h"
#include "run/run_state.h"
#include "store/virtual_array.h"

namespace kinlex::testing {

struct KeptName {
  std::string name;
  int32_t newNumber;
};

// Fills the table for state: nameCount elements behind element 0 (at least
// as many as the kept names), the kept names at 1..keptNameCount.
inline void buildNameTable(RunState& state, const std::vector<KeptName>& kept, int32_t nameCount) {
  releaseAllArrays();
  ArrayRequest create;
  create.elementSize = sizeof(NameEntry);
  create.elementCount = nameCount + 1;
  const NameEntry zero{};
  state.tableHandle = createArray(create, &zero);
  ASSERT_GT(state.tableHandle, 0);
  state.nameCount = nameCount;
  state.keptNameCount = static_cast<int32_t>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    NameEntry e{};
    setEntryName(e, kept[i].name);
    e.useCount = 1;
    e.oldNumber = static_cast<int32_t>(i + 1);
    e.newNumber = kept[i].newNumber;
    ASSERT_EQ(storeElement(state.tableHandle, static_cast<int32_t>(i + 1), &e), 0);
  }
}

inline NameEntry tableEntry(const RunState& state, int32_t index) {
  NameEntry e{};
  EXPECT_EQ(fetchElement(state.tableHandle, index, &e), 0);
  return e;
}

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
