// The one builder of name tables for tests: entries written straight into
// the array store, without loading a name file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/name_entry.h"
#include "store/virtual_array.h"

namespace kinlex::testing {

// What a test sets of one entry; every other field is zero.
struct TableEntry {
  std::string name;
  int32_t useCount = 0;
  int32_t oldNumber = 0;
  int32_t newNumber = 0;
};

// A new array of NameEntry: entry 0 all zeros, entries 1..entries.size() as
// given, then zero entries up to size when size is larger. Returns its
// handle; a failure of the store fails the test.
inline ArrayHandle buildNameTable(const std::vector<TableEntry>& entries, int32_t size = 0) {
  const auto count = static_cast<int32_t>(entries.size());
  ArrayRequest create;
  create.elementSize = sizeof(NameEntry);
  create.elementCount = (size > count ? size : count) + 1;
  const NameEntry zero{};
  const ArrayHandle handle = createArray(create, &zero);
  EXPECT_GT(handle, 0);
  for (int32_t i = 1; i <= count; ++i) {
    const TableEntry& given = entries[static_cast<size_t>(i - 1)];
    NameEntry e{};
    setEntryName(e, given.name);
    e.useCount = given.useCount;
    e.oldNumber = given.oldNumber;
    e.newNumber = given.newNumber;
    EXPECT_EQ(storeElement(handle, i, &e), 0);
  }
  return handle;
}

// Entry index of the table; a failed fetch fails the test.
inline NameEntry tableEntry(ArrayHandle handle, int32_t index) {
  NameEntry e{};
  EXPECT_EQ(fetchElement(handle, index, &e), 0);
  return e;
}

}  // namespace kinlex::testing
